// What the drawing and present benchmarks share: side-by-side timing of a subject and its
// reference in the same run, reported as their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>

inline double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

inline double wallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// Runs `repeat` subjects and `repeat` references per iteration, in turns so that neither
// always finds the caches warmed by the other, and reports the CPU time ratio subject /
// reference ("ratio"), the same for wall time ("wall_ratio") and both per operation in
// microseconds. The target of the ratio is in the benchmark's name.
template <class Subject, class Reference>
void compareSideBySide(benchmark::State& state, int repeat, Subject subject, Reference reference) {
  double cpu[2] = {0, 0};
  double wall[2] = {0, 0};
  bool subjectFirst = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool isSubject = (turn == 0) == subjectFirst;
      const double c0 = threadCpuSeconds();
      const double w0 = wallSeconds();
      for (int i = 0; i < repeat; ++i) {
        if (isSubject)
          subject();
        else
          reference();
        benchmark::ClobberMemory();
      }
      cpu[isSubject ? 0 : 1] += threadCpuSeconds() - c0;
      wall[isSubject ? 0 : 1] += wallSeconds() - w0;
    }
    subjectFirst = !subjectFirst;
  }
  const double operations = static_cast<double>(state.iterations()) * repeat;
  if (operations <= 0 || cpu[1] <= 0 || wall[1] <= 0) return;
  state.counters["ratio"] = cpu[0] / cpu[1];
  state.counters["wall_ratio"] = wall[0] / wall[1];
  state.counters["us"] = cpu[0] / operations * 1e6;
  state.counters["ref_us"] = cpu[1] / operations * 1e6;
}

// A page-sized source and a page-sized target for the reference copy of a whole page.
const uint32_t* sourcePage();
void copyPage();
