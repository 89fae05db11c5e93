// Recorded sessions on the scripted backend: a recording replays to the same pages and ends,
// and a replay that cannot follow its recording says where and why.
#include "platform/keyboard.h"
#include "platform/scripted/scripted.h"
#include "shell/program.h"
#include "support/bot.h"
#include "support/game_fixture.h"
#include "support/game_reset.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Outcome = ProgramOutcome;

Outcome replayFast(const char* path, std::vector<std::string> more = {}) {
  resetWholeGame();
  std::vector<std::string> args{"--replay", path, "--fast"};
  args.insert(args.end(), more.begin(), more.end());
  Outcome o = runProgram(args);
  resetWholeGame();
  return o;
}

std::string pagesLine(int pages, uint64_t hash) {
  char line[64];
  std::snprintf(line, sizeof line, "pages %d, hash %016" PRIx64 "\n", pages, hash);
  return line;
}

class Recording : public GameInTempFolder {
protected:
  void SetUp() override {
    GameInTempFolder::SetUp();
    copyGamePack();
    recordSession();
  }

  // Two runs: steering, a level skip (so that the score makes the table) and Escape, a typed
  // name and "y"; then a run quit at once and "n".
  void recordSession() {
    scripted::setPresentCost(0.004);
    scripted::keyAt(0.3, ScanUp, true);
    scripted::keyAt(0.9, ScanUp, false);
    scripted::keyAt(0.9, ScanRight, true);
    scripted::keyAt(1.2, ScanPageUp, true);
    scripted::keyAt(1.3, ScanPageUp, false);
    scripted::keyAt(1.8, ScanRight, false);
    scripted::keyAt(2.5, ScanEscape, true);
    scripted::keyAt(2.6, ScanEscape, false);
    scripted::keyAt(4.0, ScanEscape, true);
    scripted::typeLine("Mia");
    scripted::typeKeys("yn");
    scripted::hashPresents();
    Outcome o = runProgram({"--record", "session.rec"});
    ASSERT_EQ(o.status, 0) << o.err;
    recorded = pagesLine(scripted::presents(), scripted::presentsHash());
    resetWholeGame();
    session = readFile("session.rec");
  }

  std::string recorded; // the pages line a replay must print
  std::string session;  // the recording's bytes
};

TEST_F(Recording, AReplayGivesTheRecordedPagesAndEndsAndLeavesTheTableAlone) {
  ASSERT_NE(readFile("hiscore.txt").find("Mia"), std::string::npos);
  // A table on disk where the recorded score would not make it: the recorded one is shown.
  const std::string table = "\"Ann\",999999\n";
  writeFile("hiscore.txt", table);
  Outcome o = replayFast("session.rec");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_NE(o.out.find(recorded), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("run 1: quit, score "), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(", level 2\nrun 2: quit, score 0, level 1\n"), std::string::npos) << o.out;
  EXPECT_EQ(readFile("hiscore.txt"), table);
}

TEST_F(Recording, ADifferentPictureIsAWarningOnly) {
  std::string cart = readFile("art/cart0.bmp");
  cart[cart.size() - 1] ^= 1;
  writeFile("art/cart0.bmp", cart);
  Outcome o = replayFast("session.rec");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("warning: the art differs from the recording's (cart0.bmp)"),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.out.find("run 2: quit"), std::string::npos);
}

TEST_F(Recording, AGameThatAsksOtherwiseIsADivergenceAtItsCall) {
  // Without its art list the game waits for a key on a message where it read the clock. The
  // folder is named: the data search would pass over it.
  std::filesystem::remove("art/bmpfiles.txt");
  Outcome o = replayFast("session.rec", {"--data", "."});
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(testing::internal::RE::PartialMatch(
      o.err,
      "\nreplay diverged at call [1-9][0-9]* \\(wanted a key press, recorded the clock\\)\n$"))
      << o.err;
  EXPECT_EQ(o.out, "");
}

TEST_F(Recording, AStartUpFailureEndsWithStatusOneInPlayAndInItsReplay) {
  std::filesystem::remove("art/bmpfiles.txt");
  scripted::keyAt(0.5, ScanEscape, true);
  Outcome played = runProgram({"--record", "failed.rec", "--data", "."});
  resetWholeGame();
  EXPECT_EQ(played.status, 1) << played.err;
  // The replay says how far it came; its status alone says only that the game failed.
  Outcome replayed = replayFast("failed.rec", {"--data", "."});
  EXPECT_EQ(replayed.status, 1) << replayed.err;
  EXPECT_NE(replayed.err.find("no art list"), std::string::npos) << replayed.err;
  EXPECT_EQ(replayed.out.rfind("pages 3, hash ", 0), 0u) << replayed.out;
}

TEST_F(Recording, DamagedOrCutFilesAreRefusedOrReplayedToWhereTheyEnd) {
  std::string otherFormat = session;
  otherFormat[8] = 9;
  std::string flipped = session;
  flipped[flipped.size() - 3] ^= 0x20;
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {session.substr(0, session.size() - 20), "recording ends at call "},
      {session.substr(0, 14), "c.rec: it was cut short before anything was recorded"},
      {flipped, "c.rec: it is damaged: "},
      {otherFormat, "c.rec: it is a recording of format version 9; this game reads 1 to 2"},
      {"\"Ann\",1\n", "c.rec: it is not a recording of this game"},
  };
  for (const Case& c : cases) {
    writeFile("c.rec", c.bytes);
    Outcome o = replayFast("c.rec");
    EXPECT_EQ(o.status, 1) << c.message;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.out.find("pages"), std::string::npos) << c.message;
  }
  Outcome missing = replayFast("nothing.rec");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot replay"), std::string::npos);
}

} // namespace
