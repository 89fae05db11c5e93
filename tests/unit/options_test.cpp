// The options as the program entry reads them: values given with = or as the next word,
// refused words and combinations with their message and status, and data folders given by
// relative paths.
#include "platform/settings.h"
#include "shell/program.h"
#include "support/bot.h"
#include "support/game_fixture.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Outcome = ProgramOutcome;

// From the default settings, as a fresh process has them.
Outcome runFresh(std::vector<std::string> args) {
  // settings is global, so without this an option from one case would still be in force in the
  // next.
  settings = Settings{};
  return runProgram(std::move(args));
}

// Without a line break, find returns npos and the whole text comes back.
std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// The game's pack in pack/ below the test's folder; --check-art keeps the program from playing
// once the options are read.
class Options : public GameInTempFolder {
protected:
  // copyGamePack works in the current folder, hence the step into pack and back. The base SetUp
  // has to come first, since it provides the temporary folder that everything here is created in.
  void SetUp() override {
    GameInTempFolder::SetUp();
    fs::create_directory("pack");
    fs::current_path("pack");
    copyGamePack();
    fs::current_path("..");
    // Taken after stepping back out of pack. Being absolute, it serves both to build expected
    // paths and to return from any other folder.
    here = fs::current_path().string();
  }
  // The environment and the settings outlive a test within one process, so both are put back
  // before the base class cleans up.
  void TearDown() override {
    unsetenv("FAIRWAY_DATA");
    settings = Settings{};
    GameInTempFolder::TearDown();
  }
  std::string here;
};

TEST_F(Options, RefusedWordsNameThemselvesOnStderrAndExitTwo) {
  // named is the exact text expected after the message's prefix. It keeps the form used: "--scale
  // 0" for two words, "--scale=17" for one. The values 0 and 17 lie just outside the accepted
  // scales; 16 is accepted in the next test.
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"-x"}, "-x"},
      {{"--help=yes"}, "--help=yes"},
      {{"--mute=1"}, "--mute=1"},
      {{"--scale", "0"}, "--scale 0"},
      {{"--scale=17"}, "--scale=17"},
      {{"--scale", "-1"}, "--scale -1"},
      {{"--scale", "2x"}, "--scale 2x"},
      {{"--scale", "1.5"}, "--scale 1.5"},
      {{"--scale"}, "--scale"},
      {{"--console", "tty"}, "--console tty"},
      {{"--data="}, "--data="},
      {{"--record", "a.rec", "--replay", "b.rec"}, "--record with --replay"},
      {{"--replay=b.rec", "--record=a.rec"}, "--record with --replay"},
      {{"--fast"}, "--fast without --replay"},
      {{"--record", "a.rec", "--fast"}, "--fast without --replay"},
      // A refused word goes before anything else the line asks for.
      {{"--check-art", "pack", "--scale", "0"}, "--scale 0"},
      {{"--version", "--bogus"}, "--bogus"},
  };
  for (const auto& c : cases) {
    Outcome o = runFresh(c.args);
    EXPECT_EQ(o.status, 2) << c.named;
    // Compares the whole first line, so extra words after the refused one would fail as well.
    EXPECT_EQ(firstLine(o.err), std::string("fairway: not understood: ") + c.named);
    EXPECT_NE(o.err.find("Usage: fairway [OPTION]..."), std::string::npos) << c.named;
    EXPECT_EQ(o.out, "") << c.named;
    // Some refused lines also ask for a recording to a.rec. The refusal has to come before that
    // file is created.
    EXPECT_FALSE(fs::exists("a.rec")) << c.named;
  }
}

