// The score line under the window's table: the HUD's pictures read again from the pack (the run
// has let its own go), laid out as the HUD lays them, and the answers in our font below.
#include "scores/score_line.h"

#include "assets/asset_files.h"
#include "assets/sprites.h"
#include "core/game_state.h"
#include "hud/hud.h"
#include "platform/console.h"
#include "platform/font.h"
#include "platform/screen.h"

#include <cstring>

namespace {

constexpr int PicturesTop = 10;
constexpr int AnswersTop = 52;
constexpr int AnswerMagnify = 2;
constexpr uint32_t AnswerInk = 0xFFFFFF;
constexpr const char* Answers = "y: play again     n: quit";

uint32_t strip[ScreenWidth * ConsoleFooterRows];
SpriteSet* scoreLabel = nullptr;
SpriteSet* levelLabel = nullptr;
SpriteSet* digits = nullptr;
bool pictures = false;

void readPictures() {
  if (pictures) return;
  pictures = true;
  SavedDirectory saved{-1};
  // A pack without them leaves the line empty, as the HUD is then.
  if (!enterDirectory("art\\", saved)) return;
  scoreLabel = loadSpriteSet("gui\\score.bmp");
  levelLabel = loadSpriteSet("gui\\level.bmp");
  digits = loadSpriteSet("gui\\n0.bmp");
  returnToDirectory(saved);
}

void drawAnswers() {
  const int length = static_cast<int>(std::strlen(Answers));
  const int cell = 8 * AnswerMagnify;
  const int left = (ScreenWidth - length * cell) / 2;
  for (int i = 0; i < length; ++i) {
    const uint8_t* glyph = glyphFor(static_cast<unsigned char>(Answers[i]));
    for (int y = 0; y < cell; ++y)
      for (int x = 0; x < cell; ++x)
        if (glyph[y / AnswerMagnify] & (0x80 >> (x / AnswerMagnify)))
          strip[(AnswersTop + y) * ScreenWidth + left + i * cell + x] = AnswerInk;
  }
}

} // namespace

void showScoreLine(bool withAnswers) {
  if (!consoleInWindow()) return;
  readPictures();
  std::memset(strip, 0, sizeof strip);
  drawHudLine({scoreLabel, levelLabel, digits}, game.score, game.level, strip, ConsoleFooterRows,
              PicturesTop);
  if (withAnswers) drawAnswers();
  consoleFooter(strip);
}

void endScoreLine() {
  if (pictures) consoleFooter(nullptr);
  releaseSpriteSet(scoreLabel);
  releaseSpriteSet(levelLabel);
  releaseSpriteSet(digits);
  pictures = false;
}
