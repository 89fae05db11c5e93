// Verification by the real board: the golden sessions verified with the ends and scores their
// own test knows, and every kind of recording the board must refuse, each with its reason.
#include "board_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

using nlohmann::json;

std::string post(const BoardProcess& b, const std::string& body, const std::string& query = "") {
  auto res = clientOf(b).Post(("/api/sessions" + query).c_str(), body, "application/octet-stream");
  if (!res || (res->status != 202 && res->status != 200)) {
    ADD_FAILURE() << "not taken: " << (res ? res->body : "no answer");
    return "";
  }
  return json::parse(res->body).value("id", "");
}

// The runs as the golden test prints them: "run 1: deep water, score 44820, level 9".
std::vector<std::string> expectedRuns(const std::string& name) {
  std::ifstream in(std::string(FAIRWAY_SOURCE_DIR) + "/tests/golden/" + name + ".expected");
  std::vector<std::string> runs;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("run ", 0) == 0)
      runs.push_back(std::regex_replace(line, std::regex(": quit,"), ": escape,"));
  return runs;
}

std::vector<std::string> verifiedRuns(const json& session) {
  std::vector<std::string> runs;
  for (const json& r : session["runs"])
    runs.push_back("run " + std::to_string(r["run"].get<int>()) + ": " +
                   r["end"].get<std::string>() + ", score " +
                   std::to_string(r["score"].get<int64_t>()) + ", level " +
                   std::to_string(r["level"].get<int>()));
  return runs;
}

