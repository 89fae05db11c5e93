// Opening the game's text files: plain files only.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The file for reading in binary mode, or null when it cannot be opened or is not a plain file.
// A pipe or a device in the place of a list or a table would stall or never end.
FILE* openPlainFile(const char* path);

// The first limit bytes of a plain file into bytes; false when it cannot be opened.
bool readPlainFile(const char* path, size_t limit, std::string& bytes);
