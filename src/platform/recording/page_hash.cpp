// The page hash: independent lanes over the pixels, folded into 64 bits at the end.
#include "platform/recording/page_hash.h"

#include "platform/screen.h"

namespace {

// Four independent 64-bit lanes, two pixels a step each: the multiplies of one lane overlap with
// the others', which keeps a fast replay from spending most of its time here.
constexpr int Lanes = 4;
constexpr uint64_t Prime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t Prime2 = 0xC2B2AE3D27D4EB4Full;
static_assert(PagePixels % (2 * Lanes) == 0);

inline uint64_t rotateLeft(uint64_t x, int bits) {
  return (x << bits) | (x >> (64 - bits));
}

uint64_t mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

} // namespace

uint64_t hashPage(const uint32_t* pixels) {
  uint64_t lane[Lanes];
  for (int j = 0; j < Lanes; ++j)
    lane[j] = Prime1 * static_cast<uint64_t>(j + 1);
  for (int i = 0; i < PagePixels; i += 2 * Lanes)
    for (int j = 0; j < Lanes; ++j) {
      uint64_t two = pixels[i + 2 * j] | static_cast<uint64_t>(pixels[i + 2 * j + 1]) << 32;
      lane[j] = rotateLeft(lane[j] + two * Prime2, 31) * Prime1;
    }
  uint64_t h = 0;
  for (int j = 0; j < Lanes; ++j)
    h = mix64(h ^ lane[j]);
  return h;
}

uint64_t addPageToHash(uint64_t sequence, const uint32_t* pixels) {
  return mix64(sequence ^ hashPage(pixels)) + 0x9E3779B97F4A7C15ull;
}
