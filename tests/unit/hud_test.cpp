// The HUD digits and labels, the centre banner with its timer, and the frame counter.
#include "assets/sound.h"
#include "assets/sprites.h"
#include "hud/hud.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/scripted/scripted.h"
#include "platform/screen.h"
#include "core/game_state.h"
#include "shell/run_loop.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t Background = 0x00123456u;
constexpr int DigitWidth = 12;
constexpr int DigitHeight = 31;

uint32_t digitColour(int d) {
  return 0x00100000u * static_cast<uint32_t>(d + 1) + 0x77u;
}

Image* solidImage(int width, int height, uint32_t colour) {
  Image* image = createImage(width, height);
  for (int i = 0; i < width * height; ++i)
    image->pixels[i] = colour;
  return image;
}

class Hud : public ::testing::Test {
protected:
  void SetUp() override {
    resetWholeGame();
    openScreen();
    paint(Background);
  }
  void TearDown() override {
    for (SpriteSet*& s : bannerSet)
      s = nullptr;
    digitSet = levelLabelSet = scoreLabelSet = nullptr;
    for (SpriteSet& s : sets) {
      for (Image*& frame : s.frames)
        releaseImage(frame);
    }
    resetWholeGame();
  }

  // A set of its own, freed by the fixture, never by the art's release.
  SpriteSet* makeSet(const std::vector<Image*>& frames) {
    SpriteSet& s = sets[used++];
    s.frames = frames;
    s.frameCount = static_cast<int32_t>(frames.size());
    return &s;
  }
  // Digits 0 .. count-1, each a solid colour of its own, narrower than their 30-pixel pitch.
  void makeDigits(int count) {
    std::vector<Image*> frames;
    for (int d = 0; d < count; ++d)
      frames.push_back(solidImage(DigitWidth, DigitHeight, digitColour(d)));
    digitSet = makeSet(frames);
  }
  static void paint(uint32_t colour) {
    uint32_t* page = mutablePagePixels(workPageIndex());
    for (int i = 0; i < PagePixels; ++i)
      page[i] = colour;
  }
  static uint32_t pixel(int x, int y) { return pagePixels(workPageIndex())[y * ScreenWidth + x]; }

  // Digit text read back from the page: '.' where no digit picture is, from x on, 30 apart.
  static std::string digitsAt(int left, int places) {
    std::string text;
    for (int i = 0; i < places; ++i) {
      int x = left + 30 * i;
      char c = '.';
      for (int d = 0; d < 10; ++d) {
        if (pixel(x, 449) == digitColour(d) &&
            pixel(x + DigitWidth - 1, 449 + DigitHeight - 1) == digitColour(d))
          c = static_cast<char>('0' + d);
      }
      // Exactly there: the pixels just outside are untouched (the page ends below).
      if (pixel(x - 1, 449) != Background || pixel(x + DigitWidth, 449) != Background ||
          pixel(x, 448) != Background)
        c = '?';
      text += c;
    }
    return text;
  }

  // The 8x8 cells of row 1 hold exactly the font's glyphs of this text.
  static void expectText(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t* glyph = glyphFor(static_cast<unsigned char>(text[i]));
      for (int gy = 0; gy < 8; ++gy) {
        for (int gx = 0; gx < 8; ++gx) {
          uint32_t want = (glyph[gy] & (0x80 >> gx)) ? 0xFFFFFFFFu : 0u;
          ASSERT_EQ(pixel(static_cast<int>(i) * 8 + gx, gy), want)
              << "cell " << i + 1 << " of \"" << text << "\"";
        }
      }
    }
  }

  SpriteSet sets[8];
  int used = 0;
};

TEST_F(Hud, DigitsSitThirtyPixelsApartFromTheirStart) {
  makeDigits(10);
  struct Case {
    int32_t score, level;
    const char* scoreDigits; // read from x = 144 on, one place more than drawn
    const char* levelDigits; // from x = 550 on
  } cases[] = {
      {1000, 1, "1000.", "1."},
      {100000, 2, "100000.", "2."},
      {0, 10, "0.", "10."},
      {-40, 3, "0..", "3."}, // a score below zero shows as 0
      {2147483647, 99, "2147483647.", "99."},
      {9876543, 123, "9876543.", "123"},
  };
  for (const Case& c : cases) {
    paint(Background);
    game.score = c.score;
    game.level = c.level;
    drawHud();
    EXPECT_EQ(digitsAt(144, static_cast<int>(std::strlen(c.scoreDigits))), c.scoreDigits)
        << c.score;
    EXPECT_EQ(digitsAt(550, static_cast<int>(std::strlen(c.levelDigits))), c.levelDigits)
        << c.level;
  }
}

TEST_F(Hud, LabelsAtTheirPlacesAndMagentaLeftOut) {
  Image* scoreLabel = solidImage(100, 20, 0x00AA0000u);
  scoreLabel->pixels[5] = KeyColour;
  scoreLabelSet = makeSet({scoreLabel});
  levelLabelSet = makeSet({solidImage(90, 25, 0x0000AA00u)});
  drawHud(); // no digit pictures at all: the labels still come
  EXPECT_EQ(pixel(4, 449), 0x00AA0000u);
  EXPECT_EQ(pixel(103, 468), 0x00AA0000u);
  EXPECT_EQ(pixel(3, 449), Background);
  EXPECT_EQ(pixel(104, 449), Background);
  EXPECT_EQ(pixel(9, 449), Background); // the magenta pixel
  EXPECT_EQ(pixel(430, 449), 0x0000AA00u);
  EXPECT_EQ(pixel(519, 473), 0x0000AA00u);
  EXPECT_EQ(pixel(429, 449), Background);
  EXPECT_EQ(pixel(430, 448), Background);
  EXPECT_EQ(pixel(144, 449), Background);
}

