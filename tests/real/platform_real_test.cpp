// The real backend: the SDL window under SDL's dummy video driver, and the plain console on
// pipes standing in for a script at the other end.
#include "assets/sound.h"
#include "platform/console.h"
#include "platform/image.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sdl/backend_sdl.h"
#include "platform/sdl/sdl_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Standard input from a finished pipe holding `input`, standard output to a file, so that the
// console is the plain one however the tests were started.
struct RedirectedConsole {
  int savedIn = -1;
  int savedOut = -1;
  FILE* output = nullptr;
};

RedirectedConsole redirect(const std::string& input) {
  RedirectedConsole r;
  int pipeEnds[2];
  EXPECT_EQ(pipe(pipeEnds), 0);
  EXPECT_EQ(write(pipeEnds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(pipeEnds[1]);
  std::fflush(stdout);
  r.savedIn = dup(STDIN_FILENO);
  r.savedOut = dup(STDOUT_FILENO);
  dup2(pipeEnds[0], STDIN_FILENO);
  close(pipeEnds[0]);
  r.output = std::tmpfile();
  dup2(fileno(r.output), STDOUT_FILENO);
  return r;
}

std::string restore(RedirectedConsole& r) {
  std::fflush(stdout);
  dup2(r.savedIn, STDIN_FILENO);
  dup2(r.savedOut, STDOUT_FILENO);
  close(r.savedIn);
  close(r.savedOut);
  std::string text;
  std::rewind(r.output);
  for (int c; (c = std::fgetc(r.output)) != EOF;)
    text += static_cast<char>(c);
  std::fclose(r.output);
  return text;
}

TEST(PlatformReal, TheWindowShowsTheVisiblePageAcrossManyOpenings) {
  RedirectedConsole console = redirect("");
  // The audio of a run stays up while the window closes and opens.
  ASSERT_TRUE(startAudio());
  Image* tile = createImage(64, 48);
  ASSERT_NE(tile, nullptr);
  for (int i = 0; i < 64 * 48; ++i)
    tile->pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 97);
  for (int cycle = 0; cycle < 12; ++cycle) {
    SCOPED_TRACE(cycle);
    ASSERT_TRUE(openScreen());
    ASSERT_TRUE(sdlWindowIsOpen());
    EXPECT_EQ(sdlWindowPixel(0, 0), 0u);
    putImage(600.5f, 440, *tile, Opaque);
    // The window takes at most 60 pages a second; the opening's black page was one.
    sleepMs(17);
    setPages(1, 0);
    // What reaches the window is the page without its top byte, down to the last pixel.
    EXPECT_EQ(sdlWindowPixel(601, 440), tile->pixels[0] & 0xFFFFFF);
    EXPECT_EQ(sdlWindowPixel(639, 479), tile->pixels[39 * 64 + 38] & 0xFFFFFF);
    EXPECT_EQ(sdlWindowPixel(600, 440), 0u);
    for (int code : {ScanEscape, ScanUp, ScanDown, ScanLeft, ScanRight, ScanPageUp})
      EXPECT_FALSE(isKeyDown(code));
    sleepMs(1);
    closeScreen();
    EXPECT_FALSE(sdlWindowIsOpen());
  }
  releaseImage(tile);
  stopAudio();
  shutdownScreen();
  EXPECT_EQ(restore(console), "");
}

// The limiter's clock held where each step says, so that no machine is too slow for it.
TEST(PlatformReal, APageFlippedTooSoonIsHeldBackAndStillReachesTheWindowBeforeALongerWait) {
  RedirectedConsole console = redirect("");
  constexpr double Opened = 1000.0;
  holdPresentClockForTests(Opened);
  ASSERT_TRUE(openScreen()); // its black page presented at once
  mutablePagePixels(0)[0] = 0x0000AA;
  mutablePagePixels(1)[0] = 0x00BB00;
  const struct {
    double after; // seconds since the opening
    int visible;
    uint32_t window;
  } steps[] = {
      {0.0167, 1, 0x00BB00}, // a 60th of a second after the black page: shown
      {0.0330, 0, 0x00BB00}, // 16.3 ms after it: held back
      {0.0331, 1, 0x00BB00}, // held back too, in place of the one before
      {0.0334, 0, 0x0000AA}, // 16.7 ms after the last shown: shown
      {0.0400, 1, 0x0000AA}, // held back again
  };
  for (const auto& step : steps) {
    holdPresentClockForTests(Opened + step.after);
    setPages(1 - step.visible, step.visible);
    EXPECT_EQ(sdlWindowPixel(0, 0), step.window) << step.after;
  }
  sleepMs(2); // a short sleep leaves the held page waiting
  EXPECT_EQ(sdlWindowPixel(0, 0), 0x0000AAu);
  sleepMs(20); // an end screen's wait, say: the held page goes out first
  EXPECT_EQ(sdlWindowPixel(0, 0), 0x00BB00u);
  holdPresentClockForTests(-1);
  shutdownScreen();
  EXPECT_EQ(restore(console), "");
}

TEST(PlatformReal, PlainConsolePrintsScreensAndReadsTypedInput) {
  RedirectedConsole console = redirect("  Bob  \r\nyq");
  closeScreen();
  locate(1, 1);
  printText("Niblick", true);
  locate(1, 15);
  printInteger(250000, true);
  locate(3, 1);
  char line[64];
  EXPECT_EQ(readLine("", line, sizeof line), 7);
  EXPECT_STREQ(line, "  Bob  ");
  locate(12, 1);
  printText("Play again?              ", true);
  char key[2];
  // Input typed ahead of a prompt is kept for it, never swallowed by the line before.
  EXPECT_EQ(pollKey(key), 1);
  EXPECT_EQ(key[0], 'y');
  EXPECT_EQ(pollKey(key), 1);
  EXPECT_EQ(key[0], 'q');
  EXPECT_EQ(pollKey(key), -1);
  EXPECT_EQ(pollKey(key), -1);
  EXPECT_EQ(readLine("", line, sizeof line), -1);
  shutdownScreen();
  EXPECT_EQ(restore(console), "Niblick        250000\n"
                              "Niblick        250000\n"
                              "\n"
                              "  Bob\n"
                              "\n\n\n\n\n\n\n\n"
                              "Play again?\n");
}

TEST(PlatformReal, PlainConsoleCountsAPartialLastLine) {
  RedirectedConsole console = redirect("Ann");
  closeScreen();
  char line[64];
  EXPECT_EQ(readLine("", line, sizeof line), 3);
  EXPECT_STREQ(line, "Ann");
  EXPECT_EQ(readLine("", line, sizeof line), -1);
  shutdownScreen();
  EXPECT_EQ(restore(console), "Ann\n");
}

} // namespace
