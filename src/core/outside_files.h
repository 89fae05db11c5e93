// Reading files that come from outside the program: native paths, folder changes that always
// come back, and regular files read without blocking, within a size cap.
#pragma once

#include <cstddef>
#include <string>

// The game names folders with "\"; the system wants "/". Only done where a file is opened or
// a directory entered.
std::string nativePath(const char* path);

// The working directory as it was before entering an asset folder.
struct SavedDirectory {
  int handle; // -1 when nothing is saved
};

// Remembers the working directory and changes into path. False, with nothing changed, when
// either cannot be done.
bool enterDirectory(const char* path, SavedDirectory& saved);
void returnToDirectory(SavedDirectory& saved);

// A regular file's first bytes, at most limit of them, in memory that the caller frees with
// std::free. False when the file cannot be opened, is no regular file, or no memory is left;
// why then says which, and stays empty for a file that does not exist.
bool readFilePrefix(const char* path, size_t limit, unsigned char*& bytes, size_t& size,
                    std::string& why);
// The same for a whole file, refused when it is larger than cap.
bool readWholeFile(const char* path, size_t cap, unsigned char*& bytes, size_t& size,
                   std::string& why);
