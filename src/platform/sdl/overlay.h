// What the window shows over a paused game, drawn apart from the pages.
#pragma once

#include <cstdint>

// out: the 640x480 page darkened, with the word in the middle in our font, four times its size.
void drawDimmedWithWord(uint32_t* out, const uint32_t* page, const char* word);
