// The high-score console as plain lines of text on standard output, read from standard input:
// for a game whose input is a pipe or a file, and for scripts.
#include "platform/console_backends.h"

#include "platform/console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

bool inputEnded = false;
// A screen is printed only when it differs from the one printed before.
char32_t printedGrid[ConsoleRows * ConsoleColumns];
bool anyPrinted = false;

void showPlain(const char32_t* cells) {
  if (anyPrinted && std::memcmp(cells, printedGrid, sizeof printedGrid) == 0) return;
  std::memcpy(printedGrid, cells, sizeof printedGrid);
  anyPrinted = true;
  std::string lines[ConsoleRows];
  int last = 0;
  for (int r = 0; r < ConsoleRows; ++r) {
    lines[r] = cellsAsUtf8(cells + r * ConsoleColumns, ConsoleColumns);
    if (!lines[r].empty()) last = r + 1;
  }
  for (int r = 0; r < last; ++r) {
    std::fwrite(lines[r].data(), 1, lines[r].size(), stdout);
    std::fputc('\n', stdout);
  }
  // Nobody can see a console that can no longer be written (a closed pipe, a full disk), so
  // nothing more can be asked of its player: that is the end of input.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) inputEnded = true;
}

// One byte of standard input, waiting for it: 1, or 0 at its end (or on an error).
int readInputByte(unsigned char* byte) {
  for (;;) {
    ssize_t n = read(STDIN_FILENO, byte, 1);
    if (n == 1) return 1;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{STDIN_FILENO, POLLIN, 0};
      poll(&wait, 1, -1);
      continue;
    }
    return 0;
  }
}

// Unbuffered, byte by byte, so that nothing typed ahead for a later prompt is swallowed.
int readLinePlain(char* line, int capacity) {
  if (inputEnded) return -1;
  int length = 0;
  bool any = false;
  unsigned char byte = 0;
  for (;;) {
    if (readInputByte(&byte) == 0) {
      inputEnded = true;
      break;
    }
    any = true;
    if (byte == '\n') break;
    if (length < capacity) line[length++] = static_cast<char>(byte);
  }
  if (length > 0 && line[length - 1] == '\r') --length;
  return any ? length : -1;
}

int pollKeyPlain(char key[2]) {
  if (inputEnded) return -1;
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  int n = poll(&ready, 1, 0);
  if (n < 0) return errno == EINTR ? 0 : (inputEnded = true, -1);
  if (n == 0) return 0;
  if (ready.revents & POLLNVAL) {
    inputEnded = true;
    return -1;
  }
  unsigned char byte = 0;
  ssize_t got = read(STDIN_FILENO, &byte, 1);
  if (got == 1) {
    key[0] = static_cast<char>(byte);
    return 1;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  inputEnded = true;
  return -1;
}

} // namespace

void plainConsoleBegin() {
  inputEnded = false;
  anyPrinted = false;
}

void plainConsoleEnd() {
  std::fflush(stdout);
}

void plainConsoleShow(const char32_t* cells) {
  showPlain(cells);
}

int plainConsoleReadLine(char* line, int capacity) {
  return readLinePlain(line, capacity);
}

int plainConsolePollKey(char key[2]) {
  return pollKeyPlain(key);
}