TEST_F(Hud, DigitsMissingFromAShortSequenceAreLeftOut) {
  makeDigits(5); // 0 to 4 only
  game.score = 1905;
  game.level = 47;
  drawHud();
  EXPECT_EQ(digitsAt(144, 5), "1.0..");
  EXPECT_EQ(digitsAt(550, 3), "4..");
}

TEST_F(Hud, BannerIsCentredExtraPixelRightAndBelow) {
  struct Case {
    int width, height, x, y;
  } cases[] = {{41, 21, 300, 230}, {40, 20, 300, 230}, {1, 1, 320, 240}, {640, 480, 0, 0}};
  for (const Case& c : cases) {
    paint(Background);
    Image* picture = solidImage(c.width, c.height, 0x00C0FFEEu);
    bannerSet[LevelUp] = makeSet({picture});
    game.activeBanner = LevelUp;
    drawBanner();
    const uint32_t* page = pagePixels(workPageIndex());
    int painted = 0;
    for (int i = 0; i < PagePixels; ++i)
      painted += page[i] == 0x00C0FFEEu;
    EXPECT_EQ(painted, c.width * c.height) << c.width << "x" << c.height;
    EXPECT_EQ(pixel(c.x, c.y), 0x00C0FFEEu) << c.width << "x" << c.height;
    EXPECT_EQ(pixel(c.x + c.width - 1, c.y + c.height - 1), 0x00C0FFEEu);
  }
}

TEST_F(Hud, NoBannerDrawnWithoutKindOrPicture) {
  bannerSet[HoleInOne] = makeSet({solidImage(41, 21, 0x00C0FFEEu)});
  for (int32_t kind : {0, 1, int{LevelUp}}) { // none, no such kind, a kind whose set is absent
    game.activeBanner = kind;
    drawBanner();
    const uint32_t* page = pagePixels(workPageIndex());
    for (int i = 0; i < PagePixels; ++i)
      ASSERT_EQ(page[i], Background) << kind;
  }
}

TEST_F(Hud, BannerReplacedAtOnceAndGoneAfterItsTwoSeconds) {
  scripted::advance(10.0);
  int levelUps = soundPlaysStarted(SoundLevelUp);
  int chimes = soundPlaysStarted(SoundHoleInOne);
  showBanner(LevelUp);
  EXPECT_EQ(game.activeBanner, LevelUp);
  EXPECT_FLOAT_EQ(game.bannerExpiry, 12.0f);
  EXPECT_EQ(soundPlaysStarted(SoundLevelUp) - levelUps, 1);

  scripted::advance(1.5);
  showBanner(HoleInOne);
  EXPECT_EQ(game.activeBanner, HoleInOne);
  EXPECT_FLOAT_EQ(game.bannerExpiry, 13.5f);
  EXPECT_EQ(soundPlaysStarted(SoundHoleInOne) - chimes, 1);
  EXPECT_EQ(soundPlaysStarted(SoundLevelUp) - levelUps, 1);

  struct Step {
    double at;
    int32_t banner;
  } steps[] = {{12.25, HoleInOne}, {13.5, HoleInOne}, {13.5 + 1.0 / 1024, NoBanner}};
  for (const Step& s : steps) {
    scripted::advance(s.at - scripted::now());
    expireBanner();
    EXPECT_EQ(game.activeBanner, s.banner) << s.at;
  }
}

TEST_F(Hud, FrameCounterCountsPassesInWindowsOfASecond) {
  struct Pass {
    double at;
    const char* printed;
    int32_t shownAfter, countedAfter;
  } passes[] = {
      {0.0, "fps: 0", 0, 1}, // the program's first pass
      {0.5, "fps: 1", 0, 2}, {0.999, "fps: 2", 0, 3},
      {1.0, "fps: 3", 3, 1}, // the window closes; this pass opens the next one
      {1.5, "fps: 3", 3, 2}, {9.0, "fps: 3", 2, 1}, // overdue after a pause: closed at once
      {9.5, "fps: 2", 2, 2},
  };
  for (const Pass& p : passes) {
    scripted::advance(p.at - scripted::now());
    paint(Background);
    drawFrameCounter();
    expectText(p.printed);
    // Nothing beyond the text: the line break paints no cell.
    size_t length = std::strlen(p.printed);
    EXPECT_EQ(pixel(static_cast<int>(length) * 8, 0), Background) << p.at;
    EXPECT_EQ(pixel(0, 8), Background) << p.at;
    EXPECT_EQ(frameCounter.fpsShown, p.shownAfter) << p.at;
    EXPECT_EQ(frameCounter.framesThisSecond, p.countedAfter) << p.at;
  }
  EXPECT_FLOAT_EQ(frameCounter.nextFpsTime, 10.0f);
}

TEST_F(Hud, FrameCounterDrawsAtTheTopLeftWhereverTheCursorWas) {
  locate(20, 30);
  printText("x", false);
  frameCounter.fpsShown = 63;
  frameCounter.nextFpsTime = 5.0f;
  drawFrameCounter();
  expectText("fps: 63");
}

} // namespace
