// The recorder: every answer of the backend passes here, on its way to the game or from the
// recording instead.
#include "platform/recorder.h"

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/page_hash.h"
#include "platform/recording.h"
#include "platform/settings.h"
#include "shell/plain_files.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#ifndef FAIRWAY_VERSION
#define FAIRWAY_VERSION "0"
#endif

namespace recorder {
namespace {

enum class Mode { Off, Record, Replay };
// Why a replay stopped answering from its file: Failed ends the program with status 1.
enum class Stop { None, Viewer, Failed };

// A recording is read whole into memory; this is many hours of play.
constexpr size_t MaxRecordingBytes = size_t{256} << 20;
// A windowed replay that falls this far behind its recording starts its pace again from where
// it is, rather than rushing to catch up.
constexpr double MaxLagSeconds = 0.25;
constexpr int PaceSleepLimitMs = 20;
// Answers of a replay that has stopped: the clock moves on so that nothing waits for it.
constexpr int64_t StoppedClockStepMicros = 1000;

struct State {
  Mode mode = Mode::Off;
  bool fast = false;
  Stop stop = Stop::None;
  std::string stopMessage;
  uint64_t calls = 0;
  int64_t lastMicros = 0;
  int64_t firstMicros = -1;
  int64_t lastWall = 0;
  uint64_t pageHash = PageHashStart;
  uint64_t pages = 0;
  bool anchored = false;
  double paceOffset = 0;
  bool packOpen = true;
  std::vector<PackFile> pack;
  std::string warnings;
};

State s;

bool windowedReplay() {
  return s.mode == Mode::Replay && !s.fast;
}

void stopReplay(Stop why, const std::string& message) {
  if (s.stop != Stop::None) return;
  s.stop = why;
  s.stopMessage = message;
}

void record(const Answer& answer) {
  writeAnswer(answer);
  flushIfDue(backendClockSeconds());
}

void recordBytes(Call call, int64_t value, const void* bytes, size_t size) {
  Answer a;
  a.call = call;
  a.value = value;
  a.bytes = static_cast<const unsigned char*>(bytes);
  a.size = size;
  record(a);
}

// The next recorded answer, if it answers what the game asks now.
bool expect(Call call, int32_t arg, Answer& answer) {
  if (s.stop != Stop::None) return false;
  ++s.calls;
  if (!nextAnswer(answer)) {
    stopReplay(Stop::Failed, "recording ends at call " + std::to_string(s.calls));
    return false;
  }
  if (answer.call != call || (call == Call::KeyDown && answer.arg != arg)) {
    stopReplay(Stop::Failed, "replay diverged at call " + std::to_string(s.calls) + " (wanted " +
                                 describeCall(call, arg) + ", recorded " +
                                 describeCall(answer.call, answer.arg) + ")");
    return false;
  }
  return true;
}

void checkViewer() {
  // The viewer's keys are not the game's: only Escape (or closing the window) counts, to stop.
  if (windowedReplay() && s.stop == Stop::None && backendKeyDown(ScanEscape))
    stopReplay(Stop::Viewer, "");
}

// A windowed replay keeps the recording's pace: each clock reading waits until as much real
// time has passed since the first as the recording says.
void paceTo(int64_t micros) {
  const double target = static_cast<double>(micros) / 1e6;
  if (!s.anchored) {
    s.paceOffset = backendClockSeconds() - target;
    s.anchored = true;
  }
  for (;;) {
    checkViewer();
    if (s.stop != Stop::None) return;
    double ahead = target + s.paceOffset - backendClockSeconds();
    if (ahead <= 0) {
      if (-ahead > MaxLagSeconds) s.paceOffset = backendClockSeconds() - target;
      return;
    }
    int ms = static_cast<int>(std::ceil(ahead * 1000));
    backendSleepMs(ms < PaceSleepLimitMs ? ms : PaceSleepLimitMs);
  }
}

std::string packDifference() {
  const std::vector<PackFile>& recorded = recordingHeader().pack;
  std::vector<std::string> differing;
  for (const PackFile& mine : s.pack) {
    bool same = false;
    for (const PackFile& theirs : recorded)
      same = same || (theirs.name == mine.name && theirs.hash == mine.hash);
    if (!same) differing.push_back(mine.name);
  }
  for (const PackFile& theirs : recorded) {
    bool read = false;
    for (const PackFile& mine : s.pack)
      read = read || theirs.name == mine.name;
    if (!read) differing.push_back(theirs.name);
  }
  if (differing.empty()) return "";
  std::string list = differing[0];
  if (differing.size() > 1) list += ", " + differing[1];
  if (differing.size() > 2) list += " and " + std::to_string(differing.size() - 2) + " more";
  return "the art differs from the recording's (" + list + ")";
}

bool readRecordingFile(const char* path, std::string& bytes, std::string& why) {
  if (!readPlainFile(path, MaxRecordingBytes + 1, bytes)) {
    why = std::string("it cannot be opened as a file: ") + std::strerror(errno);
    return false;
  }
  if (bytes.size() > MaxRecordingBytes) {
    why = "it is larger than any recording this game makes";
    return false;
  }
  return true;
}

} // namespace

bool begin() {
  reset();
  std::string why;
  if (!settings.recordFile.empty()) {
    if (!beginWriting(settings.recordFile.c_str(), why)) {
      std::fprintf(stderr, "fairway: cannot write the recording %s: %s\n",
                   settings.recordFile.c_str(), why.c_str());
      return false;
    }
    s.mode = Mode::Record;
    return true;
  }
  if (settings.replayFile.empty()) return true;
  const char* path = settings.replayFile.c_str();
  std::string bytes;
  if (!readRecordingFile(path, bytes, why) ||
      !openRecording(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), why)) {
    std::fprintf(stderr, "fairway: cannot replay %s: %s\n", path, why.c_str());
    return false;
  }
  s.mode = Mode::Replay;
  s.fast = settings.replayFast;
  if (recordingHeader().gameVersion != FAIRWAY_VERSION)
    s.warnings += "recorded by version " + recordingHeader().gameVersion +
                  " of the game, this is " + FAIRWAY_VERSION + "\n";
  return true;
}