// A recording made or changed by the test tool, in the board's home.
std::string toolRecording(const BoardProcess& b, const std::vector<std::string>& args) {
  std::string out = b.home + "/tool-" + std::to_string(std::rand()) + ".rec";
  std::string command = std::string(FAIRWAY_RECORDING_TOOL);
  for (std::string a : args)
    command += " '" + (a == "OUT" ? out : a) + "'";
  int status = std::system((command + " 2>/dev/null").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return readWhole(out);
}

const std::string Game = FAIRWAY_SOURCE_DIR "/game";
// Under the sanitizers a short golden session alone takes some seconds to replay.
#ifdef FAIRWAY_TESTS_SANITIZED
constexpr const char* CpuLimit = "20";
#else
constexpr const char* CpuLimit = "5";
#endif
const std::string Golden = FAIRWAY_SOURCE_DIR "/tests/golden/";

TEST(Verification, EveryGoldenSessionIsVerifiedWithTheRunsItsTestKnows) {
  BoardProcess b = startBoard({"--workers", "3"});
  KillsBoardAtEnd bEnds{b};
  std::vector<std::pair<std::string, std::string>> sent;
  for (const char* name : {"deep_water", "level_25", "page_up_held"})
    sent.push_back({name, post(b, goldenRecording(name), name[0] == 'd' ? "" : "?player=Golden")});
  for (const auto& [name, id] : sent) {
    json session = json::parse(waitForVerdict(b, id));
    EXPECT_EQ(session.value("status", ""), "verified") << name << ": " << session.dump();
    EXPECT_EQ(verifiedRuns(session), expectedRuns(name)) << name;
    for (const json& r : session["runs"])
      EXPECT_GE(r["rank"].get<int>(), 1);
  }
  // The list holds them all, best first, under the name given.
  auto top = clientOf(b).Get("/api/top?limit=100");
  ASSERT_TRUE(top);
  json rows = json::parse(top->body)["rows"];
  ASSERT_EQ(rows.size(), 4u);
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_GE(rows[i - 1]["score"].get<int64_t>(), rows[i]["score"].get<int64_t>());
  EXPECT_EQ(rows[0]["player"], "Golden");
  // Sent without a name: listed under the name last typed into the session.
  EXPECT_EQ(rows[1]["player"], "Wade");
  auto picture =
      clientOf(b).Get(("/pictures/" + rows[0]["session"].get<std::string>() + "/1.png").c_str());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(picture->body.substr(1, 3), "PNG");
  EXPECT_EQ(stopBoard(b), 0);
  removeBoardHome(b);
}

// The lists are kept a moment between verdicts: each query has its own answer, a verdict of
// this board shows at once, and a session removed from the shell within a second.
TEST(Verification, TheListsShowAVerdictAtOnceAndARemovalWithinASecond) {
  BoardProcess b = startBoard({"--workers", "1"});
  KillsBoardAtEnd bEnds{b};
  auto listed = [&](const std::string& query) {
    auto res = clientOf(b).Get(("/api/top" + query).c_str());
    return res ? json::parse(res->body)["rows"].size() : size_t{999};
  };
  auto shown = [&] {
    auto res = clientOf(b).Get("/");
    size_t count = 0;
    for (size_t at = 0; res && (at = res->body.find("class=\"player\"", at)) != std::string::npos;
         ++at)
      ++count;
    return res ? count : size_t{999};
  };
  EXPECT_EQ(listed(""), 0u);
  EXPECT_EQ(shown(), 0u);
  std::string id = post(b, goldenRecording("level_25"));
  ASSERT_EQ(json::parse(waitForVerdict(b, id)).value("status", ""), "verified");
  EXPECT_EQ(listed(""), 2u);
  EXPECT_EQ(listed("?limit=1"), 1u);
  EXPECT_EQ(listed("?skips=none"), 1u); // the first run skipped levels
  EXPECT_EQ(shown(), 2u);
  std::string remove = std::string(FAIRWAY_BOARD_BIN) + " --remove " + id + " --store '" + b.store +
                       "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(remove.c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(listed(""), 0u);
  EXPECT_EQ(listed("?limit=1"), 0u);
  EXPECT_EQ(shown(), 0u);
  EXPECT_EQ(stopBoard(b), 0);
  removeBoardHome(b);
}

TEST(Verification, WhatNoRealGameMakesIsRejectedWithItsReason) {
  BoardProcess b = startBoard({"--workers", "4"});
  KillsBoardAtEnd bEnds{b};
  std::string deepWater = goldenRecording("deep_water");
  std::string damaged = deepWater;
  damaged[damaged.size() / 2] ^= 0x5A;
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"a recorded answer of another kind",
       toolRecording(b, {"diverge", Golden + "deep_water.rec", "OUT"}), "diverged"},
      {"a clock that runs backwards", toolRecording(b, {"make", "backwards", "OUT", Game}),
       "backwards"},
      {"a clock that runs too fast", toolRecording(b, {"make", "fast", "OUT", Game}), "too fast"},
      {"a cut recording", deepWater.substr(0, deepWater.size() * 2 / 3), "cut short"},
      {"a damaged recording", damaged, "damaged"},
  };
  std::vector<std::string> ids;
  for (const Case& c : cases)
    ids.push_back(post(b, c.bytes));
  for (size_t i = 0; i < ids.size(); ++i) {
    json session = json::parse(waitForVerdict(b, ids[i]));
    EXPECT_EQ(session.value("status", ""), "rejected") << cases[i].what;
    EXPECT_NE(session.value("reason", "").find(cases[i].reason), std::string::npos)
        << cases[i].what << ": " << session.value("reason", "");
    EXPECT_TRUE(session["runs"].empty()) << cases[i].what;
  }
  // The honest session the tool makes on its own clock is verified; its score made no table,
  // so no name was typed, and none was given.
  std::string honest = post(b, toolRecording(b, {"make", "normal", "OUT", Game}));
  json session = json::parse(waitForVerdict(b, honest));
  EXPECT_EQ(session.value("status", ""), "verified") << session.dump();
  EXPECT_EQ(session.value("player", ""), "anonymous");
  EXPECT_EQ(stopBoard(b), 0);
  removeBoardHome(b);
}

