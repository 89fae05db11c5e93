// The one recorder every answer of the platform passes: with --record each answer is also
// written to the recording, with --replay the recording answers and the backend is asked
// nothing it would answer. Without either it passes everything through untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace recorder {

// Starts what the settings ask for; false after a message on stderr.
bool begin();
// Ends the session and gives the program's exit status: 1 when a replay went wrong (after its
// message) or a recording could not be written whole.
int finish();
void reset();

bool replaying();
// A replay that diverged, ran out or was stopped by the viewer: what it answers now only
// brings the game quickly to its end, and nothing more of it counts.
bool replayStopped();

// Replays, for their report: a run's seconds on the recorded clock, from the first reading
// after markRunStart to the last; the page presented last; and why the replay could not begin
// or went wrong, empty when it did not.
void markRunStart();
double runSeconds();
const uint32_t* lastPresentedPage();
// The line typed last (a name at the high-score prompt), as the replay answered it.
std::string lastTypedLine();
std::string replayProblem();
// The recorded clock from its first reading to its last, and how the pack read differs from
// the recording's (empty when it does not).
double sessionSeconds();
std::string packNote();

// The backend's operations (platform/backend.h), passed through.
double clockSeconds();
int64_t wallSeconds();
bool keyDown(int scanCode);
bool keyPressed();
void sleepMs(int ms);
bool openWindow();
void closeWindow();
void present(const uint32_t* pixels);
void consoleBegin();
void consoleEnd();
void consoleShow(const char32_t* cells, int row, int column);
// Not recorded: it only decides how text is laid out on the console at hand.
bool consoleUtf8();
int consoleReadLine(char* line, int capacity);
int consolePollKey(char key[2]);
// Below the recording and never in it: a replay's answers were typed when they were.
void consoleDiscardTypeAhead();

// A line for stderr: written at once, or when the console is left if one is on now.
void noteOnStderr(const std::string& line);

// The high-score file's first limit bytes; false when there is no such file.
bool tableBytes(const char* path, size_t limit, std::string& bytes);

// How the sound device started; a replay answers with what the recording says.
enum AudioOutcome { AudioStarted = 0, AudioTooOld = 1, AudioOpenFailed = 2 };
AudioOutcome audioOutcome(AudioOutcome outcome);

// The art list and pictures the first run reads, by the names the game used: a recording
// keeps their hashes in its header, a replay compares its own with them.
bool notingPack();
void notePackFile(const char* name, const unsigned char* bytes, size_t size);
void endPackNotes();

} // namespace recorder
