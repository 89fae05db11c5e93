// The console of the high-score screen on a plain terminal-less standard input and output.
#include "platform/backend.h"
#include "platform/console.h"

#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {
bool active = false;
}

void backendConsoleBegin() { active = true; }
void backendConsoleEnd() {
  if (active) std::fflush(stdout);
  active = false;
}

void backendConsoleShow(const char* grid, int, int) {
  int last = ConsoleRows;
  auto blank = [&](int r) {
    for (int c = 0; c < ConsoleColumns; ++c)
      if (grid[(r - 1) * ConsoleColumns + c] != ' ') return false;
    return true;
  };
  while (last > 0 && blank(last)) --last;
  for (int r = 1; r <= last; ++r) {
    int length = ConsoleColumns;
    while (length > 0 && grid[(r - 1) * ConsoleColumns + length - 1] == ' ') --length;
    std::fwrite(grid + (r - 1) * ConsoleColumns, 1, static_cast<size_t>(length), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
}

int backendConsoleReadLine(char* line, int capacity) {
  int length = 0;
  int c;
  bool any = false;
  while ((c = std::fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (c == '\r') continue;
    if (length < capacity) line[length++] = static_cast<char>(c);
  }
  return any ? length : -1;
}

int backendConsolePollKey(char key[2]) {
  pollfd p{0, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return 0;
  unsigned char byte;
  ssize_t n = read(0, &byte, 1);
  if (n <= 0) return -1;
  key[0] = static_cast<char>(byte);
  return 1;
}
