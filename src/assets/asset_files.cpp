// Files and the working directory for the asset loaders: native paths, folder changes that
// always come back, whole files read without blocking on devices or pipes.
#include "assets/asset_files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  if (chdir(nativePath(path).c_str()) != 0) {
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

bool readFilePrefix(const char* path, size_t limit, unsigned char*& bytes, size_t& size) {
  bytes = nullptr;
  size = 0;
  // Non-blocking, so that a pipe or device given as a picture cannot stall the start.
  int fd = open(nativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    close(fd);
    return false;
  }
  size_t wanted =
      static_cast<size_t>(info.st_size) < limit ? static_cast<size_t>(info.st_size) : limit;
  bytes = static_cast<unsigned char*>(std::malloc(wanted > 0 ? wanted : 1));
  if (!bytes) {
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
