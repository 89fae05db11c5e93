// The pause in the real backend under SDL's dummy video driver: what starts and ends it, the
// clock standing still, and the paused picture drawn only into what the window shows.
#include "platform/keyboard.h"
#include "platform/mute.h"
#include "platform/pause.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_window.h"
#include "core/clock.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class RealPause : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(openScreen()); }
  void TearDown() override { shutdownScreen(); }
};

void pushKey(SDL_Scancode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = key;
  event.key.keysym.sym = SDL_GetKeyFromScancode(key);
  SDL_PushEvent(&event);
}

void pushWindowEvent(SDL_WindowEventID what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = static_cast<Uint8>(what);
  SDL_PushEvent(&event);
}

// A flip pumps the events without ever waiting in a pause.
void pumpWithoutHolding() {
  setPages(0, 1);
}

TEST_F(RealPause, PAndFocusLossStartItAndTheClockStandsStill) {
  struct Case {
    const char* what;
    void (*start)();
  } cases[] = {
      {"P", [] { pushKey(SDL_SCANCODE_P); }},
      {"Pause", [] { pushKey(SDL_SCANCODE_PAUSE); }},
      {"focus loss", [] { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.start();
    pumpWithoutHolding();
    ASSERT_TRUE(isPaused());
    const double stopped = clockSeconds();
    SDL_Delay(30);
    EXPECT_EQ(clockSeconds(), stopped);
    // P ends it in the sleep that holds the pause; the clock goes on from where it stood.
    pushKey(SDL_SCANCODE_P);
    sleepMs(1);
    EXPECT_FALSE(isPaused());
    EXPECT_LT(clockSeconds() - stopped, 0.02);
  }
}

TEST_F(RealPause, EscapeAndClosingTheWindowEndAPause) {
  struct Case {
    const char* what;
    void (*end)();
  } cases[] = {
      {"Escape", [] { pushKey(SDL_SCANCODE_ESCAPE); }},
      {"close", [] { pushWindowEvent(SDL_WINDOWEVENT_CLOSE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pushKey(SDL_SCANCODE_P);
    pumpWithoutHolding();
    ASSERT_TRUE(isPaused());
    c.end();
    sleepMs(1); // would never return if the pause held on
    EXPECT_FALSE(isPaused());
  }
  // The closed window still ends the run as Escape does.
  EXPECT_TRUE(isKeyDown(ScanEscape));
}

TEST_F(RealPause, MTogglesSoundWhetherPausedOrNot) {
  resetMute();
  pushKey(SDL_SCANCODE_M);
  pumpWithoutHolding();
  EXPECT_TRUE(isMuted());
  EXPECT_FALSE(isPaused());
  pushKey(SDL_SCANCODE_P);
  pushKey(SDL_SCANCODE_M);
  pumpWithoutHolding();
  EXPECT_TRUE(isPaused());
  EXPECT_FALSE(isMuted());
  pushKey(SDL_SCANCODE_P);
  sleepMs(1);
  EXPECT_FALSE(isPaused());
}

TEST_F(RealPause, ThePausedPictureIsDrawnOnlyIntoWhatIsShown) {
  uint32_t* page = mutablePagePixels(1);
  for (int i = 0; i < PagePixels; ++i)
    page[i] = (i % 7 == 0) ? 0x80C040u : 0x204060u;
  const std::vector<uint32_t> drawn(page, page + PagePixels);
  setPages(0, 1);
  sleepMs(20);
  ASSERT_EQ(sdlWindowPixel(3, 3), page[3 * ScreenWidth + 3]);

  ASSERT_TRUE(sdlWindowShowPaused(true));
  EXPECT_EQ(sdlWindowPixel(0, 0), 0x406020u); // half of 0x80C040
  EXPECT_EQ(sdlWindowPixel(1, 0), 0x102030u); // half of 0x204060
  int white = 0;
  for (int y = 200; y < 280; ++y)
    for (int x = 200; x < 440; ++x)
      white += sdlWindowPixel(x, y) == 0xFFFFFFu;
  EXPECT_GT(white, 500) << "no word in the middle";
  EXPECT_TRUE(std::memcmp(page, drawn.data(), drawn.size() * sizeof(uint32_t)) == 0)
      << "the page itself was drawn on";

  ASSERT_TRUE(sdlWindowShowPaused(false));
  EXPECT_EQ(sdlWindowPixel(0, 0), 0x80C040u);
  EXPECT_EQ(sdlWindowPixel(320, 240), page[240 * ScreenWidth + 320]);
}

} // namespace
