// Finding an asset file whose name differs only in letter case, as in a pack made on Windows.
#include "core/path_case.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace {

// Only a name that is not there is looked for otherwise; a folder we may not read stays so.
bool missing(const std::string& path) {
  return access(path.c_str(), F_OK) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first name in byte order in folder that equals part but for case; empty when none does.
std::string matchInFolder(const std::string& folder, const std::string& part) {
  std::string match;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return match;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (sameIgnoringCase(name, part) && (match.empty() || std::strcmp(name, match.c_str()) < 0))
      match = name;
  }
  closedir(dir);
  return match;
}

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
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
    std::string exact = joined(found, part);
    if (part == "." || part == ".." || !missing(exact)) {
      found = exact;
      continue;
    }
    std::string match = matchInFolder(found, part);
    if (match.empty()) return path;
    found = joined(found, match);
  }
  return found;
}
