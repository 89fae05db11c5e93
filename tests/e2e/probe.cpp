// Reads captures of the game window and the disk audio for the end-to-end tests.
#include "assets/sprites.h"
#include "platform/image.h"
#include "platform/recording/recording.h"
#include "core/plain_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Drops the top byte, so alpha takes no part in comparisons. There is no bounds check: callers
// keep x and y inside the image.
uint32_t at(const Image& image, int x, int y) {
  return image.pixels[static_cast<size_t>(y) * imageWidth(image) + x] & 0xFFFFFF;
}

// Share of the sprite's visible pixels that the capture shows unchanged at (x, y).
double matchShare(const Image& capture, const Image& sprite, int x, int y) {
  long visible = 0;
  long same = 0;
  for (int sy = 0; sy < imageHeight(sprite); ++sy) {
    for (int sx = 0; sx < imageWidth(sprite); ++sx) {
      uint32_t p = at(sprite, sx, sy);
      // Magenta marks the sprite's see-through pixels, which count neither for nor against a
      // match.
      if (p == 0xFF00FF) continue;
      int cx = x + sx;
      int cy = y + sy;
      // Sprite pixels that fall off the capture are left out of both counts, so a sprite half
      // outside can still score 1.0. One wholly outside leaves visible at 0 and scores 0.0.
      if (cx < 0 || cy < 0 || cx >= imageWidth(capture) || cy >= imageHeight(capture)) continue;
      ++visible;
      if (at(capture, cx, cy) == p) ++same;
    }
  }
  return visible ? static_cast<double>(same) / visible : 0.0;
}

// Ends the process with status 2 when the picture cannot be read, so callers use the result
// unchecked. They release it themselves.
Image* load(const char* path) {
  Image* image = loadPicture(path);
  if (!image) {
    std::fprintf(stderr, "cannot read %s\n", path);
    std::exit(2);
  }
  return image;
}

int usage() {
  std::fprintf(
      stderr,
      "usage: probe match CAPTURE SPRITE X Y\n"
      "       probe find CAPTURE SPRITE X0 Y0 X1 Y1\n"
      "       probe lit CAPTURE X Y W H   (non-black pixels inside, outside)\n"
      "       probe loud RAW              (peak of 16-bit samples)\n"
      "       probe peak OUT COMMAND...   (runs it; its peak memory in KiB to OUT)\n"
      "       probe blocks CAPTURE N      (width, height, N x N blocks not of one colour)\n"
      "       probe clocks RECORDING      (its clock readings, microseconds, one a line)\n");
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string command = argv[1];
  if (command == "match" && argc == 6) {
    Image* capture = load(argv[2]);
    Image* sprite = load(argv[3]);
    std::printf("%.3f\n", matchShare(*capture, *sprite, std::atoi(argv[4]), std::atoi(argv[5])));
    releaseImage(capture);
    releaseImage(sprite);
    return 0;
  }
  if (command == "find" && argc == 8) {
    Image* capture = load(argv[2]);
    Image* sprite = load(argv[3]);
    // Starts below any real share, so the first position is taken even at 0.0. An empty range
    // prints "0 0 -1.000".
    double best = -1;
    int bestX = 0;
    int bestY = 0;
    for (int y = std::atoi(argv[5]); y <= std::atoi(argv[7]); ++y)
      for (int x = std::atoi(argv[4]); x <= std::atoi(argv[6]); ++x) {
        double share = matchShare(*capture, *sprite, x, y);
        // Strictly greater: on a tie the topmost position stays, and within a row the leftmost.
        if (share > best) {
          best = share;
          bestX = x;
          bestY = y;
        }
      }
    std::printf("%d %d %.3f\n", bestX, bestY, best);
    releaseImage(capture);
    releaseImage(sprite);
    return 0;
  }
  if (command == "lit" && argc == 7) {
    Image* capture = load(argv[2]);
    int x0 = std::atoi(argv[3]);
    int y0 = std::atoi(argv[4]);
    // The far edges are exclusive: X 10 with W 5 covers columns 10 to 14.
    int x1 = x0 + std::atoi(argv[5]);
    int y1 = y0 + std::atoi(argv[6]);
    long inside = 0;
    long outside = 0;
    for (int y = 0; y < imageHeight(*capture); ++y)
      for (int x = 0; x < imageWidth(*capture); ++x) {
        if (at(*capture, x, y) == 0) continue;
        bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
        (in ? inside : outside) += 1;
      }
    std::printf("%ld %ld\n", inside, outside);
    releaseImage(capture);
    return 0;
  }
  if (command == "blocks" && argc == 4) {
    Image* capture = load(argv[2]);
    const int n = std::atoi(argv[3]);
    // A step of 0, which atoi also gives for text that is no number, would keep the loops below
    // from advancing.
    if (n < 1) return usage();
    long mixed = 0;
    // Only whole blocks count: a width of 100 with N 16 gives six columns, and the last 4 pixels
    // are not looked at.
    for (int by = 0; by + n <= imageHeight(*capture); by += n)
      for (int bx = 0; bx + n <= imageWidth(*capture); bx += n) {
        bool uniform = true;
        for (int y = by; y < by + n && uniform; ++y)
          for (int x = bx; x < bx + n && uniform; ++x)
            uniform = at(*capture, x, y) == at(*capture, bx, by);
        mixed += uniform ? 0 : 1;
      }
    std::printf("%d %d %ld\n", imageWidth(*capture), imageHeight(*capture), mixed);
    releaseImage(capture);
    return 0;
  }
  if (command == "loud") {
    FILE* file = std::fopen(argv[2], "rb");
    if (!file) return 2;
    int peak = 0;
    unsigned char pair[2];
    while (std::fread(pair, 1, 2, file) == 2) {
      // Low byte first. The cast brings back the sign: bytes 00 80 make 32768, then -32768. Held
      // as an int, its absolute value still fits.
      int sample = static_cast<int16_t>(pair[0] | (pair[1] << 8));
      if (std::abs(sample) > peak) peak = std::abs(sample);
    }
    std::fclose(file);
    std::printf("%d\n", peak);
    return 0;
  }
  if (command == "clocks" && argc == 3) {
    std::string bytes;
    std::string why;
    // The recording is opened only if the file was read, so a failed read prints an empty reason.
    // bytes stays alive until the last nextAnswer call.
    if (!readPlainFile(argv[2], size_t{1} << 30, bytes) ||
        !openRecording(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), why)) {
      std::fprintf(stderr, "cannot read %s %s\n", argv[2], why.c_str());
      return 2;
    }
    Answer answer;
    while (nextAnswer(answer))
      if (answer.call == Call::Clock) std::printf("%lld\n", static_cast<long long>(answer.value));
    return 0;
  }
  if (command == "peak" && argc >= 4) {
    pid_t child = fork();
    if (child == 0) {
      // argv ends with a null pointer, as execvp requires of its list, so the tail can be passed
      // on as it is.
      execvp(argv[3], argv + 3);
      // Reached only if execvp failed. _exit skips the exit handlers and stdio buffers copied from
      // the parent; 127 is the shell's status for a command not found.
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this child rather than of all children; Linux gives ru_maxrss in
    // KiB.
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return 2;
    FILE* out = std::fopen(argv[2], "w");
    if (!out) return 2;
    std::fprintf(out, "%ld\n", usage.ru_maxrss);
    std::fclose(out);
    // Passes on the command's own result, as a shell does: killed by signal 9 becomes 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return usage();
}
