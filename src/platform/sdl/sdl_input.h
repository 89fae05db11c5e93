// Events of the game window: key state, presses, closing and typed text, pumped at every
// present, sleep and key test. Game controllers feed the same key state: the d-pad and the left
// stick are the arrows, the shoulder buttons Page Up, Back is Escape and Start pauses; they are
// read from the first pump of a window on and may come and go while it is open.
#pragma once

// Lets go of the controllers: before the window closes.
void sdlInputStopPads();
// At every window opening: nothing pressed, nothing typed, no close asked for.
void sdlInputReset();
void sdlInputPump();
// Waits up to ms for an event, then pumps.
void sdlInputWait(int ms);
// The player asked for a pause: P or Pause toggles it, losing the focus starts it, Escape and
// closing the window end it. Never in text mode.
bool sdlInputPauseWanted();
// Asks for a pause as losing the focus does; true when one is now wanted.
bool sdlInputAskPause();
// The window was closed; stays so until the next reset.
bool sdlInputCloseRequested();
// A key went down (or the window was closed) since the last call.
bool sdlInputTakePress();
// By PC scan code, with the keypad twins and the controllers; as of the last pump.
bool sdlInputKeyDown(int scanCode);

// Typing, for a console drawn in the window. While on, typed text arrives as UTF-8 bytes,
// Enter as '\n' and Backspace as '\b', in the order typed; a controller's A button types 'y'
// and its B button 'n', the answers the console asks for.
void sdlInputTextMode(bool on);
// Moves up to capacity typed bytes to out; returns how many.
int sdlInputTakeTyped(char* out, int capacity);
