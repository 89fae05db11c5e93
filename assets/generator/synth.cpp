// Parses recipes, runs each layer sample by sample, mixes, normalises and writes 16-bit WAV.
#include "synth.h"

#include "picture.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Turns a text recipe into 16-bit mono sound. loadRecipe builds the list of layers, renderRecipe
// adds them into one buffer of doubles through renderLayer, then fades, scales and rounds it, and
// encodeWav wraps the samples in a header. Within a layer each sample passes from oscillator or
// noise through the optional filters and drive to the envelope and decay. Pitch phase, noise and
// filter memory belong to one layer's run, so layers do not affect each other before the mix.
constexpr double Pi = 3.14159265358979323846;

Wave waveNamed(const std::string& name) {
  if (name == "sine") return Wave::Sine;
  if (name == "square") return Wave::Square;
  if (name == "saw") return Wave::Saw;
  if (name == "triangle") return Wave::Triangle;
  if (name == "noise") return Wave::Noise;
  if (name == "rumble") return Wave::Rumble;
  throw std::runtime_error("unknown wave " + name);
}

// A glide that sounds even: equal ratios in equal times.
double glide(double from, double to, double t) {
  // Ratios need both ends above zero, so other values glide in a straight line. Halfway from 440
  // to 880 the ratio form gives about 622, not 660.
  if (from <= 0 || to <= 0) return from + (to - from) * t;
  return from * std::pow(to / from, t);
}

// Reads the flat list as time, level pairs, with times in rising order, and draws straight lines
// between them. The first level holds before the first time and the last level after the last. For
// 0, 0, 0.1, 1 the level at 0.05 is 0.5. Two pairs at the same time make a sudden step.
double envelopeAt(const std::vector<double>& points, double t) {
  if (points.empty()) return 1;
  if (t <= points[0]) return points[1];
  for (size_t i = 2; i + 1 < points.size(); i += 2) {
    if (t <= points[i]) {
      double span = points[i] - points[i - 2];
      double u = span > 0 ? (t - points[i - 2]) / span : 1;
      return points[i - 1] + (points[i + 1] - points[i - 1]) * u;
    }
  }
  return points.back();
}

// A state-variable filter in its trapezoidal form, stable for any cutoff below Nyquist.
struct Filter {
  // The two integrator memories carry over from sample to sample, so each filter stage needs a
  // Filter of its own.
  double ic1 = 0, ic2 = 0;
};

void runFilter(Filter& f, double in, double cutoff, double q, double& low, double& band,
               double& high) {
  // The tangent below grows without bound towards half the sample rate, so the cutoff stops at
  // 9922.5 Hz, also when the LFO pushes it higher.
  cutoff = std::clamp(cutoff, 10.0, SampleRate * 0.45);
  double g = std::tan(Pi * cutoff / SampleRate);
  double k = 1 / q;
  double a1 = 1 / (1 + g * (g + k));
  double v3 = in - f.ic2;
  double v1 = a1 * f.ic1 + g * a1 * v3;
  double v2 = f.ic2 + g * v1;
  f.ic1 = 2 * v1 - f.ic1;
  f.ic2 = 2 * v2 - f.ic2;
  low = v2;
  // The band output is not scaled by k, so its gain at the centre is q: a q of 2 doubles a tone
  // there.
  band = v1;
  high = in - k * v1 - v2;
}

