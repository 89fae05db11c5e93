// Words drawn onto the window's surface after the page: a notice for a moment after a sound
// key, and "REPLAY" while a replay plays. The pages, and so their hashes, never see them.
#include "platform/sdl/notices.h"

#include "platform/font.h"
#include "platform/screen.h"
#include "platform/settings.h"

#include <SDL.h>

#include <cstring>

namespace {

constexpr Uint64 NoticeMs = 1500;
constexpr int Magnify = 2; // page pixels to a font pixel
constexpr int GlyphSize = 8;
constexpr int Cell = GlyphSize * Magnify;
constexpr int Margin = 4; // page pixels of black around the words
constexpr int NoticeTop = 40;
constexpr int CornerInset = 8;
constexpr int MaxNotice = 40;

char notice[MaxNotice] = "";
Uint64 noticeUntil = 0;

// Filled in page pixels, scaled and placed on the surface; SDL clips what falls outside.
void fillPageRect(SDL_Surface* surface, int left, int top, int scale, int x, int y, int w, int h,
                  Uint32 colour) {
  SDL_Rect rect{left + x * scale, top + y * scale, w * scale, h * scale};
  SDL_FillRect(surface, &rect, colour);
}

void drawWords(SDL_Surface* surface, int left, int top, int scale, const char* text, int x, int y) {
  const int length = static_cast<int>(std::strlen(text));
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  const Uint32 white = SDL_MapRGB(surface->format, 0xFF, 0xFF, 0xFF);
  fillPageRect(surface, left, top, scale, x - Margin, y - Margin, length * Cell + 2 * Margin,
               Cell + 2 * Margin, black);
  for (int i = 0; i < length; ++i) {
    const uint8_t* glyph = glyphFor(static_cast<unsigned char>(text[i]));
    for (int gy = 0; gy < GlyphSize; ++gy)
      for (int gx = 0; gx < GlyphSize; ++gx)
        if (glyph[gy] & (0x80 >> gx))
          fillPageRect(surface, left, top, scale, x + i * Cell + gx * Magnify, y + gy * Magnify,
                       Magnify, Magnify, white);
  }
}

bool noticeOn() {
  return notice[0] != '\0' && SDL_GetTicks64() < noticeUntil;
}

} // namespace

void showNotice(const char* text) {
  std::strncpy(notice, text, MaxNotice - 1);
  notice[MaxNotice - 1] = '\0';
  noticeUntil = SDL_GetTicks64() + NoticeMs;
}

bool noticeRanOut() {
  if (notice[0] == '\0' || noticeOn()) return false;
  notice[0] = '\0';
  return true;
}

void drawNotices(SDL_Surface* surface, int left, int top, int scale) {
  if (noticeOn()) {
    const int width = static_cast<int>(std::strlen(notice)) * Cell;
    drawWords(surface, left, top, scale, notice, (ScreenWidth - width) / 2, NoticeTop);
  }
  // Only a replay in the window: a fast one has none.
  if (!settings.replayFile.empty()) {
    const char* mark = "REPLAY";
    const int width = static_cast<int>(std::strlen(mark)) * Cell;
    drawWords(surface, left, top, scale, mark, ScreenWidth - CornerInset - width, CornerInset);
  }
}

const char* noticeShown() {
  return noticeOn() ? notice : "";
}

void resetNotices() {
  notice[0] = '\0';
  noticeUntil = 0;
}
