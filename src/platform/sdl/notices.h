// Words over what the window shows, never in a page: a notice for a moment after a sound key
// ("SOUND OFF", "VOLUME 60%"), and "REPLAY" in a corner while a replay plays.
#pragma once

struct SDL_Surface;

// Shown for about 1.5 s from now, in place of any notice before it.
void showNotice(const char* text);
// True once when a notice has run out: what is shown must be drawn again without it.
bool noticeRanOut();
// Onto what is shown: the page's pixel (0, 0) lands at (left, top), scale pixels a page pixel.
void drawNotices(SDL_Surface* surface, int left, int top, int scale);
// Tests: the text of the notice shown now, "" when none.
const char* noticeShown();
void resetNotices();
