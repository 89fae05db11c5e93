// The explosion and splash screens: what they show, the sound, the flip and the wait.
#include "assets/sound.h"
#include "assets/sprites.h"
#include "platform/image.h"
#include "platform/scripted/scripted.h"
#include "platform/screen.h"
#include "rules/collisions.h"
#include "platform/page_flip.h"
#include "shell/run_loop.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture with magenta, a set top byte and plain colours, so no drawing mode hides a fault.
Image* patternImage(int width, int height) {
  Image* image = createImage(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t p = static_cast<uint32_t>(x * 2654435761u ^ y * 40503u) & 0xFFFFFF;
      if ((x + y) % 7 == 0) p = KeyColour;
      if ((x + y) % 11 == 0) p |= 0xAB000000u;
      image->pixels[y * width + x] = p;
    }
  }
  return image;
}

class EndScreens : public ::testing::Test {
protected:
  void SetUp() override {
    resetWholeGame();
    openScreen();
    flipPages(); // steady state: the next flip shows the page drawn
    // Leftovers of the last frame, with a blue line that would stop a fill on an uncleared page.
    uint32_t* page = mutablePagePixels(workPageIndex());
    for (int i = 0; i < PagePixels; ++i)
      page[i] = 0x00406080u + static_cast<uint32_t>(i % 97);
    for (int x = 0; x < ScreenWidth; ++x)
      page[100 * ScreenWidth + x] = 0x0000FFu;
    set.frameCount = 1;
  }
  void TearDown() override {
    kaboomSet = nullptr;
    kersplooshSet = nullptr;
    for (Image*& frame : set.frames)
      releaseImage(frame);
    resetWholeGame();
  }

  // Runs one end screen and checks what every end screen does besides drawing.
  void runScreen(bool explosion) {
    int sounds[2] = {soundPlaysStarted(SoundExplode), soundPlaysStarted(SoundKersploosh)};
    int presents = scripted::presents();
    double clock = scripted::now();
    int drawn = workPageIndex();
    if (explosion) {
      showExplosion();
    } else {
      showSplash();
    }
    EXPECT_EQ(scripted::presents() - presents, 1);
    EXPECT_EQ(visiblePageIndex(), drawn);
    EXPECT_DOUBLE_EQ(scripted::now() - clock, 1.5);
    EXPECT_EQ(soundPlaysStarted(SoundExplode) - sounds[0], explosion ? 1 : 0);
    EXPECT_EQ(soundPlaysStarted(SoundKersploosh) - sounds[1], explosion ? 0 : 1);
    shown.assign(scripted::lastPresented(), scripted::lastPresented() + PagePixels);
  }

  SpriteSet set{};
  std::vector<uint32_t> shown;
};

TEST_F(EndScreens, ExplosionShowsTheKaboomPictureOnBlack) {
  Image* kaboom = patternImage(200, 90);
  set.frames.push_back(kaboom);
  kaboomSet = &set;
  runScreen(true);
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      uint32_t want = (x < 200 && y < 90) ? kaboom->pixels[y * 200 + x] : 0u;
      ASSERT_EQ(shown[y * ScreenWidth + x], want) << x << "," << y;
    }
  }
}

TEST_F(EndScreens, SplashIsBlueAroundTheKersplooshPicture) {
  Image* splash = patternImage(640, 20);
  set.frames.push_back(splash);
  kersplooshSet = &set;
  runScreen(false);
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      // Copied whole: magenta and the top byte included.
      uint32_t want = (y >= 208 && y < 228) ? splash->pixels[(y - 208) * 640 + x] : 0x0000FFu;
      ASSERT_EQ(shown[y * ScreenWidth + x], want) << x << "," << y;
    }
  }
}

TEST_F(EndScreens, WithoutTheirPicturesTheScreensStillRun) {
  runScreen(true);
  for (int i = 0; i < PagePixels; ++i)
    ASSERT_EQ(shown[i], 0u) << i;
  runScreen(false);
  for (int i = 0; i < PagePixels; ++i)
    ASSERT_EQ(shown[i], 0x0000FFu) << i;
}

} // namespace
