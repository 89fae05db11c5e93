// The page hash: eight independent lanes over the pixels (so that the compiler can keep them in
// one vector register), folded into 64 bits at the end.
#include "platform/page_hash.h"

#include "platform/screen.h"

namespace {

constexpr int Lanes = 8;
constexpr uint32_t Prime1 = 0x9E3779B1u;
constexpr uint32_t Prime2 = 0x85EBCA77u;
static_assert(PagePixels % Lanes == 0);

inline uint32_t rotateLeft(uint32_t x, int bits) {
  return (x << bits) | (x >> (32 - bits));
}

uint64_t mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

} // namespace

uint64_t hashPage(const uint32_t* pixels) {
  uint32_t lane[Lanes];
  for (int j = 0; j < Lanes; ++j)
    lane[j] = Prime1 * static_cast<uint32_t>(j + 1);
  for (int i = 0; i < PagePixels; i += Lanes)
    for (int j = 0; j < Lanes; ++j)
      lane[j] = rotateLeft(lane[j] + pixels[i + j] * Prime2, 13) * Prime1;
  uint64_t h = 0;
  for (int j = 0; j < Lanes; ++j)
    h = mix64(h ^ lane[j]);
  return h;
}

uint64_t addPageToHash(uint64_t sequence, const uint32_t* pixels) {
  return mix64(sequence ^ hashPage(pixels)) + 0x9E3779B97F4A7C15ull;
}
