// Events of the game window: key state, presses, closing and typed text, pumped at every
// present, sleep and key test.
#pragma once

// At every window opening: nothing pressed, nothing typed, no close asked for.
void sdlInputReset();
void sdlInputPump();
// Waits up to ms for an event, then pumps.
void sdlInputWait(int ms);
// The player asked for a pause: P or Pause toggles it, losing the focus starts it, Escape and
// closing the window end it. Never in text mode.
bool sdlInputPauseWanted();
// The window was closed; stays so until the next reset.
bool sdlInputCloseRequested();
// A key went down (or the window was closed) since the last call.
bool sdlInputTakePress();
// By PC scan code, with the keypad twins; as of the last pump.
bool sdlInputKeyDown(int scanCode);

// Typing, for a console drawn in the window. While on, typed text arrives as UTF-8 bytes,
// Enter as '\n' and Backspace as '\b', in the order typed.
void sdlInputTextMode(bool on);
// Moves up to capacity typed bytes to out; returns how many.
int sdlInputTakeTyped(char* out, int capacity);
