// The program's clock and random source.
#pragma once

#include <cstdint>

// Monotonic seconds since program start.
double clockSeconds();
// Uniform in [0, 1) on the grid k / 32768.
double randomFraction();
// Seeds from the whole seconds of the system's wall clock.
void seedRandom();
void seedRandomWith(uint32_t seed);
// Tests: the next draws return these k / 32768 in order, then the generator resumes.
void scriptRandomDraws(const int* ks, int count);
