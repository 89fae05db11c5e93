// The program's one pseudo-random generator.
#include "core/clock.h"

namespace {

// xorshift32: small, fast and plenty for course generation; never zero once seeded.
uint32_t state = 2463534242u;
const int* scripted = nullptr;
int scriptedLeft = 0;

uint32_t nextRandom() {
  uint32_t x = state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state = x;
  return x;
}

} // namespace

double randomFraction() {
  if (scriptedLeft > 0) {
    --scriptedLeft;
    int k = *scripted++;
    if (k < 0) k = 0;
    if (k > 32767) k = 32767;
    return k / 32768.0;
  }
  return (nextRandom() >> 17) / 32768.0;
}

void seedRandomWith(uint32_t seed) {
  // Spread the seed so that neighbouring seconds give unrelated courses.
  uint64_t z = seed + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  state = static_cast<uint32_t>(z) | 1u;
  for (int i = 0; i < 8; ++i)
    nextRandom();
}

void scriptRandomDraws(const int* ks, int count) {
  scripted = ks;
  scriptedLeft = count > 0 ? count : 0;
}
