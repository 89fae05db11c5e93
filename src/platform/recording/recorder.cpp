// The recorder: every answer of the backend passes here, on its way to the game or from the
// recording instead. This file holds its state, its start and end, and the steps every answer
// takes; the answers themselves are in the files beside it.
#include "platform/recorder.h"

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/recording/recorder_state.h"
#include "platform/settings.h"
#include "core/plain_files.h"
#include "core/rules_version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recorder {

State rec;

namespace {

// A recording is read whole into memory; this is many hours of play.
constexpr size_t MaxRecordingBytes = size_t{256} << 20;

// Its size is known before a byte is read, so that a huge file costs nothing.
bool readRecordingFile(const char* path, std::string& bytes, std::string& why) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) {
    why = std::string("it cannot be opened: ") + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  close(fd);
  if (!S_ISREG(info.st_mode)) {
    why = "it is not a regular file";
    return false;
  }
  if (static_cast<uint64_t>(info.st_size) > MaxRecordingBytes) {
    why = "it is larger than any recording this game makes";
    return false;
  }
  if (!readPlainFile(path, MaxRecordingBytes, bytes)) {
    why = std::string("it cannot be read: ") + std::strerror(errno);
    return false;
  }
  return true;
}

} // namespace

bool windowedReplay() {
  return rec.mode == Mode::Replay && !rec.fast;
}

void stopReplay(Stop why, const std::string& message) {
  if (rec.stop != Stop::None) return;
  rec.stop = why;
  rec.stopMessage = message;
}

void record(const Answer& answer) {
  writeAnswer(answer);
  flushIfDue(backendClockSeconds());
  tellWritingFailure();
}

void tellWritingFailure() {
  if (rec.mode != Mode::Record || rec.failureTold || !writingFailed()) return;
  rec.failureTold = true;
  noteOnStderr("fairway: the recording " + settings.recordFile + " stopped: " + writingFailure() +
               "; the game goes on without it");
}

void recordBytes(Call call, int64_t value, const void* bytes, size_t size) {
  Answer a;
  a.call = call;
  a.value = value;
  a.bytes = static_cast<const unsigned char*>(bytes);
  a.size = size;
  record(a);
}

bool expect(Call call, int32_t arg, Answer& answer) {
  if (rec.stop != Stop::None) return false;
  ++rec.calls;
  if (!nextAnswer(answer)) {
    stopReplay(Stop::Failed, "recording ends at call " + std::to_string(rec.calls));
    return false;
  }
  if (answer.call != call || (call == Call::KeyDown && answer.arg != arg)) {
    stopReplay(Stop::Failed, "replay diverged at call " + std::to_string(rec.calls) + " (wanted " +
                                 describeCall(call, arg) + ", recorded " +
                                 describeCall(answer.call, answer.arg) + ")");
    return false;
  }
  return true;
}

void checkViewer() {
  if (windowedReplay() && rec.stop == Stop::None && backendKeyDown(ScanEscape))
    stopReplay(Stop::Viewer, "");
}

bool begin() {
  reset();
  std::string why;
  if (!settings.recordFile.empty()) {
    if (!beginWriting(settings.recordFile.c_str(), why)) {
      std::fprintf(stderr, "fairway: cannot write the recording %s: %s\n",
                   settings.recordFile.c_str(), why.c_str());
      return false;
    }
    rec.mode = Mode::Record;
    return true;
  }
  if (settings.replayFile.empty()) return true;
  const char* path = settings.replayFile.c_str();
  std::string bytes;
  if (!readRecordingFile(path, bytes, why) ||
      !openRecording(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), why)) {
    std::fprintf(stderr, "fairway: cannot replay %s: %s\n", path, why.c_str());
    rec.startProblem = why;
    return false;
  }
  rec.mode = Mode::Replay;
  rec.fast = settings.replayFast;
  if (recordingHeader().gameVersion != FAIRWAY_VERSION)
    rec.warnings += "recorded by version " + recordingHeader().gameVersion +
                    " of the game, this is " + FAIRWAY_VERSION + "\n";
  if (recordingHeader().rulesVersion != RulesVersion)
    rec.warnings += "recorded under the rules of version " +
                    std::to_string(recordingHeader().rulesVersion) + ", this game plays by " +
                    std::to_string(RulesVersion) + "\n";
  return true;
}

int finish() {
  if (rec.mode == Mode::Record) {
    // The session is over: whatever the program still does (a board's verdict shown in the
    // window) passes through unrecorded.
    rec.mode = Mode::Off;
    if (finishWriting()) return 0;
    if (!rec.failureTold)
      std::fprintf(stderr, "fairway: the recording %s could not be written whole: %s\n",
                   settings.recordFile.c_str(), writingFailure().c_str());
    return 1;
  }
  if (rec.mode != Mode::Replay) return 0;
  // The recording must end where the game did.
  Answer last;
  expect(Call::End, 0, last);
  // Told now rather than when noticed, so that no console on the terminal is in the way.
  if (!rec.warnings.empty()) {
    size_t at = 0;
    for (size_t end; (end = rec.warnings.find('\n', at)) != std::string::npos; at = end + 1)
      std::fprintf(stderr, "fairway: warning: %s\n", rec.warnings.substr(at, end - at).c_str());
  }
  if (rec.stop == Stop::Failed) {
    std::fprintf(stderr, "%s\n", rec.stopMessage.c_str());
    return 1;
  }
  if (rec.fast && rec.stop == Stop::None) {
    // With a report on standard output, the lines for people go to the error stream.
    FILE* out = settings.replayReport ? stderr : stdout;
    double seconds = rec.firstMicros < 0 ? 0 : (rec.lastMicros - rec.firstMicros) / 1e6;
    if (settings.replayReport)
      std::fprintf(out, "pages %llu\n", static_cast<unsigned long long>(rec.pages));
    else
      std::fprintf(out, "pages %llu, hash %016llx\n", static_cast<unsigned long long>(rec.pages),
                   static_cast<unsigned long long>(rec.pageHash));
    std::fprintf(out, "clock %.3f s\n", seconds);
  }
  std::fflush(stdout);
  return 0;
}

void reset() {
  resetRecording();
  rec = State{};
}

bool replaying() {
  return rec.mode == Mode::Replay;
}

bool replayStopped() {
  return rec.stop != Stop::None;
}

void markRunStart() {
  rec.runStartWanted = true;
}

double runSeconds() {
  return rec.runStartMicros < 0 ? 0
                                : static_cast<double>(rec.lastMicros - rec.runStartMicros) / 1e6;
}

const uint32_t* lastPresentedPage() {
  return rec.lastPage;
}

double sessionSeconds() {
  return rec.firstMicros < 0 ? 0 : static_cast<double>(rec.lastMicros - rec.firstMicros) / 1e6;
}

std::string replayProblem() {
  if (!rec.startProblem.empty()) return rec.startProblem;
  return rec.stop == Stop::Failed ? rec.stopMessage : "";
}

} // namespace recorder
