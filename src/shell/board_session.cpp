// The game's side of a leaderboard. The session is recorded as --record records it, so what
// the board replays is exactly what was played; a cached recording goes once it has a verdict.
#include "shell/board_session.h"

#include "core/clock.h"
#include "core/environment_paths.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "shell/submit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Filled by takeBoardOption in whatever order the options come. An empty submitFile or board means
// the option was not given, which holds because takeBoardOption refuses empty values.
struct BoardChoice {
  std::string submitFile;
  std::string board;
  std::string player;
  bool playerGiven = false;
  // Needed beside waitSeconds, whose default of 60 looks the same as a given 60.
  bool waitGiven = false;
  double waitSeconds = 60;
  std::string cached; // the recording this game made for the board, removed after its verdict
};

BoardChoice b;

void printLines(const std::vector<std::string>& lines, FILE* to) {
  for (const std::string& line : lines)
    std::fprintf(to, "%s\n", line.c_str());
  std::fflush(to);
}

// A relative XDG_CACHE_HOME is passed over for HOME's .cache, and without HOME the folder is
// /tmp/.cache/fairway-havoc.
std::string cacheFolder() {
  const char* cache = environmentPath("XDG_CACHE_HOME");
  const char* home = environmentPath("HOME");
  std::string base = cache && *cache == '/' ? cache : std::string(home ? home : "/tmp") + "/.cache";
  return base + "/fairway-havoc";
}

// Makes each parent in turn: "/a/b" gives "/a", then "/a/b", where no further slash is found and
// substr takes the whole path. The search starts at 1 to step over the root's slash. On failure
// errno is still mkdir's, and prepareBoardRecording prints it.
bool makeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

constexpr double VerdictShownSeconds = 10;
constexpr int KeyPollMs = 50;

// The window console, from its top: shown at once.
void showInWindow(const std::vector<std::string>& lines) {
  clearScreen();
  for (const std::string& line : lines)
    printText(line.c_str(), line.size(), true);
  consoleFlush();
}

void waitForKeyOrTime() {
  // A key pressed while the session was being sent would otherwise dismiss the verdict before it
  // could be read.
  discardTypeAhead();
  const double until = clockSeconds() + VerdictShownSeconds;
  char key[2];
  // A closed window ends the input, and the wait.
  while (clockSeconds() < until && pollKey(key) == 0)
    sleepMs(KeyPollMs);
}

} // namespace

bool takeBoardOption(const std::string& option, const std::string& value) {
  if (value.empty()) return false;
  if (option == "--submit") {
    b.submitFile = value;
  } else if (option == "--board") {
    if (!isBoardUrl(value)) return false;
    b.board = value;
  } else if (option == "--player") {
    b.player = value;
    b.playerGiven = true;
  } else if (option == "--wait") {
    char* end = nullptr;
    double seconds = std::strtod(value.c_str(), &end);
    // Text left after the number is refused, so "5s" fails at the "s". The negated comparison also
    // catches NaN, which is not >= 0, and the upper limit of one day shuts out infinity.
    if (*end != '\0' || !(seconds >= 0) || seconds > 86400) return false;
    b.waitSeconds = seconds;
    b.waitGiven = true;
  } else {
    return false;
  }
  return true;
}

// Looks at combinations, so it gives a full answer only once all options are taken. Returns the
// first problem found, or an empty string for none.
std::string boardOptionsProblem() {
  if (!b.submitFile.empty() && b.board.empty()) return "--submit without --board";
  if ((b.playerGiven || b.waitGiven) && b.board.empty())
    return "--player or --wait without --board";
  if (!b.board.empty() && !settings.replayFile.empty()) return "--board with --replay";
  if (!b.submitFile.empty() && !settings.recordFile.empty()) return "--submit with --record";
  return "";
}

bool submitting() {
  return !b.submitFile.empty();
}

// Never true together with submitting(): --submit needs --board too, so a board alone means a
// session to be played.
bool playingForBoard() {
  return !b.board.empty() && b.submitFile.empty();
}

int submitFromOptions() {
  std::vector<std::string> lines;
  int status = submitRecording({b.submitFile, b.board, b.player, b.waitSeconds}, lines);
  printLines(lines, status == SubmitVerified ? stdout : stderr);
  return status;
}

bool prepareBoardRecording() {
  // The player's own --record file serves the board as well. b.cached then stays empty, so
  // submitPlayedSession never deletes that file.
  if (!settings.recordFile.empty()) return true;
  std::string folder = cacheFolder();
  if (!makeFolders(folder)) {
    std::fprintf(stderr, "fairway: cannot make %s for the board's recording: %s\n", folder.c_str(),
                 std::strerror(errno));
    return false;
  }
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
  // The process id keeps apart two games started within the same second.
  b.cached = folder + "/session-" + stamp + "-" + std::to_string(getpid()) + ".rec";
  settings.recordFile = b.cached;
  return true;
}

// A session that ended with an error is not sent, and its status is passed on. Otherwise the
// screen stays open until the verdict has been shown in it.
int submitPlayedSession(int sessionStatus) {
  const bool inWindow = consoleInWindow();
  if (sessionStatus != 0) {
    shutdownScreen();
    return sessionStatus;
  }
  std::vector<std::string> lines = {"sending the session to " + b.board + "..."};
  std::printf("%s\n", lines[0].c_str());
  std::fflush(stdout);
  if (inWindow) showInWindow(lines);
  lines.clear();
  int status = submitRecording({settings.recordFile, b.board, b.player, b.waitSeconds}, lines);
  // Kept when the board could not say: it can be sent again with --submit.
  if (!b.cached.empty() && (status == SubmitVerified || status == SubmitRejected))
    std::remove(b.cached.c_str());
  else if (!b.cached.empty())
    lines.push_back("the recording stays in " + b.cached);
  // Printed before the key prompt is added, which belongs to the window alone.
  printLines(lines, stdout);
  if (inWindow) {
    lines.push_back("");
    lines.push_back("Press a key.");
    showInWindow(lines);
    waitForKeyOrTime();
  }
  shutdownScreen();
  return status;
}
