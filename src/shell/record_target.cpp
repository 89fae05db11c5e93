// Where a recording may be written: one typo or tab-completion in --record must not cost the
// table or the pack, nor stall the game on a pipe.
#include "shell/record_target.h"

#include "core/path_case.h"
#include "platform/recording/recording.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether folder is the pack's art/ or sound/ or lies below one, walking up by "..", which
// follows the folders as they are whatever links the path went through.
bool insidePack(const std::string& folder) {
  struct stat pack[2];
  bool known[2] = {stat(pathIgnoringCase("art").c_str(), &pack[0]) == 0,
                   stat(pathIgnoringCase("sound").c_str(), &pack[1]) == 0};
  int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  bool inside = false;
  struct stat here;
  while (fd >= 0 && !inside && fstat(fd, &here) == 0) {
    for (int i = 0; i < 2; ++i)
      inside = inside || (known[i] && sameFile(here, pack[i]));
    int up = openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat above;
    bool atRoot = up < 0 || fstat(up, &above) != 0 || sameFile(above, here);
    close(fd);
    fd = atRoot ? -1 : up;
    if (atRoot && up >= 0) close(up);
  }
  if (fd >= 0) close(fd);
  return inside;
}

bool beginsAsRecording(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char opening[16];
  ssize_t got = read(fd, opening, sizeof opening);
  close(fd);
  return got > 0 && startsAsRecording(opening, static_cast<size_t>(got));
}

} // namespace

std::string recordTargetProblem(const std::string& path, const std::string& tablePath) {
  struct stat target;
  if (stat(path.c_str(), &target) != 0) {
    if (errno != ENOENT) return std::strerror(errno);
    struct stat link;
    if (lstat(path.c_str(), &link) == 0) return "it is a link to a file that is not there";
    if (insidePack(folderOf(path))) return "it would lie in the pack's art/ or sound/ folder";
    return "";
  }
  if (!S_ISREG(target.st_mode)) return std::string("it is ") + kindOf(target.st_mode);
  struct stat table;
  if (stat(tablePath.c_str(), &table) == 0 && sameFile(target, table))
    return "it is the high-score table";
  // The folder the file really lies in, links resolved.
  char* real = realpath(path.c_str(), nullptr);
  std::string resolved = real ? real : path;
  std::free(real);
  if (insidePack(folderOf(resolved))) return "it is a file of the pack (art/ or sound/)";
  if (!beginsAsRecording(path)) return "it exists and is not a recording of this game";
  return "";
}