int finish() {
  if (s.mode == Mode::Record) {
    if (finishWriting()) return 0;
    std::fprintf(stderr, "fairway: the recording %s could not be written whole\n",
                 settings.recordFile.c_str());
    return 1;
  }
  if (s.mode != Mode::Replay) return 0;
  // The recording must end where the game did.
  Answer last;
  expect(Call::End, 0, last);
  // Told now rather than when noticed, so that no console on the terminal is in the way.
  if (!s.warnings.empty()) {
    size_t at = 0;
    for (size_t end; (end = s.warnings.find('\n', at)) != std::string::npos; at = end + 1)
      std::fprintf(stderr, "fairway: warning: %s\n", s.warnings.substr(at, end - at).c_str());
  }
  if (s.stop == Stop::Failed) {
    std::fprintf(stderr, "%s\n", s.stopMessage.c_str());
    return 1;
  }
  if (s.fast && s.stop == Stop::None) {
    double seconds = s.firstMicros < 0 ? 0 : (s.lastMicros - s.firstMicros) / 1e6;
    std::printf("pages %llu, hash %016llx\n", static_cast<unsigned long long>(s.pages),
                static_cast<unsigned long long>(s.pageHash));
    std::printf("clock %.3f s\n", seconds);
  }
  std::fflush(stdout);
  return 0;
}

void reset() {
  resetRecording();
  s = State{};
}

bool replaying() {
  return s.mode == Mode::Replay;
}

bool replayStopped() {
  return s.stop != Stop::None;
}

double clockSeconds() {
  Answer a;
  switch (s.mode) {
  case Mode::Off:
    return backendClockSeconds();
  case Mode::Record:
    a.call = Call::Clock;
    // Whole microseconds, which the real backend gives already; a scripted clock is rounded.
    a.value = std::llround(backendClockSeconds() * 1e6);
    record(a);
    return static_cast<double>(a.value) / 1e6;
  case Mode::Replay:
    if (!expect(Call::Clock, 0, a)) {
      s.lastMicros += StoppedClockStepMicros;
      return static_cast<double>(s.lastMicros) / 1e6;
    }
    if (s.firstMicros < 0) s.firstMicros = a.value;
    s.lastMicros = a.value;
    if (windowedReplay()) paceTo(a.value);
    return static_cast<double>(a.value) / 1e6;
  }
  return 0;
}

int64_t wallSeconds() {
  Answer a;
  a.call = Call::WallClock;
  switch (s.mode) {
  case Mode::Off:
    return backendWallSeconds();
  case Mode::Record:
    a.value = backendWallSeconds();
    record(a);
    return a.value;
  case Mode::Replay:
    if (expect(Call::WallClock, 0, a)) s.lastWall = a.value;
    return s.lastWall;
  }
  return 0;
}

bool keyDown(int scanCode) {
  Answer a;
  a.call = Call::KeyDown;
  a.arg = scanCode;
  switch (s.mode) {
  case Mode::Off:
    return backendKeyDown(scanCode);
  case Mode::Record:
    a.value = backendKeyDown(scanCode);
    record(a);
    return a.value != 0;
  case Mode::Replay:
    // Once stopped, Escape is held: the run ends at the end of this pass.
    if (!expect(Call::KeyDown, scanCode, a)) return scanCode == ScanEscape;
    return a.value != 0;
  }
  return false;
}

bool keyPressed() {
  Answer a;
  a.call = Call::KeyPressed;
  switch (s.mode) {
  case Mode::Off:
    return backendKeyPressed();
  case Mode::Record:
    a.value = backendKeyPressed();
    record(a);
    return a.value != 0;
  case Mode::Replay:
    return !expect(Call::KeyPressed, 0, a) || a.value != 0;
  }
  return true;
}

