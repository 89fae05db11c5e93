// The notes on stderr about asset files that were refused, once a file a session.
#include "assets/asset_files.h"

#include "platform/settings.h"

#include <cstdio>
#include <vector>

namespace {

std::vector<std::string> notedPaths;

} // namespace

void noteAssetProblem(const std::string& path, const std::string& why) {
  for (const std::string& noted : notedPaths)
    if (noted == path) return;
  notedPaths.push_back(path);
  std::string shown = settings.dataFolder.empty() ? path : settings.dataFolder + "/" + path;
  // The bytes of a name as they are, but never a control byte to the terminal.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  std::fprintf(stderr, "Fairway Havoc: %s: %s\n", shown.c_str(), why.c_str());
}

void resetAssetNotes() {
  std::vector<std::string>().swap(notedPaths);
}
