// Where the two pages live.
#pragma once

#include "platform/screen.h"

#include <cstdint>

using PagePair = uint32_t[2][PagePixels];

// The same storage for the whole run of the program, made at the first call.
PagePair& pageMemory();
