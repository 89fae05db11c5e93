// Files from outside the program: native paths, folder changes that always come back, and whole
// files read without blocking on devices or pipes.
#include "core/outside_files.h"

#include "core/path_case.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class SizeRule { Prefix, Whole };

bool readFile(const char* path, size_t limit, SizeRule rule, unsigned char*& bytes, size_t& size,
              std::string& why) {
  bytes = nullptr;
  size = 0;
  why.clear();
  // Non-blocking, so that a pipe or device given as an asset cannot stall the start.
  int fd = open(pathIgnoringCase(nativePath(path)).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A file that is not there is no fault: it ends a numbered sequence, or leaves an effect
    // or an interface picture out, as the game allows.
    if (errno != ENOENT && errno != ENOTDIR)
      why = std::string("cannot be opened: ") + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    why = "not a regular file";
    close(fd);
    return false;
  }
  size_t length = static_cast<size_t>(info.st_size);
  if (rule == SizeRule::Whole && length > limit) {
    why = "file of " + std::to_string(length) + " bytes; at most " + std::to_string(limit) +
          " are read";
    close(fd);
    return false;
  }
  size_t wanted = length < limit ? length : limit;
  bytes = static_cast<unsigned char*>(std::malloc(wanted > 0 ? wanted : 1));
  if (!bytes) {
    why = "no memory for its " + std::to_string(wanted) + " bytes";
    close(fd);
    return false;
  }
  while (size < wanted) {
    ssize_t got = read(fd, bytes + size, wanted - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<size_t>(got);
  }
  close(fd);
  return true;
}

} // namespace

std::string nativePath(const char* path) {
  std::string native = path;
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

bool enterDirectory(const char* path, SavedDirectory& saved) {
  // A handle rather than a path name: it comes back even when the folder was renamed or its
  // name is longer than any buffer.
  saved.handle = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (saved.handle < 0) return false;
  // A pack made on Windows may name its folders in any case.
  if (chdir(pathIgnoringCase(nativePath(path)).c_str()) != 0) {
    close(saved.handle);
    saved.handle = -1;
    return false;
  }
  return true;
}

void returnToDirectory(SavedDirectory& saved) {
  if (saved.handle < 0) return;
  if (fchdir(saved.handle) != 0) {
    // Nothing sensible is left to do; the handle is still given back.
  }
  close(saved.handle);
  saved.handle = -1;
}

bool readFilePrefix(const char* path, size_t limit, unsigned char*& bytes, size_t& size,
                    std::string& why) {
  return readFile(path, limit, SizeRule::Prefix, bytes, size, why);
}

bool readWholeFile(const char* path, size_t cap, unsigned char*& bytes, size_t& size,
                   std::string& why) {
  return readFile(path, cap, SizeRule::Whole, bytes, size, why);
}
