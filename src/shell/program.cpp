// The program entry: the options, then runs and high-score screens until the player declines.
// Options are read here and nowhere else; the rest of the game sees only the settings.
#include "shell/program.h"

#include "assets/art_check.h"
#include "platform/console.h"
#include "platform/recorder.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "scores/high_scores.h"
#include "core/environment_paths.h"
#include "shell/board_session.h"
#include "shell/data_folder.h"
#include "shell/player_settings.h"
#include "shell/record_target.h"
#include "shell/replay_report.h"
#include "core/game_state.h"
#include "shell/run_loop.h"
#include "shell/usage.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#ifndef FAIRWAY_VERSION
#define FAIRWAY_VERSION "0"
#endif

namespace {

constexpr int MaxScale = 16;

enum class Action { Play, Help, Version, CheckArt, Wrong };

struct Parsed {
  Action action = Action::Play;
  std::string checkArtFolder;
  std::string wrong; // what was not understood
  // Given on the command line, so that the settings file does not change them.
  GivenOptions given;
};

Parsed wrongOption(const std::string& what) {
  return {Action::Wrong, {}, what, {}};
}

// The words of one option as given, its value with it: "--scale 0" says more than "0".
std::string givenWords(char** argv, int first, int last) {
  std::string words = argv[first];
  for (int i = first + 1; i <= last; ++i)
    words += std::string(" ") + argv[i];
  return words;
}

std::string workingDirectory() {
  char here[PATH_MAX];
  return getcwd(here, sizeof here) ? std::string(here) : std::string();
}

// Relative paths are taken from the folder the game was started in.
std::string fromStartFolder(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::string here = workingDirectory();
  return here.empty() ? path : here + "/" + path;
}

std::string executablePath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

void reportNoArtList(const DataFolder& found) {
  std::fputs("fairway: no art list (art/bmpfiles.txt) found; looked in:\n", stderr);
  for (const std::string& folder : found.tried)
    std::fprintf(stderr, "  %s\n", folder.c_str());
}

// Finds the data, works in it from now on and places the table. False when the player's own
// folder cannot be entered: nothing else may stand in for it.
bool enterDataFolder(const std::string& chosen) {
  DataFolder found = findDataFolder({chosen, workingDirectory(), executablePath()});
  bool elsewhere = found.source != DataSource::WorkingDirectory && found.source != DataSource::None;
  if (elsewhere && chdir(found.folder.c_str()) != 0) {
    if (found.source == DataSource::Option) {
      std::fprintf(stderr, "fairway: cannot use the data folder %s: %s\n", found.folder.c_str(),
                   std::strerror(errno));
      return false;
    }
    found.source = DataSource::None;
    found.folder = workingDirectory();
  }
  if (!holdsArtList(found.folder)) reportNoArtList(found);
  settings.dataFolder = found.folder;
  settings.tablePath =
      tablePathFor(found.source, environmentPath("XDG_DATA_HOME"), environmentPath("HOME"));
  return true;
}

bool parseScale(const char* text, int& scale) {
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || n < 1 || n > MaxScale) return false;
  scale = static_cast<int>(n);
  return true;
}

bool parseConsole(const std::string& text, ConsoleKind& kind) {
  if (text == "auto")
    kind = ConsoleKind::Auto;
  else if (text == "terminal")
    kind = ConsoleKind::Terminal;
  else if (text == "window")
    kind = ConsoleKind::Window;
  else if (text == "plain")
    kind = ConsoleKind::Plain;
  else
    return false;
  return true;
}

