// The game's side of a leaderboard: --submit sends a recording, --board records the session
// being played and sends it when the session ends.
#pragma once

#include <string>

// Takes --submit, --board, --player and --wait with their values; false when a value is wrong.
// `file` is the --submit file made absolute by the caller.
bool takeBoardOption(const std::string& option, const std::string& value);
// What the options asked for, and what does not go together; empty when all is well.
std::string boardOptionsProblem();
bool submitting();
bool playingForBoard();
// --submit: uploads, waits, prints one line a run; the program's exit status.
int submitFromOptions();
// --board: the recording goes to the cache folder, unless --record names another file. False
// with a message when no file can be made there.
bool prepareBoardRecording();
// --board, after the session and its recording are finished: sends it and prints its lines;
// the exit status (that of the session when it was not 0). A window console, left up by the
// session, shows the lines too until a key or 10 s; the screen is shut down here.
int submitPlayedSession(int sessionStatus);
