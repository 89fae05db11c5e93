// Finding an asset file whose name differs only in letter case, as in a pack made on Windows.
#pragma once

#include <string>

// The path as given when it exists. Otherwise each component that does not exist as written is
// looked up in its folder ignoring ASCII letter case, and when two names match, the first in
// byte order wins. The path as given when some component matches nothing.
std::string pathIgnoringCase(const std::string& path);
// Each folder is listed once for these look-ups; the run's end forgets the listings, so that
// a pack changed between runs is seen as it is then.
void forgetFolderListings();
// Whether two names are the same but for ASCII letter case.
bool sameIgnoringCase(const std::string& a, const std::string& b);
