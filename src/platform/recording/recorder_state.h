// What the recorder's files share: its mode, its state and the steps every answer takes.
#pragma once

#include "platform/recording/page_hash.h"
#include "platform/recording/recording.h"

#include <cstdint>
#include <string>
#include <vector>

#ifndef FAIRWAY_VERSION
#define FAIRWAY_VERSION "0"
#endif

namespace recorder {

enum class Mode { Off, Record, Replay };
// Why a replay stopped answering from its file: Failed ends the program with status 1.
enum class Stop { None, Viewer, Failed };

// Answers of a replay that has stopped: the clock moves on so that nothing waits for it.
constexpr int64_t StoppedClockStepMicros = 1000;
// The clock readings of the last recorded second, with the sleeps asked for up to each.
constexpr int TimingMarks = 4096;

struct TimingMark {
  int64_t micros;
  int64_t slept; // microseconds of sleep the game asked for before this reading
};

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
  // Lines for stderr wait while a console may be on the terminal, which they would garble.
  bool inConsole = false;
  std::string heldNotes;
  // A recording that could not be written goes on without it; the player is told once.
  bool failureTold = false;
  // Replays: what the game slept for, and the readings of the last second, to tell a clock
  // that no real game could have read; where the run began, and the page seen last.
  int64_t slept = 0;
  TimingMark marks[TimingMarks];
  int markFirst = 0;
  int markCount = 0;
  int64_t runStartMicros = -1;
  bool runStartWanted = false;
  const uint32_t* lastPage = nullptr;
  std::string lastLine;
  std::string packNote;
  std::string startProblem;
};

extern State rec;

bool windowedReplay();
void stopReplay(Stop why, const std::string& message);
void record(const Answer& answer);
void recordBytes(Call call, int64_t value, const void* bytes, size_t size);
// The next recorded answer, if it answers what the game asks now.
bool expect(Call call, int32_t arg, Answer& answer);
// The viewer's keys are not the game's: only Escape (or closing the window) counts, to stop.
void checkViewer();
// Says once on stderr that the recording stopped, when its writing has failed.
void tellWritingFailure();
// The art list and pictures differing from the recording's, or empty.
std::string packDifference();
// Replays: a clock reading and a sleep, checked against what a real game's clock can show.
void checkClockReading(int64_t micros);
void noteSleep(int ms);

} // namespace recorder
