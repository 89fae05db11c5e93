// The recorder's console: what is shown passes through, what is typed is recorded.
#include "platform/recorder.h"

#include "platform/backend.h"
#include "platform/recording/recorder_state.h"

#include <cstdio>
#include <cstring>

namespace recorder {

void consoleBegin() {
  rec.inConsole = true;
  // A fast replay leaves the terminal alone, here and in consoleEnd and consoleShow, yet inConsole
  // is still set, so its notes are held all the same.
  if (rec.mode != Mode::Replay || !rec.fast) backendConsoleBegin();
}

void consoleEnd() {
  if (rec.mode != Mode::Replay || !rec.fast) backendConsoleEnd();
  // Cleared only after the backend has been told to leave the console, so that the held notes
  // below are not written over it.
  rec.inConsole = false;
  std::fputs(rec.heldNotes.c_str(), stderr);
  rec.heldNotes.clear();
}

void consoleDiscardTypeAhead() {
  if (rec.mode != Mode::Replay) backendConsoleDiscardTypeAhead();
}

void noteOnStderr(const std::string& line) {
  if (rec.inConsole)
    rec.heldNotes += line + "\n";
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

void consoleShow(const char32_t* cells, int row, int column) {
  if (rec.mode != Mode::Replay || !rec.fast) backendConsoleShow(cells, row, column);
}

bool consoleUtf8() {
  return backendConsoleUtf8();
}

int consoleReadLine(char* line, int capacity) {
  Answer a;
  switch (rec.mode) {
  case Mode::Off:
    return backendConsoleReadLine(line, capacity);
  case Mode::Record: {
    int length = backendConsoleReadLine(line, capacity);
    // A negative length is kept as the value with no bytes, and a replay answers it with -1, the
    // same as when it has stopped.
    recordBytes(Call::ReadLine, length, line, length > 0 ? static_cast<size_t>(length) : 0);
    return length;
  }
  case Mode::Replay:
    if (!expect(Call::ReadLine, 0, a) || a.value < 0) return -1;
    // The buffer may be smaller than the recorded line: 10 recorded bytes with a capacity of 8
    // give 8, and a capacity of zero or less gives 0.
    size_t length = a.size < static_cast<size_t>(capacity > 0 ? capacity : 0)
                        ? a.size
                        : static_cast<size_t>(capacity > 0 ? capacity : 0);
    if (length > 0) std::memcpy(line, a.bytes, length);
    rec.lastLine.assign(line, length);
    return static_cast<int>(length);
  }
  return -1;
}

int consolePollKey(char key[2]) {
  Answer a;
  switch (rec.mode) {
  case Mode::Off:
    return backendConsolePollKey(key);
  case Mode::Record: {
    int count = backendConsolePollKey(key);
    // key holds two bytes, so a larger count must not reach recordBytes as the size to read from
    // it.
    if (count > 2) count = 2;
    recordBytes(Call::PollKey, count, key, count > 0 ? static_cast<size_t>(count) : 0);
    return count;
  }
  case Mode::Replay:
    if (!expect(Call::PollKey, 0, a) || a.value < 0) return -1;
    if (a.size > 0) std::memcpy(key, a.bytes, a.size);
    return static_cast<int>(a.size);
  }
  return -1;
}

std::string lastTypedLine() {
  return rec.lastLine;
}

} // namespace recorder
