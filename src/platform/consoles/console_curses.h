// What the terminal console's two files share: curses mode in one, the keys read in the other.
#pragma once

// The terminal went away without a hang-up (its pane killed, the game in a session of its own):
// it then reads as nothing typed for ever, which poll tells from an end.
bool cursesTerminalEnded();
// After a resize: the grid last shown drawn again, and the echo of a line typed so far.
void cursesRedrawShown();
void cursesRedrawTyped(const char* line, int length, bool utf8);
// Once curses has started: the keys that a bracketed paste's two marks arrive as.
void cursesDefinePasteKeys();
