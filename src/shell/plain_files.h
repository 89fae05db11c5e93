// Opening the game's text files: plain files only.
#pragma once

#include <cstdio>

// The file for reading in binary mode, or null when it cannot be opened or is not a plain file.
// A pipe or a device in the place of a list or a table would stall or never end.
FILE* openPlainFile(const char* path);
