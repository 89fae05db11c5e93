// platform/recording/: the recorder every backend answer passes, and the recording it keeps.
// The recording file: every answer the platform gave the game, in the order it was asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Format 2 adds the rules version to the header; a format 1 recording is of rules version 1.
constexpr uint32_t RecordingFormat = 2;
constexpr uint32_t OldestRecordingFormat = 1;

// What the game asked for. The numbers are part of the file format.
enum class Call : uint8_t {
  Clock = 1,
  WallClock = 2,
  KeyDown = 3,
  KeyPressed = 4,
  OpenWindow = 5,
  ReadLine = 6,
  PollKey = 7,
  Table = 8,
  Audio = 9,
  End = 10, // the session ended here
};

struct Answer {
  Call call = Call::End;
  int32_t arg = 0; // KeyDown: the scan code asked about
  // Clock: microseconds; WallClock: seconds; KeyDown, KeyPressed, OpenWindow, Table: 0 or 1;
  // ReadLine, PollKey: the length, -1 when the input had ended; Audio: how the device started.
  int64_t value = 0;
  const unsigned char* bytes = nullptr; // ReadLine, PollKey, Table
  size_t size = 0;
};

// A picture or list the game read from its pack, by the name it used.
struct PackFile {
  std::string name;
  uint64_t hash;
};

struct RecordingHeader {
  std::string gameVersion;
  std::vector<PackFile> pack;
  uint32_t rulesVersion = 1;
};

// What the call is, in words, for messages: "the clock", "key 0x48", …
std::string describeCall(Call call, int32_t arg);
uint64_t hashBytes(const unsigned char* bytes, size_t size);

// Writing. Nothing but the opening bytes reaches the file until the header is given; after it,
// answers go out in blocks, each flushed whole, so that a file cut short keeps what came before.
bool beginWriting(const char* path, std::string& why);
void writeHeader(const RecordingHeader& header);
void writeAnswer(const Answer& answer);
// The same answer that many times in a row, as cheaply as one when it can be counted.
void writeAnswerTimes(const Answer& answer, uint64_t times);
// Flushes the block when it holds a second of answers (now: seconds on any clock) or is large.
void flushIfDue(double now);
// Writes the end mark and closes the file; false when anything could not be written.
bool finishWriting();
bool writingFailed();
// Why the first write that failed did.
const std::string& writingFailure();
// Whether the bytes begin as a recording of this game does (its first bytes, any version).
bool startsAsRecording(const unsigned char* bytes, size_t size);

// Reading a whole file from memory. False, with the reason, for a file that is no recording, of
// another format version, damaged or too large; a file cut short is read up to where it ends.
bool openRecording(const unsigned char* data, size_t size, std::string& why);
const RecordingHeader& recordingHeader();
// The next answer; false when the file holds no more (a session's last answer is End).
bool nextAnswer(Answer& answer);
// False when the file was cut short: no end mark.
bool recordingIsWhole();

void resetRecording();
