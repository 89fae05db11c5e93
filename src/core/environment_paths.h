// Paths from the environment and the command line that no system call could take.
#pragma once

#include <string>

// Longer than the system's path limit: every call given it would fail.
bool pathTooLong(const std::string& path);
// The environment's value for name, or null when it is unset, empty or longer than the system
// allows; the last counts as unset, with one line on stderr the first time.
const char* environmentPath(const char* name);
