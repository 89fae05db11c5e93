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

} // namespace

void drawHud() {
  drawFrameAt(scoreLabelSet, 0, ScoreLabelLeft);
  drawNumber(game.score > 0 ? game.score : 0, ScoreDigitsLeft);
  drawFrameAt(levelLabelSet, 0, LevelLabelLeft);
  drawNumber(game.level, LevelDigitsLeft);
}
