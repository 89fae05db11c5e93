// Where a recording may be written: never over the table or the pack, never into a pipe.
#pragma once

#include <string>

// Why path must not be written as a recording, or empty when it may: a new file outside the
// data folder's art/ and sound/, or an existing recording of ours. Run in the data folder,
// where tablePath is what the game reads as its table.
std::string recordTargetProblem(const std::string& path, const std::string& tablePath);
