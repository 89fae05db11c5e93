// Sound effects from text recipes: layered oscillators and noise through envelopes and filters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int SampleRate = 22050;

enum class Wave { Sine, Square, Saw, Triangle, Noise, Rumble };

struct Layer {
  Wave wave = Wave::Sine;
  double start = 0;
  double length = -1; // negative: until the end of the sound
  double gain = 1;
  double freqFrom = 440, freqTo = 440;
  double duty = 0.5;
  uint64_t seed = 1;
  std::vector<double> envelope; // time, level pairs; empty means full level throughout
  double decay = 0;             // seconds to fall to 1/e; 0 for none
  double lowFrom = 0, lowTo = 0, resonance = 0.7;
  double highFrom = 0, highTo = 0;
  double bandFrom = 0, bandTo = 0, bandQ = 2;
  double lfoRate = 0, lfoDepth = 0; // depth in octaves, applied to pitch and cutoffs
  double drive = 0;
};

struct Recipe {
  double length = 1;
  std::vector<Layer> layers;
};

// Throws std::runtime_error naming the file and line of a mistake.
Recipe loadRecipe(const std::string& path);
// Mixes the layers and scales the peak to -1 dBFS.
std::vector<int16_t> renderRecipe(const Recipe& recipe);
std::vector<unsigned char> encodeWav(const std::vector<int16_t>& samples);
