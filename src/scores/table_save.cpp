// Saving the high-score table so that it always ends whole: the new text is written beside the
// old file and renamed over it, with the fatal signals held off meanwhile; the run's row is
// merged into the table as the file holds it then, under a lock on its folder when one can be
// had.
#include "scores/high_scores.h"

#include "platform/console.h"
#include "platform/fatal_signals.h"
#include "platform/screen.h"
#include "platform/settings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another game saving takes a few milliseconds, on a slow disk far longer; a program that keeps
// the lock must still not hang ours, which then merges and saves without it.
constexpr long LockWaitMs = 10000;
constexpr long LockPollMs = 10;
// A wait the player would notice is named on the console.
constexpr long SavingNoteMs = 500;
constexpr int SavingNoteRow = 12;
constexpr int MaxLinkHops = 40;
constexpr size_t TemporarySuffixLength = 7; // ".XXXXXX"

// The errno of the step that failed, for the player's message.
int failure = 0;

bool failedWith(int error) {
  failure = error != 0 ? error : EIO;
  return false;
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void sleepMilliseconds(long ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  // Fatal signals are held during a save, so nothing but a harmless one can cut this short.
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// A table that is a symbolic link is written through to the file it names, so that the link
// stays and the new file lands beside its target.
std::string resolveLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < MaxLinkHops; ++hop) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    char target[PATH_MAX];
    ssize_t length = readlink(current.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return current;
    std::string next(target, static_cast<size_t>(length));
    current = next[0] == '/' ? next : folderOf(current) + "/" + next;
  }
  return current;
}

// The folder and its missing parents, private as a data folder should be. Made from the top
// down in one pass over the path, so that a deep one costs no more than its length.
void makeFolders(const std::string& folder) {
  struct stat info;
  if (stat(folder.c_str(), &info) == 0) return;
  std::string path = folder;
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    path[at] = '\0';
    mkdir(path.c_str(), 0700);
    path[at] = '/';
  }
  mkdir(path.c_str(), 0700);
}

mode_t modeForNewTable(const std::string& path) {
  struct stat old;
  if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
  // What a plain create would have given.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool writeAllAt(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return failedWith(wrote < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(wrote);
  }
  return true;
}

void pauseForTests() {
  if (settings.testSaveDelayMs > 0) sleepMilliseconds(settings.testSaveDelayMs);
}

void syncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Where no new file may be made, the table is rewritten in place: over the old bytes, then cut
// to the new length. Only here can a failed write still damage the table.
bool rewriteInPlace(const std::string& target, const std::string& text) {
  int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return failedWith(errno);
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || failedWith(EINVAL)) &&
            writeAllAt(fd, text);
  if (ok) pauseForTests();
  ok = ok && (ftruncate(fd, static_cast<off_t>(text.size())) == 0 || failedWith(errno));
  // Only fsync tells whether the bytes reached the disk.
  ok = ok && (fsync(fd) == 0 || failedWith(errno));
  ok = (close(fd) == 0 || failedWith(errno)) && ok;
  return ok;
}

bool writeBeside(const std::string& target, const std::string& text) {
  std::string temporary = target + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno == EACCES ? rewriteInPlace(target, text) : failedWith(errno);
  // The mode only matters to other users; a file system that refuses it still keeps the table.
  (void)fchmod(fd, modeForNewTable(target));
  bool ok = writeAllAt(fd, text) && (fsync(fd) == 0 || failedWith(errno));
  ok = (close(fd) == 0 || failedWith(errno)) && ok;
  if (ok) pauseForTests();
  if (!ok || std::rename(temporary.c_str(), target.c_str()) != 0) {
    if (ok) failedWith(errno);
    unlink(temporary.c_str());
    return false;
  }
  syncFolder(folderOf(target));
  return true;
}

bool writeTable(const std::string& target, const HighScoreTable& table) {
  struct stat old;
  // A table its owner made read-only stays as it is, as a plain rewrite would have left it.
  if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    return failedWith(errno);
  return writeBeside(target, tableFileText(table));
}

void showSavingNote() {
  locate(SavingNoteRow, 1);
  printText("saving...", false);
  consoleFlush();
}

// The folder's lock, or -1 when it cannot be had within the wait. Fatal signals are not held
// here, so that Ctrl+C still ends a game that waits.
int lockFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const long wait = settings.testLockWaitMs > 0 ? settings.testLockWaitMs : LockWaitMs;
  for (long waited = 0;; waited += LockPollMs) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= wait) break;
    if (waited == SavingNoteMs) showSavingNote();
    sleepMilliseconds(LockPollMs);
  }
  close(fd);
  return -1;
}

bool isTemporaryName(const std::string& entry, const std::string& table) {
  if (entry.size() != table.size() + TemporarySuffixLength) return false;
  if (entry.compare(0, table.size(), table) != 0 || entry[table.size()] != '.') return false;
  for (size_t i = table.size() + 1; i < entry.size(); ++i) {
    char c = entry[i];
    bool alphanumeric = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alphanumeric) return false;
  }
  return true;
}

// A save killed outright (SIGKILL cannot be held off) leaves its new file behind. Whoever holds
// the lock is the only one saving, so every such file is a leftover.
void removeLeftovers(int folderFd, const std::string& table) {
  int listed = dup(folderFd);
  if (listed < 0) return;
  DIR* dir = fdopendir(listed);
  if (!dir) {
    close(listed);
    return;
  }
  while (dirent* entry = readdir(dir)) {
    if (!isTemporaryName(entry->d_name, table)) continue;
    struct stat info;
    if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
      unlinkat(folderFd, entry->d_name, 0);
  }
  closedir(dir);
}

} // namespace

bool saveTable(const char* path, const HighScoreTable& table, std::string* why) {
  SignalHold hold = holdFatalSignals();
  std::string target = resolveLinks(path);
  makeFolders(folderOf(target));
  bool saved = writeTable(target, table);
  releaseFatalSignals(hold);
  if (!saved && why) *why = std::strerror(failure);
  return saved;
}

bool saveRun(const char* path, const HighScoreTable& shown, int newRow, std::string* why) {
  std::string target = resolveLinks(path);
  std::string folder = folderOf(target);
  makeFolders(folder);
  int lock = lockFolder(folder);
  SignalHold hold = holdFatalSignals();
  if (lock >= 0) removeLeftovers(lock, nameOf(target));
  // The table as it is now, with this run placed as the screen placed it in the table it read:
  // the same result when nobody else saved in between. Without the lock too, so that rows are
  // lost only when two renames truly race.
  HighScoreTable merged;
  if (!loadTable(target.c_str(), merged)) defaultTable(merged);
  if (newRow >= 0 && newRow < TableRows) {
    int row = placeRun(merged, shown.rows[newRow].entryScore);
    if (row < TableRows) merged.rows[row] = shown.rows[newRow];
  }
  bool saved = writeTable(target, merged);
  if (lock >= 0) close(lock); // and with it the lock
  releaseFatalSignals(hold);
  if (!saved && why) *why = std::strerror(failure);
  return saved;
}