TEST(Verification, ABoardThatOnlyQueuedLeavesItsSessionsToTheNextBoard) {
  BoardProcess queued = startBoard({"--workers", "0"});
  KillsBoardAtEnd queuedEnds{queued};
  std::string id = post(queued, goldenRecording("page_up_held"));
  EXPECT_EQ(json::parse(waitForVerdict(queued, id, 1.5)).value("status", "pending"), "pending");
  EXPECT_EQ(stopBoard(queued), 0);
  BoardProcess working = startBoard({"--workers", "1"}, queued.home);
  KillsBoardAtEnd workingEnds{working};
  json session = json::parse(waitForVerdict(working, id));
  EXPECT_EQ(session.value("status", ""), "verified") << session.dump();
  EXPECT_EQ(stopBoard(working), 0);
  removeBoardHome(working);
}

TEST(Verification, AReplayOverItsCpuLimitIsRejectedAndTheBoardServesOn) {
  BoardProcess b = startBoard({"--workers", "2", "--cpu-seconds", CpuLimit});
  KillsBoardAtEnd bEnds{b};
  // Page Up held for 800 million tests of the key: a legal session of some weeks of sleeps,
  // whose replay the limit never lets reach its end.
  std::string longOne =
      post(b, toolRecording(b, {"hold", Golden + "page_up_held.rec", "OUT", "800000000"}));
  std::string shortOne = post(b, goldenRecording("page_up_held"));
  json quick = json::parse(waitForVerdict(b, shortOne));
  EXPECT_EQ(quick.value("status", ""), "verified");
  json slow = json::parse(waitForVerdict(b, longOne, 150));
  EXPECT_EQ(slow.value("status", ""), "rejected");
  EXPECT_NE(slow.value("reason", "").find("too long"), std::string::npos) << slow.dump();
  auto top = clientOf(b).Get("/api/top");
  ASSERT_TRUE(top);
  EXPECT_EQ(top->status, 200);
  EXPECT_EQ(stopBoard(b), 0);
  removeBoardHome(b);
}

} // namespace

namespace {

struct Ran {
  int status;
  std::string out;
};

// The game, with its output (both streams) and exit status.
Ran runGame(const std::string& options) {
  Ran ran{};
  ran.out = commandOutput(std::string(FAIRWAY_BIN) + " " + options + " 2>&1", ran.status);
  return ran;
}

TEST(GameSide, SubmitSaysWhatTheBoardDecidedInItsExitStatus) {
  BoardProcess b = startBoard({"--workers", "2"});
  KillsBoardAtEnd bEnds{b};
  std::string url = "http://127.0.0.1:" + std::to_string(b.port);
  Ran verified = runGame("--submit " + Golden + "deep_water.rec --board " + url + " --player Ann");
  EXPECT_EQ(verified.status, 0) << verified.out;
  EXPECT_EQ(verified.out, "run 1: verified, score 44820, rank 1 of 1\n");
  std::string diverged = b.home + "/diverged.rec";
  std::string tool = std::string(FAIRWAY_RECORDING_TOOL) + " diverge " + Golden;
  ASSERT_EQ(std::system((tool + "deep_water.rec " + diverged + " 2>/dev/null").c_str()), 0);
  Ran rejected = runGame("--submit " + diverged + " --board " + url);
  EXPECT_EQ(rejected.status, 1) << rejected.out;
  EXPECT_NE(rejected.out.find("rejected: replay diverged"), std::string::npos) << rejected.out;
  Ran badName = runGame("--submit " + diverged + " --board " + url + " --player ''");
  EXPECT_EQ(badName.status, 2) << badName.out;
  EXPECT_EQ(stopBoard(b), 0);
  Ran unreachable = runGame("--submit " + Golden + "deep_water.rec --board " + url + " --wait 5");
  EXPECT_EQ(unreachable.status, 3) << unreachable.out;
  EXPECT_NE(unreachable.out.find("cannot be reached"), std::string::npos) << unreachable.out;
  removeBoardHome(b);
}

} // namespace
