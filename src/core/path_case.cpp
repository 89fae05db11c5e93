// Finding an asset file whose name differs only in letter case, as in a pack made on Windows.
#include "core/path_case.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace {

// Only a name that is not there is looked for otherwise; a folder we may not read stays so.
bool missing(const std::string& path) {
  return access(path.c_str(), F_OK) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(const char* name) {
  std::string text = name;
  for (char& c : text)
    c = lowerAscii(c);
  return text;
}

// A folder's names by their folded form, each the first in byte order of those that fold the
// same. A folder is listed once and then asked as often as need be: read again for every name,
// 2,000 names in a folder of 100,000 files took minutes.
using Listing = std::unordered_map<std::string, std::string>;
// By device and inode, so that the same folder reached from anywhere is one listing.
std::map<std::pair<dev_t, ino_t>, Listing> listings;

// afresh: the folder changed since it was listed.
const Listing* listingOf(const std::string& folder, bool afresh) {
  const char* path = folder.empty() ? "." : folder.c_str();
  struct stat info {};
  if (stat(path, &info) != 0) return nullptr;
  const auto key = std::make_pair(info.st_dev, info.st_ino);
  if (auto known = listings.find(key); known != listings.end()) {
    if (!afresh) return &known->second;
    listings.erase(known);
  }
  DIR* dir = opendir(path);
  if (!dir) return nullptr;
  Listing listing;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    auto [match, isNew] = listing.try_emplace(folded(name), name);
    if (!isNew && std::strcmp(name, match->second.c_str()) < 0) match->second = name;
  }
  closedir(dir);
  return &listings.emplace(key, std::move(listing)).first->second;
}

std::string matchInListing(const std::string& folder, const std::string& part, bool afresh) {
  const Listing* listing = listingOf(folder, afresh);
  if (!listing) return "";
  auto match = listing->find(folded(part.c_str()));
  return match == listing->end() ? "" : match->second;
}

void append(std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  folder += name;
}

// The first name in byte order in folder that equals part but for case; empty when none does.
// A name the listing gives that has gone since has the folder listed again.
std::string matchInFolder(const std::string& folder, const std::string& part) {
  std::string match = matchInListing(folder, part, false);
  if (match.empty()) return match;
  std::string path = folder;
  append(path, match);
  return missing(path) ? matchInListing(folder, part, true) : match;
}

} // namespace

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

void forgetFolderListings() {
  listings.clear();
}

std::string pathIgnoringCase(const std::string& path) {
  if (path.empty() || !missing(path)) return path;
  std::string found = path[0] == '/' ? "/" : "";
  size_t start = found.size();
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    const size_t folderEnd = found.size();
    append(found, part);
    if (part == "." || part == ".." || !missing(found)) continue;
    found.resize(folderEnd);
    std::string match = matchInFolder(found, part);
    if (match.empty()) return path;
    append(found, match);
  }
  return found;
}