void renderLayer(const Layer& layer, double total, std::vector<double>& mix) {
  double length = layer.length < 0 ? total - layer.start : layer.length;
  int first = static_cast<int>(std::lround(layer.start * SampleRate));
  int count = static_cast<int>(std::lround(length * SampleRate));
  Rng rng = seededRng(layer.seed);
  Filter low, high, band;
  double phase = 0, brown = 0;
  // A layer that would run past the end of the sound is cut off there, but its glides are still
  // timed over its full length.
  for (int n = 0; n < count && first + n < static_cast<int>(mix.size()); ++n) {
    double t = n / double(SampleRate);
    // Runs from exactly 0 on the first sample to 1 on the last, so glides reach their end values;
    // a single sample stays at the start.
    double u = count > 1 ? n / double(count - 1) : 0;
    // The depth is in octaves, so a depth of 1 swings the factor between 0.5 and 2.
    double lfo =
        layer.lfoDepth ? std::pow(2.0, layer.lfoDepth * std::sin(2 * Pi * layer.lfoRate * t)) : 1;
    double freq = glide(layer.freqFrom, layer.freqTo, u) * lfo;
    double s = 0;
    switch (layer.wave) {
    case Wave::Sine:
      s = std::sin(2 * Pi * phase);
      break;
    case Wave::Square:
      s = phase < layer.duty ? 1 : -1;
      break;
    case Wave::Saw:
      s = 2 * phase - 1;
      break;
    case Wave::Triangle:
      s = 4 * std::fabs(phase - 0.5) - 1;
      break;
    case Wave::Noise:
      s = nextUnit(rng) * 2 - 1;
      break;
    case Wave::Rumble:
      // Brown noise: integrated white noise, leaking back to zero so it cannot wander off.
      brown = brown * 0.995 + (nextUnit(rng) * 2 - 1) * 0.1;
      s = brown * 2.5;
      break;
    }
    // Phase is summed step by step rather than computed from time, so a changing pitch bends the
    // wave without jumps. It is kept in 0 to 1, the range the wave shapes above expect.
    phase += freq / SampleRate;
    phase -= std::floor(phase);
    double lp, bp, hp;
    // The filters run in series, low, high, then band, each fed by the one before. A start cutoff
    // of 0 leaves a stage out.
    if (layer.lowFrom > 0) {
      runFilter(low, s, glide(layer.lowFrom, layer.lowTo, u) * lfo, layer.resonance, lp, bp, hp);
      s = lp;
    }
    if (layer.highFrom > 0) {
      runFilter(high, s, glide(layer.highFrom, layer.highTo, u) * lfo, 0.7, lp, bp, hp);
      s = hp;
    }
    if (layer.bandFrom > 0) {
      runFilter(band, s, glide(layer.bandFrom, layer.bandTo, u) * lfo, layer.bandQ, lp, bp, hp);
      s = bp;
    }
    // Dividing by the tanh of the drive keeps an input of 1 at 1, so drive changes the shape more
    // than the peak.
    if (layer.drive > 0) s = std::tanh(layer.drive * s) / std::tanh(layer.drive);
    // Envelope and decay go by seconds since the layer began, not by the fraction the glides use.
    double level = envelopeAt(layer.envelope, t) * layer.gain;
    if (layer.decay > 0) level *= std::exp(-t / layer.decay);
    mix[first + n] += s * level;
  }
}

} // namespace

