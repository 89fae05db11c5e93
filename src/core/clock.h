// core/: the base room. Everything may include it; it includes nothing of ours above it.
// The program's clock and random source, which every layer reads.
#pragma once

#include <cstdint>

// Monotonic seconds since program start. It reads the system, so the platform defines it
// (platform/clock.cpp), where every reading passes the recorder.
double clockSeconds();
// Uniform in [0, 1) on the grid k / 32768.
double randomFraction();
// Seeds from the whole seconds of the system's wall clock; defined beside clockSeconds.
void seedRandom();
void seedRandomWith(uint32_t seed);
// Tests: the next draws return these k / 32768 in order, then the generator resumes.
void scriptRandomDraws(const int* ks, int count);
