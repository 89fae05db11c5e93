// Recordings for the board's tests that no honest game makes, and one that is only long.
//   recording_tool make normal|fast|backwards OUT DATA [SEED]  a short session on a clock of its
//       own: fast: every sleep moves the clock a quarter of its length; backwards: the clock steps
//       back half a second once. The game plays along, so only the clock gives them away. Each
//       seed plays a course of its own, for as many distinct sessions as a test needs.
//   recording_tool diverge IN OUT      one recorded key test answered as a key press instead
//   recording_tool hold IN OUT TIMES   the longest held key held TIMES answers longer, the clock
//                                      after it moved on by the sleeps that takes
// The files are read and written by the game's own reader and writer, checksums and all.
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/recording/recording.h"
#include "shell/program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

enum class ClockKind { Normal, Fast, Backwards };

struct Tool {
  ClockKind kind = ClockKind::Normal;
  double clock = 0;
  bool steppedBack = false;
  bool named = false;
  int64_t seed = 0; // moves the wall clock, which seeds the course
};

Tool t;

constexpr double EscapeAt = 3.0;
constexpr double BackAt = 1.5;

} // namespace

bool backendOpenWindow() {
  return true;
}
void backendCloseWindow() {}
void backendPresent(const uint32_t*) {}
bool backendKeyDown(int scanCode) {
  return scanCode == ScanEscape && t.clock >= EscapeAt;
}
bool backendKeyPressed() {
  return true;
}
void backendSleepMs(int ms) {
  t.clock += ms / 1000.0 * (t.kind == ClockKind::Fast ? 0.25 : 1.0);
}
double backendClockSeconds() {
  if (t.kind == ClockKind::Backwards && !t.steppedBack && t.clock >= BackAt) {
    t.clock -= 0.5;
    t.steppedBack = true;
  }
  return t.clock;
}
int64_t backendWallSeconds() {
  return 1700000000 + t.seed;
}
void backendConsoleBegin() {}
void backendConsoleEnd() {}
bool backendConsoleUtf8() {
  return true;
}
void backendConsoleShow(const char32_t*, int, int) {}
bool backendConsoleInWindow() {
  return false;
}
void backendConsoleFooter(const uint32_t*) {}
int backendConsoleReadLine(char* line, int capacity) {
  if (t.named || capacity < 6) return -1;
  t.named = true;
  std::memcpy(line, "Tester", 6);
  return 6;
}
int backendConsolePollKey(char key[2]) {
  key[0] = 'n';
  return 1;
}
void backendConsoleDiscardTypeAhead() {}

namespace {

std::string readWhole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool same(const Answer& a, const Answer& b) {
  return a.call == b.call && a.arg == b.arg && a.value == b.value && a.size == b.size &&
         (a.size == 0 || std::memcmp(a.bytes, b.bytes, a.size) == 0);
}

int rewrite(const char* mode, const char* in, const char* out, uint64_t times) {
  std::string bytes = readWhole(in);
  std::string why;
  if (!openRecording(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), why)) {
    std::fprintf(stderr, "recording_tool: %s: %s\n", in, why.c_str());
    return 1;
  }
  RecordingHeader header = recordingHeader();
  // The reader's bytes go with it when the writer starts: each answer keeps its own.
  std::vector<Answer> answers;
  std::vector<std::string> kept;
  for (Answer a; nextAnswer(a) && a.call != Call::End;) {
    answers.push_back(a);
    kept.emplace_back(reinterpret_cast<const char*>(a.bytes), a.bytes ? a.size : 0);
  }
  for (size_t i = 0; i < answers.size(); ++i)
    answers[i].bytes = reinterpret_cast<const unsigned char*>(kept[i].data());
  // The longest run of one held key, and the middle key test of the session.
  size_t runStart = 0, runLength = 0;
  for (size_t i = 0, start = 0; i < answers.size(); ++i) {
    if (i > 0 && !same(answers[i], answers[i - 1])) start = i;
    bool held = answers[i].call == Call::KeyDown && answers[i].value == 1;
    if (held && i - start + 1 > runLength) {
      runStart = start;
      runLength = i - start + 1;
    }
  }
  size_t keyTests = 0, changed = answers.size();
  for (const Answer& a : answers)
    keyTests += a.call == Call::KeyDown;
  for (size_t i = 0, seen = 0; i < answers.size(); ++i)
    if (answers[i].call == Call::KeyDown && seen++ == keyTests / 2) changed = i;
  const bool hold = std::strcmp(mode, "hold") == 0;
  if (!beginWriting(out, why)) {
    std::fprintf(stderr, "recording_tool: %s: %s\n", out, why.c_str());
    return 1;
  }
  writeHeader(header);
  int64_t shift = 0;
  for (size_t i = 0; i < answers.size(); ++i) {
    Answer a = answers[i];
    if (!hold && i == changed) a.call = Call::KeyPressed;
    if (a.call == Call::Clock) a.value += shift;
    if (hold && runLength > 0 && i == runStart + runLength - 1) {
      writeAnswerTimes(a, times);
      shift += static_cast<int64_t>(times) * 5000; // a 5 ms sleep a test of the key
    }
    writeAnswer(a);
    flushIfDue(static_cast<double>(i) / 1000);
  }
  return finishWriting() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && (argc == 5 || argc == 6)) {
    if (argc == 6) t.seed = std::strtoll(argv[5], nullptr, 10);
    std::string kind = argv[2];
    t.kind = kind == "fast"        ? ClockKind::Fast
             : kind == "backwards" ? ClockKind::Backwards
                                   : ClockKind::Normal;
    std::vector<std::string> args = {"fairway", "--record", argv[3], "--data", argv[4]};
    std::vector<char*> play;
    for (std::string& a : args)
      play.push_back(a.data());
    play.push_back(nullptr);
    return programMain(static_cast<int>(args.size()), play.data());
  }
  if (mode == "diverge" && argc == 4) return rewrite("diverge", argv[2], argv[3], 0);
  if (mode == "hold" && argc == 5)
    return rewrite("hold", argv[2], argv[3], std::strtoull(argv[4], nullptr, 10));
  std::fputs("usage: recording_tool make normal|fast|backwards OUT DATA [SEED]\n"
             "       recording_tool diverge IN OUT\n"
             "       recording_tool hold IN OUT TIMES\n",
             stderr);
  return 2;
}
