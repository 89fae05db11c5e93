// The CPU that presenting a page costs, through the game's own window code under a real X
// server, against a plain copy of the page.
#include "bench_figures.h"

#include "platform/sdl_window.h"

#include <string>

namespace {

void presentVsPageCopy(benchmark::State& state) {
  if (!sdlWindowIsOpen() && !sdlWindowOpen()) {
    std::string why =
        std::string("skipped, no display (start Xvfb and set DISPLAY): ") + sdlWindowError();
    state.SkipWithError(why.c_str());
    return;
  }
  // SDL falls back to drivers that only keep the page in memory: that is a copy, not a present.
  const std::string driver = sdlWindowDriver();
  if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
    sdlWindowClose();
    state.SkipWithError(("skipped, no display: SDL fell back to its " + driver +
                         " driver (start Xvfb and set DISPLAY)")
                            .c_str());
    return;
  }
  compareSideBySide(
      state, 20, [] { benchmark::DoNotOptimize(sdlWindowPresent(sourcePage())); }, copyPage);
}

} // namespace

BENCHMARK(presentVsPageCopy)
    ->Name("present window surface / page memcpy, target 3.0")
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
