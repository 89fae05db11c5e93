// Notes on the asset files that were refused or read only in part.
#pragma once

#include "core/outside_files.h"

#include <string>

// One line on stderr for an asset file that was refused or read only in part, the first time
// that file is named this session: a pack with faults is not reported at every run. The path
// is relative to the data folder.
void noteAssetProblem(const std::string& path, const std::string& why);
// Program start: nothing noted yet.
void resetAssetNotes();
