// Opening the game's text files: plain files only.
#include "core/plain_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE* openPlainFile(const char* path) {
  // Non-blocking, so that opening a pipe with no writer returns at once.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}

bool readPlainFile(const char* path, size_t limit, std::string& bytes) {
  bytes.clear();
  FILE* in = openPlainFile(path);
  if (!in) return false;
  char chunk[4096];
  // A read error ends the bytes there, as it ends a field read from the stream.
  while (bytes.size() < limit) {
    size_t wanted = limit - bytes.size() < sizeof chunk ? limit - bytes.size() : sizeof chunk;
    size_t got = std::fread(chunk, 1, wanted, in);
    bytes.append(chunk, got);
    if (got < wanted) break;
  }
  std::fclose(in);
  return true;
}
