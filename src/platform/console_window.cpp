// The high-score console drawn in the game window, for a game started without a terminal.
#include "platform/console_backends.h"

// Not there yet: the choice falls back to the plain console.
bool windowConsoleBegin() {
  return false;
}
void windowConsoleEnd() {}
void windowConsoleShow(const char32_t*, int, int) {}
int windowConsoleReadLine(char*, int) {
  return -1;
}
int windowConsolePollKey(char[2]) {
  return -1;
}
