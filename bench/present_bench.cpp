// The CPU that presenting a page costs, through the game's own window code under a real X
// server, against a plain copy of the page: at 1x, and scaled to 2x and 3x by our scaler.
#include "bench_figures.h"

#include "platform/screen.h"
#include "platform/sdl/sdl_window.h"
#include "platform/widen.h"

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
  const int scale = static_cast<int>(state.range(0));
  sdlWindowResize(ScreenWidth * scale, ScreenHeight * scale);
  if (sdlWindowScale() != scale) {
    state.SkipWithError("skipped, the window would not take the size");
    return;
  }
  compareSideBySide(
      state, 20, [] { benchmark::DoNotOptimize(sdlWindowPresent(sourcePage())); }, copyPage);
}

// The same scaling into ordinary memory, with no window: what the present could cost at best
// on this machine, the stores alone, against the same reference.
constexpr int MaxBenchScale = 3;
uint32_t scaledPage[PagePixels * MaxBenchScale * MaxBenchScale];
uint32_t widenScratch[ScreenWidth * MaxBenchScale];

void scalingAloneVsPageCopy(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const size_t pitch = static_cast<size_t>(ScreenWidth) * scale * sizeof(uint32_t);
  auto scaleOnce = [scale, pitch] {
    const uint32_t* page = sourcePage();
    char* out = reinterpret_cast<char*>(scaledPage);
    for (int y = 0; y < ScreenHeight; ++y)
      widenRowsAround(out + y * scale * pitch, pitch, page + y * ScreenWidth, ScreenWidth, scale,
                      widenScratch);
    finishRowsAround();
    benchmark::DoNotOptimize(scaledPage);
  };
  compareSideBySide(state, 20, scaleOnce, copyPage);
}

} // namespace

BENCHMARK(scalingAloneVsPageCopy)
    ->Name("scaling alone 2x into memory, no window / page memcpy, no target (the floor)")
    ->Arg(2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(scalingAloneVsPageCopy)
    ->Name("scaling alone 3x into memory, no window / page memcpy, no target (the floor)")
    ->Arg(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(presentVsPageCopy)
    ->Name("present 1x window surface / page memcpy, target 3.0")
    ->Arg(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(presentVsPageCopy)
    ->Name("present 2x scaled into the window surface / page memcpy, target 6")
    ->Arg(2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(presentVsPageCopy)
    ->Name("present 3x scaled into the window surface / page memcpy, target 12")
    ->Arg(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
