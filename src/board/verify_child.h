// The verification child: the board's own executable started with --verify-child. It takes its
// limits, reads the recording from standard input, replays it with the game's code and writes
// the report on standard output, and nothing anywhere else.
#pragma once

namespace board {

int verifyChildMain(int argc, char** argv);

} // namespace board