TEST_F(Options, ValuesGivenWithAnEqualsSignOrAsTheNextWord) {
  const ConsoleKind Auto = ConsoleKind::Auto;
  // Each row lists every setting compared below, not just the one given. Options left out must
  // therefore keep their defaults: scale 0, console Auto, the flags false and the file names
  // empty.
  const struct {
    std::vector<std::string> args;
    int scale;
    ConsoleKind console;
    bool fullscreen, mute;
    // Relative names are expected with the starting folder in front, so run.rec becomes here +
    // "/run.rec". An absolute name such as /tmp/x.rec stays as it is.
    std::string record, replay;
    bool fast;
  } cases[] = {
      {{"--scale=3"}, 3, Auto, false, false, "", "", false},
      {{"--scale", "16"}, 16, Auto, false, false, "", "", false},
      {{"--console=plain"}, 0, ConsoleKind::Plain, false, false, "", "", false},
      {{"--console", "window"}, 0, ConsoleKind::Window, false, false, "", "", false},
      {{"--record=run.rec"}, 0, Auto, false, false, here + "/run.rec", "", false},
      {{"--replay", "sub/run.rec", "--fast"},
       0,
       Auto,
       false,
       false,
       "",
       here + "/sub/run.rec",
       true},
      {{"--record", "/tmp/x.rec", "--mute", "--fullscreen"},
       0,
       Auto,
       true,
       true,
       "/tmp/x.rec",
       "",
       false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // Appended to a copy, because the cases are const. The check ends the program with status 0
    // without starting play, leaving settings to be examined.
    args.insert(args.end(), {"--check-art", "pack"});
    Outcome o = runFresh(args);
    const std::string what = args[0];
    EXPECT_EQ(o.status, 0) << what << ": " << o.err;
    EXPECT_EQ(settings.scale, c.scale) << what;
    EXPECT_EQ(settings.console, c.console) << what;
    EXPECT_EQ(settings.fullscreen, c.fullscreen) << what;
    EXPECT_EQ(settings.mute, c.mute) << what;
    EXPECT_EQ(settings.recordFile, c.record) << what;
    EXPECT_EQ(settings.replayFile, c.replay) << what;
    EXPECT_EQ(settings.replayFast, c.fast) << what;
  }
}

// Relative data folders are taken from the folder the game was started in; the option wins
// over the environment.
TEST_F(Options, RelativeDataFoldersFromTheOptionOrTheEnvironment) {
  // A sibling of pack, so "../pack" from inside it reaches the same art by another route.
  fs::create_directory("elsewhere");
  // Expected paths are joined but not tidied: "../pack" started in elsewhere stays here +
  // "/elsewhere/../pack", and "./pack/" keeps its dot and final slash. In the last case the
  // environment names a folder that does not exist, so success shows that --data won.
  const struct {
    const char* environment; // nullptr: unset
    std::vector<std::string> args;
    const char* startIn;
    std::string checked; // the first line --check-art prints
  } cases[] = {
      {nullptr, {"--data", "pack"}, ".", "Art pack in " + here + "/pack"},
      {nullptr, {"--data=./pack/"}, ".", "Art pack in " + here + "/./pack/"},
      {nullptr, {"--data", "../pack"}, "elsewhere", "Art pack in " + here + "/elsewhere/../pack"},
      {"pack", {}, ".", "Art pack in " + here + "/pack"},
      {"../pack", {}, "elsewhere", "Art pack in " + here + "/elsewhere/../pack"},
      {"nothere", {"--data", "pack"}, ".", "Art pack in " + here + "/pack"},
  };
  for (const auto& c : cases) {
    // Set or unset for every case, so a value from the case before cannot leak in.
    if (c.environment)
      setenv("FAIRWAY_DATA", c.environment, 1);
    else
      unsetenv("FAIRWAY_DATA");
    fs::current_path(here + "/" + c.startIn);
    std::vector<std::string> args = c.args;
    // Given no folder of its own here, so the one checked comes from --data or FAIRWAY_DATA.
    args.push_back("--check-art");
    Outcome o = runFresh(args);
    // Back to the starting folder before the expectations; the absolute path works wherever the
    // run left the process.
    fs::current_path(here);
    EXPECT_EQ(o.status, 0) << c.checked << ": " << o.err;
    EXPECT_EQ(firstLine(o.out), c.checked);
  }
}

} // namespace