void sleepMs(int ms) {
  // A fast replay never sleeps; a windowed one sleeps as the game asks, which keeps the pace
  // where the clock is not read (the high-score screen, a wait for a key).
  if (s.mode == Mode::Replay && (s.fast || s.stop != Stop::None)) return;
  backendSleepMs(ms);
  checkViewer();
}

bool openWindow() {
  Answer a;
  a.call = Call::OpenWindow;
  switch (s.mode) {
  case Mode::Off:
    return backendOpenWindow();
  case Mode::Record:
    a.value = backendOpenWindow();
    record(a);
    return a.value != 0;
  case Mode::Replay:
    if (windowedReplay() && s.stop == Stop::None && !backendOpenWindow())
      stopReplay(Stop::Failed, "fairway: no window to replay in (--fast needs none)");
    return !expect(Call::OpenWindow, 0, a) || a.value != 0;
  }
  return false;
}

void closeWindow() {
  if (s.mode != Mode::Replay || !s.fast) backendCloseWindow();
}

void present(const uint32_t* pixels) {
  if (s.mode != Mode::Replay) {
    backendPresent(pixels);
    return;
  }
  if (s.stop != Stop::None) return;
  s.pageHash = addPageToHash(s.pageHash, pixels);
  ++s.pages;
  if (s.fast) return;
  backendPresent(pixels);
  checkViewer();
}

void consoleBegin() {
  if (s.mode != Mode::Replay || !s.fast) backendConsoleBegin();
}

void consoleEnd() {
  if (s.mode != Mode::Replay || !s.fast) backendConsoleEnd();
}

void consoleShow(const char32_t* cells, int row, int column) {
  if (s.mode != Mode::Replay || !s.fast) backendConsoleShow(cells, row, column);
}

bool consoleUtf8() {
  return backendConsoleUtf8();
}

int consoleReadLine(char* line, int capacity) {
  Answer a;
  switch (s.mode) {
  case Mode::Off:
    return backendConsoleReadLine(line, capacity);
  case Mode::Record: {
    int length = backendConsoleReadLine(line, capacity);
    recordBytes(Call::ReadLine, length, line, length > 0 ? static_cast<size_t>(length) : 0);
    return length;
  }
  case Mode::Replay:
    if (!expect(Call::ReadLine, 0, a) || a.value < 0) return -1;
    size_t length = a.size < static_cast<size_t>(capacity > 0 ? capacity : 0)
                        ? a.size
                        : static_cast<size_t>(capacity > 0 ? capacity : 0);
    if (length > 0) std::memcpy(line, a.bytes, length);
    return static_cast<int>(length);
  }
  return -1;
}

int consolePollKey(char key[2]) {
  Answer a;
  switch (s.mode) {
  case Mode::Off:
    return backendConsolePollKey(key);
  case Mode::Record: {
    int count = backendConsolePollKey(key);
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

bool tableBytes(const char* path, size_t limit, std::string& bytes) {
  Answer a;
  switch (s.mode) {
  case Mode::Off:
    return readPlainFile(path, limit, bytes);
  case Mode::Record: {
    bool found = readPlainFile(path, limit, bytes);
    recordBytes(Call::Table, found, bytes.data(), found ? bytes.size() : 0);
    return found;
  }
  case Mode::Replay:
    bytes.clear();
    if (!expect(Call::Table, 0, a) || a.value == 0) return false;
    bytes.assign(reinterpret_cast<const char*>(a.bytes), a.size < limit ? a.size : limit);
    return true;
  }
  return false;
}

AudioOutcome audioOutcome(AudioOutcome outcome) {
  Answer a;
  a.call = Call::Audio;
  switch (s.mode) {
  case Mode::Off:
    return outcome;
  case Mode::Record:
    a.value = outcome;
    record(a);
    return outcome;
  case Mode::Replay:
    if (!expect(Call::Audio, 0, a)) return AudioStarted;
    // What no game of this version records is taken as the plainest failure.
    return a.value <= AudioOpenFailed ? static_cast<AudioOutcome>(a.value) : AudioOpenFailed;
  }
  return outcome;
}

bool notingPack() {
  return s.mode != Mode::Off && s.packOpen;
}

void notePackFile(const char* name, const unsigned char* bytes, size_t size) {
  if (!notingPack()) return;
  s.pack.push_back({name, hashBytes(bytes, size)});
}

void endPackNotes() {
  if (!notingPack()) return;
  s.packOpen = false;
  if (s.mode == Mode::Record) writeHeader({FAIRWAY_VERSION, s.pack});
  if (s.mode == Mode::Replay) {
    std::string difference = packDifference();
    if (!difference.empty()) s.warnings += difference + "\n";
  }
}

} // namespace recorder