Recipe loadRecipe(const std::string& path) {
  Recipe recipe;
  std::vector<std::string> lines = readLines(path);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (isComment(lines[i])) continue;
    std::vector<std::string> w = splitWords(lines[i]);
    std::vector<double> v;
    try {
      // The word after "layer" is a wave name, so it is not parsed as a number. Text that is not a
      // number makes stod throw, and the catch below adds the place.
      for (size_t j = 1; j < w.size(); ++j)
        if (w[0] != "layer") v.push_back(std::stod(w[j]));
      auto need = [&](size_t least) {
        if (v.size() < least) throw std::runtime_error(w[0] + " needs more numbers");
      };
      if (w[0] == "layer") {
        if (w.size() != 2) throw std::runtime_error("layer needs a wave");
        recipe.layers.push_back(Layer{});
        recipe.layers.back().wave = waveNamed(w[1]);
        continue;
      }
      // Before the first layer "length" sets the whole sound; after it, the same word falls
      // through to the current layer.
      if (w[0] == "length" && recipe.layers.empty()) {
        need(1);
        recipe.length = v[0];
        continue;
      }
      if (recipe.layers.empty()) throw std::runtime_error(w[0] + " outside a layer");
      Layer& l = recipe.layers.back();
      // Settings go to the newest layer, and a repeated word replaces the earlier value. Where a
      // glide is allowed, a single number serves for both ends and holds the value steady.
      if (w[0] == "start")
        need(1), l.start = v[0];
      else if (w[0] == "length")
        need(1), l.length = v[0];
      else if (w[0] == "gain")
        need(1), l.gain = v[0];
      else if (w[0] == "freq")
        need(1), l.freqFrom = v[0], l.freqTo = v.size() > 1 ? v[1] : v[0];
      else if (w[0] == "duty")
        need(1), l.duty = v[0];
      else if (w[0] == "seed")
        need(1), l.seed = static_cast<uint64_t>(v[0]);
      else if (w[0] == "decay")
        need(1), l.decay = v[0];
      else if (w[0] == "drive")
        need(1), l.drive = v[0];
      else if (w[0] == "lfo")
        need(2), l.lfoRate = v[0], l.lfoDepth = v[1];
      else if (w[0] == "lowpass") {
        need(1);
        l.lowFrom = v[0];
        l.lowTo = v.size() > 1 ? v[1] : v[0];
        if (v.size() > 2) l.resonance = v[2];
      } else if (w[0] == "highpass") {
        need(1);
        l.highFrom = v[0];
        l.highTo = v.size() > 1 ? v[1] : v[0];
      } else if (w[0] == "bandpass") {
        need(1);
        l.bandFrom = v[0];
        l.bandTo = v.size() > 1 ? v[1] : v[0];
        if (v.size() > 2) l.bandQ = v[2];
      } else if (w[0] == "env") {
        // envelopeAt reads the list in twos, so an odd count would leave a time without a level.
        if (v.size() < 2 || v.size() % 2) throw std::runtime_error("env needs time, level pairs");
        l.envelope = v;
      } else {
        throw std::runtime_error("unknown word " + w[0]);
      }
    } catch (const std::exception& e) {
      // The index counts from 0 and the reported line from 1.
      throw std::runtime_error(path + ":" + std::to_string(i + 1) + ": " + e.what());
    }
  }
  return recipe;
}

std::vector<int16_t> renderRecipe(const Recipe& recipe) {
  std::vector<double> mix(static_cast<size_t>(std::lround(recipe.length * SampleRate)), 0.0);
  for (const Layer& layer : recipe.layers)
    renderLayer(layer, recipe.length, mix);
  // A short fade at the very end, so a ringing layer cannot stop with a click.
  size_t fade = std::min<size_t>(mix.size(), 110);
  // Counts back from the end: the last sample is multiplied by 0, the one before by 1/110 in a
  // full fade of about 5 ms.
  for (size_t i = 0; i < fade; ++i)
    mix[mix.size() - 1 - i] *= i / double(fade);
  double peak = 0;
  for (double s : mix)
    peak = std::max(peak, std::fabs(s));
  // The peak is measured after the fade and lands near 29204, inside the 16-bit range. Silence
  // gets scale 0, which avoids dividing by zero.
  double scale = peak > 0 ? std::pow(10.0, -1 / 20.0) * 32767 / peak : 0;
  std::vector<int16_t> samples;
  samples.reserve(mix.size());
  for (double s : mix)
    samples.push_back(static_cast<int16_t>(std::lround(s * scale)));
  return samples;
}

// Writes the low byte first whatever the machine's own order, as WAV requires: 36 in four bytes
// becomes 36, 0, 0, 0.
static void put(std::vector<unsigned char>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back((v >> (8 * i)) & 0xFF);
}

static void putTag(std::vector<unsigned char>& out, const char* tag) {
  for (const char* c = tag; *c; ++c)
    out.push_back(static_cast<unsigned char>(*c));
}

std::vector<unsigned char> encodeWav(const std::vector<int16_t>& samples) {
  std::vector<unsigned char> out;
  uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field, so it is the 44-byte header less 8, plus
  // the data.
  put(out, 36 + dataBytes, 4);
  putTag(out, "WAVEfmt ");
  put(out, 16, 4);
  put(out, 1, 2); // PCM
  put(out, 1, 2); // mono
  put(out, SampleRate, 4);
  // Bytes per second: 22050 samples of 2 bytes make 44100. The next two fields are bytes per
  // sample frame and bits per sample.
  put(out, SampleRate * 2, 4);
  put(out, 2, 2);
  put(out, 16, 2);
  putTag(out, "data");
  put(out, dataBytes, 4);
  for (int16_t s : samples)
    put(out, static_cast<uint16_t>(s), 2);
  return out;
}
