// Finding an asset file whose name differs only in letter case, as in a pack made on Windows.
#pragma once

#include <string>

// The path as given when it exists. Otherwise each component that does not exist as written is
// looked up in its folder ignoring ASCII letter case, and when two names match, the first in
// byte order wins. The path as given when some component matches nothing.
std::string pathIgnoringCase(const std::string& path);
// Whether two names are the same but for ASCII letter case.
bool sameIgnoringCase(const std::string& a, const std::string& b);
