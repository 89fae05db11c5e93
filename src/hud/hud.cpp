// The HUD along the bottom edge: score and level in digit pictures.
#include "hud/hud.h"

#include "assets/sprites.h"
#include "platform/screen.h"
#include "core/game_state.h"

namespace {

constexpr float HudTop = 449.0f;
constexpr float ScoreLabelLeft = 4.0f;
constexpr int ScoreDigitsLeft = 144;
constexpr float LevelLabelLeft = 430.0f;
constexpr int LevelDigitsLeft = 550;
// Digits sit on a fixed pitch whatever the width of their pictures.
constexpr int DigitPitch = 30;

const Image* frameOf(const SpriteSet* set, int frame) {
  if (!set || frame < 0 || frame >= set->frameCount ||
      frame >= static_cast<int>(set->frames.size()))
    return nullptr;
  return set->frames[static_cast<size_t>(frame)];
}

void drawFrameAt(const SpriteSet* set, int frame, float x) {
  if (const Image* image = frameOf(set, frame)) putImage(x, HudTop, *image, Transparent);
}

// Decimal text of a 32-bit value, a minus sign first when negative.
int toDecimal(int32_t value, char (&text)[12]) {
  int64_t rest = value;
  bool negative = rest < 0;
  if (negative) rest = -rest;
  char reversed[11];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest > 0);
  int length = 0;
  if (negative) text[length++] = '-';
  while (count > 0)
    text[length++] = reversed[--count];
  return length;
}

// A character without a digit picture keeps its place and is not drawn.
void drawNumber(int32_t value, int left) {
  char text[12];
  int length = toDecimal(value, text);
  for (int i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') continue;
    drawFrameAt(digitSet, text[i] - '0', static_cast<float>(left + DigitPitch * i));
  }
}

// As putImage's transparent mode, into the strip; what falls outside is cut.
void stampInto(const Image* image, int left, int top, uint32_t* strip, int height) {
  if (!image) return;
  for (int y = 0; y < imageHeight(*image); ++y)
    for (int x = 0; x < imageWidth(*image); ++x) {
      uint32_t p = image->pixels[static_cast<size_t>(y) * imageWidth(*image) + x];
      int sx = left + x, sy = top + y;
      if ((p & 0xFFFFFF) == 0xFF00FF || sx < 0 || sy < 0 || sx >= ScreenWidth || sy >= height)
        continue;
      strip[static_cast<size_t>(sy) * ScreenWidth + sx] = p & 0xFFFFFF;
    }
}

void stampNumber(const SpriteSet* digits, int32_t value, int left, uint32_t* strip, int height,
                 int top) {
  char text[12];
  int length = toDecimal(value, text);
  for (int i = 0; i < length; ++i)
    if (text[i] >= '0' && text[i] <= '9')
      stampInto(frameOf(digits, text[i] - '0'), left + DigitPitch * i, top, strip, height);
}

} // namespace

void drawHudLine(const HudPictures& pictures, int32_t score, int32_t level, uint32_t* strip,
                 int height, int top) {
  stampInto(frameOf(pictures.scoreLabel, 0), static_cast<int>(ScoreLabelLeft), top, strip, height);
  stampNumber(pictures.digits, score > 0 ? score : 0, ScoreDigitsLeft, strip, height, top);
  stampInto(frameOf(pictures.levelLabel, 0), static_cast<int>(LevelLabelLeft), top, strip, height);
  stampNumber(pictures.digits, level, LevelDigitsLeft, strip, height, top);
}

void drawHud() {
  drawFrameAt(scoreLabelSet, 0, ScoreLabelLeft);
  drawNumber(game.score > 0 ? game.score : 0, ScoreDigitsLeft);
  drawFrameAt(levelLabelSet, 0, LevelLabelLeft);
  drawNumber(game.level, LevelDigitsLeft);
}
