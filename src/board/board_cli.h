// The board's command line.
#pragma once

#include "board/board_options.h"

#include <string>

namespace board {

enum class CliAction { Serve, Remove, Help, Version, Wrong };

extern const char* const BoardUsage;

// Fills the options (defaults where none is given: the store's file, one worker a core, the pack
// found as the game finds it). Wrong has said what was not understood on stderr.
CliAction parseBoardOptions(int argc, char** argv, BoardOptions& options, std::string& removeId);
bool prepareStoreFolder(const std::string& store, std::string& why);
// The folder holding the game's pack: the one named, else where the game would look.
std::string findBoardPack(const std::string& chosen);

} // namespace board