Parsed parseOptions(int argc, char** argv, Settings& out) {
  Parsed parsed;
  if (const char* data = environmentPath("FAIRWAY_DATA"))
    if (std::string folder = fromStartFolder(data); !pathTooLong(folder)) out.dataFolder = folder;
  for (int i = 1; i < argc; ++i) {
    const int first = i;
    std::string option = argv[i];
    std::string value;
    bool inlineValue = false;
    if (size_t equals = option.find('=');
        option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.resize(equals);
      inlineValue = true;
    }
    auto takeValue = [&]() {
      if (inlineValue) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    if (option == "--help") {
      if (inlineValue) return wrongOption(givenWords(argv, first, i));
      parsed.action = Action::Help;
      return parsed;
    } else if (option == "--version") {
      if (inlineValue) return wrongOption(givenWords(argv, first, i));
      if (parsed.action == Action::Play) parsed.action = Action::Version;
    } else if (option == "--data") {
      if (!takeValue() || value.empty()) return wrongOption(givenWords(argv, first, i));
      out.dataFolder = fromStartFolder(value);
    } else if (option == "--console") {
      if (!takeValue() || !parseConsole(value, out.console))
        return wrongOption(givenWords(argv, first, i));
    } else if (option == "--check-art") {
      // The folder is optional: a following word that is no option is taken as it.
      if (!inlineValue && i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
        value = argv[++i];
      parsed.action = Action::CheckArt;
      parsed.checkArtFolder = fromStartFolder(value);
    } else if (option == "--scale") {
      if (!takeValue() || !parseScale(value.c_str(), out.scale))
        return wrongOption(givenWords(argv, first, i));
      parsed.given.scale = true;
    } else if (option == "--fullscreen" && !inlineValue) {
      out.fullscreen = true;
      parsed.given.fullscreen = true;
    } else if (option == "--mute" && !inlineValue) {
      out.mute = true;
      parsed.given.mute = true;
    } else if (option == "--record") {
      if (!takeValue() || value.empty()) return wrongOption(givenWords(argv, first, i));
      out.recordFile = fromStartFolder(value);
    } else if (option == "--replay") {
      if (!takeValue() || value.empty()) return wrongOption(givenWords(argv, first, i));
      out.replayFile = fromStartFolder(value);
    } else if (option == "--fast" && !inlineValue) {
      out.replayFast = true;
    } else if (option == "--submit" || option == "--board" || option == "--player" ||
               option == "--wait") {
      if (!takeValue() ||
          !takeBoardOption(option, option == "--submit" ? fromStartFolder(value) : value))
        return wrongOption(givenWords(argv, first, i));
    } else if (option == "--report") {
      if (!takeValue() || value != "json") return wrongOption(argv[i]);
      out.replayReport = true;
    } else {
      return wrongOption(givenWords(argv, first, i));
    }
  }
  // No call could take such a path; said without it, which may run to many pages.
  for (const std::string* path :
       {&out.dataFolder, &out.recordFile, &out.replayFile, &parsed.checkArtFolder})
    if (pathTooLong(*path))
      return wrongOption("a path of " + std::to_string(path->size()) +
                         " bytes, longer than the system allows");
  bool bothFiles = !out.recordFile.empty() && !out.replayFile.empty();
  bool fastAlone = out.replayFast && out.replayFile.empty();
  if (bothFiles) return wrongOption("--record with --replay");
  if (fastAlone) return wrongOption("--fast without --replay");
  if (out.replayReport && !out.replayFast) return wrongOption("--report without --replay --fast");
  if (std::string why = boardOptionsProblem(); !why.empty()) return wrongOption(why);
  return parsed;
}

// Indexed by EndReason.
constexpr const char* EndNames[] = {"running", "quit", "deep water", "mine", "tank", "shell"};

// A fast replay tells how each run ended, which is what a recording is checked by.
void reportRunEnd(int run) {
  if (!settings.replayFast || recorder::replayStopped()) return;
  int32_t reason = game.endReason;
  const char* name = reason >= 0 && reason <= HitShell ? EndNames[reason] : "?";
  std::fprintf(settings.replayReport ? stderr : stdout, "run %d: %s, score %d, level %d\n", run,
               name, static_cast<int>(game.score), static_cast<int>(game.level));
  if (settings.replayReport) noteReportedRun(run);
}

// Whether the session ended at a start-up failure (its message shown, a key pressed).
bool playSession() {
  int runs = 0;
  recorder::markRunStart();
  bool failed = false;
  for (;;) {
    if (!playRun()) {
      failed = true;
      break;
    }
    reportRunEnd(++runs);
    if (!showHighScores()) break;
    recorder::markRunStart();
  }
  // The board's verdict is shown in a window console, which stays up for it.
  if (!playingForBoard() || !consoleInWindow()) shutdownScreen();
  return failed;
}

} // namespace

int programMain(int argc, char** argv) {
  Parsed parsed = parseOptions(argc, argv, settings);
  switch (parsed.action) {
  case Action::Help:
    std::fputs(Usage, stdout);
    return 0;
  case Action::Version:
    std::printf("Fairway Havoc %s\n", FAIRWAY_VERSION);
    return 0;
  case Action::Wrong:
    std::fprintf(stderr, "fairway: not understood: %s\n", parsed.wrong.c_str());
    std::fputs(Usage, stderr);
    return 2;
  case Action::CheckArt: {
    std::string folder = parsed.checkArtFolder;
    if (folder.empty())
      folder = findDataFolder({settings.dataFolder, workingDirectory(), executablePath()}).folder;
    return checkArt(folder, stdout);
  }
  case Action::Play:
    break;
  }
  if (submitting()) return submitFromOptions();
  readPlayerSettings(parsed.given);
  if (!enterDataFolder(settings.dataFolder)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  if (playingForBoard() && !prepareBoardRecording()) return 1;
  if (!settings.recordFile.empty()) {
    std::string why = recordTargetProblem(settings.recordFile, settings.tablePath);
    if (!why.empty()) {
      std::fprintf(stderr, "fairway: will not record into %s: %s\n", settings.recordFile.c_str(),
                   why.c_str());
      return 2;
    }
  }
  if (!recorder::begin()) {
    if (settings.replayReport) writeReport(1);
    return 1;
  }
  if (settings.replayReport && reportOtherRules()) {
    writeReport(1);
    return 1;
  }
  // A failure is no success, in a replay that reaches one as in play; a replay's reader goes by
  // what it prints.
  bool failed = playSession();
  int status = recorder::finish();
  if (failed && status == 0) status = 1;
  if (settings.replayReport) writeReport(status);
  if (playingForBoard()) return submitPlayedSession(status);
  return status;
}
