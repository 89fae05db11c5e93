// The board's options, read here and nowhere else.
#include "board/board_cli.h"

#include "board/store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace board {

// Turns the command line into BoardOptions and an action for the program entry. parseBoardOptions
// takes one option at a time, passes its text to a small parser that also checks the range, and
// stops at the first value refused. Only after the loop are the gaps filled, from the environment,
// the default store path and the number of cores, so the order of options does not affect the
// defaults. prepareStoreFolder is a separate later step, because it writes to the disk and needs
// the final store path.
const char* const BoardUsage =
    "Usage: fairway-board [OPTION]...\n"
    "Keep a table of Fairway Havoc scores that the board has verified itself: every recording\n"
    "sent to it is replayed with the game's own code, and only the runs of that replay count.\n"
    "\n"
    "  --listen ADDR:PORT        where to serve (default 127.0.0.1:8765; port 0: any free one)\n"
    "  --store PATH|URL          the SQLite file (default "
    "$XDG_DATA_HOME/fairway-havoc/board.sqlite),\n"
    "                            or a postgresql:// URL shared by several boards (also\n"
    "                            FAIRWAY_BOARD_STORE; a password goes in ~/.pgpass or PGPASSWORD)\n"
    "  --data DIR                the game's pack the replays use (default: found as the game "
    "does)\n"
    "  --workers N               replays at once (default: one a core; 0: only queue)\n"
    "  --http-threads N          connections served at once (default 64)\n"
    "  --connection-seconds S    the most a client may take to send a request (default 10)\n"
    "  --keep-alive-seconds S    how long an idle connection stays open (default 2)\n"
    "  --uploads-at-once N       uploads received at once (default 8)\n"
    "  --uploads-per-minute N    uploads from one address in a minute (default 30)\n"
    "  --cpu-seconds S           a replay's CPU time (default: 5 times what its play costs, + 2)\n"
    "  --cpu-ceiling S           the most CPU time any replay gets (default 600)\n"
    "  --memory-mib M            a replay's memory (default 1024)\n"
    "  --lease-seconds S         how long a worker holds a session before another may take it\n"
    "  --remove ID               remove a session and its runs from the store, then exit\n"
    "  --help                    show this help and exit\n"
    "  --version                 show the version and exit\n";

namespace {

// The whole text has to be a number within least..most: "8x" stops strtol at the x and is refused,
// and so is an empty text. errno is cleared first because strtol sets it on overflow but leaves an
// old value alone on success. out is written only on success, so a refused value leaves the
// default in place.
bool wholeNumber(const std::string& text, long least, long most, int& out) {
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || n < least || n > most) return false;
  out = static_cast<int>(n);
  return true;
}

// Takes fractions such as "2.5", above 0 and up to one day. The test is written as !(s > 0) so
// that "nan", which compares false with everything, is refused too; "inf" fails the upper bound.
bool seconds(const std::string& text, double& out) {
  char* end = nullptr;
  double s = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(s > 0) || s > 86400) return false;
  out = s;
  return true;
}

// The last colon parts host from port, since an IPv6 address has colons of its own: "[::1]:8080"
// gives host "::1" and port 8080. The brackets belong to the notation and are taken off before the
// host is used for binding.
bool splitListen(const std::string& listen, std::string& host, int& port) {
  size_t colon = listen.rfind(':');
  if (colon == std::string::npos) return false;
  host = listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  return !host.empty() && wholeNumber(listen.substr(colon + 1), 0, 65535, port);
}

// A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and ~/.local/share is used. Without
// HOME the path starts at the current folder.
std::string defaultStore() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string folder =
      data && *data == '/' ? data : std::string(home ? home : ".") + "/.local/share";
  return folder + "/fairway-havoc/board.sqlite";
}

// Returns the action as well as printing, so that a caller can report and leave in one statement.
CliAction wrong(const std::string& what) {
  std::fprintf(stderr, "fairway-board: not understood: %s\n", what.c_str());
  return CliAction::Wrong;
}

} // namespace

CliAction parseBoardOptions(int argc, char** argv, BoardOptions& o, std::string& removeId) {
  CliAction action = CliAction::Serve;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::string value;
    if (size_t equals = option.find('=');
        option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.resize(equals);
    } else if (option != "--help" && option != "--version") {
      if (i + 1 >= argc) return wrong(option + " needs a value");
      value = argv[++i];
    }
    bool ok = true;
    // Help returns at once and leaves later options unread. Version and remove only set the
    // action, so a later mistake is still reported, and the last of the two given decides.
    if (option == "--help")
      return CliAction::Help;
    else if (option == "--version")
      action = CliAction::Version;
    else if (option == "--listen")
      ok = splitListen(value, o.host, o.port);
    else if (option == "--store")
      ok = !(o.store = value).empty();
    else if (option == "--data")
      ok = !(o.dataFolder = value).empty();
    else if (option == "--workers")
      ok = wholeNumber(value, 0, 1024, o.workers);
    else if (option == "--http-threads")
      ok = wholeNumber(value, 64, 4096, o.httpThreads);
    else if (option == "--connection-seconds")
      ok = wholeNumber(value, 1, 3600, o.connectionSeconds);
    else if (option == "--keep-alive-seconds")
      ok = wholeNumber(value, 1, 60, o.keepAliveSeconds);
    else if (option == "--uploads-at-once")
      ok = wholeNumber(value, 1, 4096, o.uploadsAtOnce);
    else if (option == "--uploads-per-minute")
      ok = wholeNumber(value, 1, 100000, o.uploadsPerMinute);
    else if (option == "--cpu-seconds")
      ok = seconds(value, o.cpuSeconds);
    else if (option == "--cpu-ceiling")
      ok = seconds(value, o.cpuCeiling);
    else if (option == "--memory-mib")
      ok = wholeNumber(value, 64, 1 << 20, o.memoryMiB);
    else if (option == "--lease-seconds")
      ok = wholeNumber(value, 1, 86400, o.leaseSeconds);
    else if (option == "--remove") {
      removeId = value;
      action = CliAction::Remove;
    } else
      return wrong(argv[i]);
    if (!ok) return wrong(option + " " + value);
  }
  // The option wins over the environment, which wins over the file beside the player's data.
  if (const char* chosen = std::getenv("FAIRWAY_BOARD_STORE"); o.store.empty() && chosen)
    o.store = chosen;
  // A FAIRWAY_BOARD_STORE that is set but empty also ends up here.
  if (o.store.empty()) o.store = defaultStore();
  // The option itself cannot be negative, so a value below 0 means it was not given; 0 stays 0 and
  // starts no replays. hardware_concurrency may return 0 when the count is unknown, and one worker
  // is used then.
  if (o.workers < 0) {
    unsigned cores = std::thread::hardware_concurrency();
    o.workers = cores > 0 ? static_cast<int>(cores) : 1;
  }
  // Looked up for serving alone, since removing a session replays nothing.
  if (action == CliAction::Serve) o.dataFolder = findBoardPack(o.dataFolder);
  return action;
}

// For "/a/b/board.sqlite" this makes "/a" and then "/a/b". The search starts at 1 to skip the
// root's slash, and the file's own name has no slash after it, so it is not made a folder. A
// folder that already exists counts as made.
bool prepareStoreFolder(const std::string& store, std::string& why) {
  if (storeIsServer(store)) return true; // a server's, not a folder of ours
  // Every folder on the way, as the game makes its own data folder.
  for (size_t slash = store.find('/', 1); slash != std::string::npos;
       slash = store.find('/', slash + 1)) {
    std::string folder = store.substr(0, slash);
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
      why = "cannot make the store's folder " + folder + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

} // namespace board
