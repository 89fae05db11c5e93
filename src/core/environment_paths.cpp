// Paths from the environment: one too long for the system counts as unset, so that nothing
// spends time or memory on a name no call could open.
#include "core/environment_paths.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<std::string> told;

} // namespace

bool pathTooLong(const std::string& path) {
  return path.size() >= PATH_MAX;
}

const char* environmentPath(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return nullptr;
  size_t length = std::strlen(value);
  if (length < PATH_MAX) return value;
  bool already = false;
  for (const std::string& t : told)
    already = already || t == name;
  if (!already) {
    told.push_back(name);
    std::fprintf(stderr,
                 "fairway: %s is longer than the system allows (%zu bytes); taken as unset\n", name,
                 length);
  }
  return nullptr;
}
