// Several real boards on one PostgreSQL: many sessions spread over them, a board killed in the
// middle of its work, and the server stopped for a while under load.
#include "board_process.h"
#include "pg_test_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

#ifdef FAIRWAY_TESTS_SANITIZED
// Sanitized builds run slower, so the tests use fewer sessions and longer waits: the first one
// takes 60 sessions and 600 seconds in place of 300 and 240.
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

// Distinct short sessions played by the scripted game, each on a course of its own seed.
std::vector<std::string> makeRecordings(int count) {
  // mkdtemp replaces the X's in place, so from then on pattern is the real directory's name.
  std::string pattern = (std::filesystem::temp_directory_path() / "board-recs-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  // Sized before the threads start: each writes only to its own element and the vector never
  // moves, so no lock is needed.
  std::vector<std::string> out(static_cast<size_t>(count));
  std::vector<std::thread> makers;
  std::atomic<int> next{0};
  for (int m = 0; m < 6; ++m)
    makers.emplace_back([&] {
      // next++ gives each index to exactly one thread; a thread ends when the index it draws is
      // past the last.
      for (int i; (i = next++) < count;) {
        std::string file = pattern + "/" + std::to_string(i) + ".rec";
        std::string command = std::string("'") + FAIRWAY_RECORDING_TOOL + "' make normal '" + file +
                              "' '" + FAIRWAY_SOURCE_DIR "/game' " + std::to_string(i) +
                              " >/dev/null 2>&1";
        // A failed run leaves its element empty. The check after the joins reports it, while the
        // list keeps its full length.
        if (std::system(command.c_str()) == 0) out[static_cast<size_t>(i)] = readWhole(file);
      }
    });
  for (std::thread& t : makers)
    t.join();
  std::filesystem::remove_all(pattern);
  for (const std::string& r : out)
    if (r.empty()) ADD_FAILURE() << "the recording tool made no recording";
  return out;
}

// The upload limits sit well above what the tests send: at most eight senders at once, and 330
// posts in the largest test if none is refused.
std::vector<std::string> boardOptions(const std::string& url, int workers, int leaseSeconds) {
  return {"--store",
          url,
          "--workers",
          std::to_string(workers),
          "--lease-seconds",
          std::to_string(leaseSeconds),
          "--uploads-at-once",
          "32",
          "--uploads-per-minute",
          "100000"};
}

// Posts until the board takes it; the statuses of the refusals on the way.
std::vector<int> submitUntilTaken(const BoardProcess& board, const std::string& recording,
                                  std::string& id, std::string& refusal, double seconds = 60) {
  std::vector<int> refused;
  httplib::Client client = clientOf(board);
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    auto res = client.Post("/api/sessions", recording, "application/octet-stream");
    if (res && (res->status == 202 || res->status == 200)) {
      id = json::parse(res->body).value("id", "");
      return refused;
    }
    // 0 stands for no HTTP answer at all, such as a refused or broken connection.
    refused.push_back(res ? res->status : 0);
    // Keeps the first refusal's text only; later ones, even from another call with the same
    // string, do not replace it.
    if (res && refusal.empty()) refusal = res->body;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Running out of time marks the test failed but still returns, so a sender thread goes on with
  // its next recording.
  ADD_FAILURE() << "the board never took a recording";
  return refused;
}

// Waits until the shared queue is empty as the board's health check reports it.
bool queueEmptied(const BoardProcess& board, double seconds) {
  httplib::Client client = clientOf(board);
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    auto res = client.Get("/healthz");
    // The default of -1 keeps an answer without a pending field from passing as an empty queue.
    if (res && res->status == 200 && json::parse(res->body).value("pending", -1) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

// Every session sent has one verdict, verified, with the one run its script plays.
void expectOneVerdictEach(const std::string& url, size_t sessions) {
  const std::string n = std::to_string(sessions);
  // Compared as text, since queryOne hands back the value as a string.
  EXPECT_EQ(queryOne(url, "SELECT COUNT(*) FROM sessions"), n);
  EXPECT_EQ(queryOne(url, "SELECT COUNT(*) FROM sessions WHERE status = 'verified'"), n)
      << queryOne(url, "SELECT string_agg(DISTINCT reason, '; ') FROM sessions");
  EXPECT_EQ(queryOne(url, "SELECT COUNT(*) FROM runs"), n);
  // The count of runs alone would miss one session with two runs beside another with none; the
  // distinct sessions would then be one short.
  EXPECT_EQ(queryOne(url, "SELECT COUNT(DISTINCT session) FROM runs WHERE run = 1"
                          " AND end_reason = 'escape' AND level = 1"),
            n);
  EXPECT_EQ(queryOne(url, "SELECT COUNT(*) FROM pictures"), n);
}

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
size_t count(const std::string& text, const std::string& piece) {
  size_t found = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++found;
  return found;
}

TEST(Boards, ThreeBoardsOnOneStoreGiveEverySessionOneVerdict) {
  std::string url = freshDatabase();
  if (url.empty()) return;
  const int sessions = Sanitized ? 60 : 300;
  std::vector<std::string> recordings = makeRecordings(sessions);
  ASSERT_EQ(recordings.size(), size_t(sessions));
  BoardProcess boards[3];
  // The guards exist before any board starts, so an ASSERT that leaves the loop early still runs
  // them for the boards already up.
  KillsBoardAtEnd kills[] = {{boards[0]}, {boards[1]}, {boards[2]}};
  for (BoardProcess& b : boards) {
    b = startBoard(boardOptions(url, Sanitized ? 2 : 3, 30));
    ASSERT_GT(b.port, 0);
  }
  std::vector<std::thread> senders;
  std::atomic<int> next{0};
  for (int c = 0; c < 8; ++c)
    senders.emplace_back([&] {
      for (int i; (i = next++) < sessions;) {
        std::string id, refusal;
        submitUntilTaken(boards[i % 3], recordings[size_t(i)], id, refusal);
        // Now and then the same bytes to another board as well: still one session.
        if (i % 10 == 0) submitUntilTaken(boards[(i + 1) % 3], recordings[size_t(i)], id, refusal);
      }
    });
  for (std::thread& t : senders)
    t.join();
  // Asking one board is enough, because the queue is shared by all three.
  EXPECT_TRUE(queueEmptied(boards[0], Sanitized ? 600 : 240));
  expectOneVerdictEach(url, size_t(sessions));
  size_t lines = 0;
  for (BoardProcess& b : boards) {
    std::string said = boardErrors(b);
    size_t mine = count(said, " verified (");
    // Without this the test could pass with one board doing all the work.
    EXPECT_GT(mine, 0u) << "a board verified nothing";
    lines += mine;
    EXPECT_EQ(stopBoard(b), 0);
    removeBoardHome(b);
  }
  // The database would show one verdict even if two boards had verified the same session; the sum
  // of their log lines would then be too high.
  EXPECT_EQ(lines, size_t(sessions));
}

TEST(Boards, ABoardKilledMidVerificationLosesNothing) {
  std::string url = freshDatabase();
  if (url.empty()) return;
  const int sessions = Sanitized ? 8 : 40;
  std::vector<std::string> recordings = makeRecordings(sessions);
  // The three-second lease lets the other boards take over the abandoned sessions soon after the
  // kill.
  BoardProcess victim = startBoard(boardOptions(url, 4, 3));
  KillsBoardAtEnd killsVictim{victim};
  ASSERT_GT(victim.port, 0);
  std::vector<std::string> ids(recordings.size());
  for (size_t i = 0; i < recordings.size(); ++i) {
    std::string refusal;
    submitUntilTaken(victim, recordings[i], ids[i], refusal);
  }
  // Killed while it holds leases: its children die with it, its leases only run out.
  const std::string held = "SELECT COUNT(*) FROM sessions WHERE status = 'pending' AND"
                           " lease_owner LIKE 'pid " +
                           std::to_string(victim.pid) + " on %'";
  // Polls closely so that the kill comes while sessions are leased, and gives up after 30 seconds.
  auto end = Clock::now() + std::chrono::seconds(30);
  while (queryOne(url, held) == "0" && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const pid_t victimPid = victim.pid;
  kill(victim.pid, SIGKILL);
  // Once this returns the board is surely gone, so the count of held sessions below can no longer
  // be changed by it.
  waitpid(victim.pid, nullptr, 0);
  // After waitpid the number may belong to another process, so it is cleared here; victimPid keeps
  // it for the query at the end.
  victim.pid = -1;
  const int orphaned = std::atoi(queryOne(url, held).c_str());
  // With nothing held at the kill, the checks on retaken sessions would prove nothing.
  EXPECT_GT(orphaned, 0);
  BoardProcess others[2];
  KillsBoardAtEnd kills[] = {{others[0]}, {others[1]}};
  for (BoardProcess& b : others) {
    b = startBoard(boardOptions(url, 2, 3));
    ASSERT_GT(b.port, 0);
  }
  EXPECT_TRUE(queueEmptied(others[0], Sanitized ? 300 : 120));
  expectOneVerdictEach(url, recordings.size());
  // What it held was taken again once its leases ran out, and verified by the others.
  EXPECT_GE(std::atoi(queryOne(url, "SELECT COUNT(*) FROM sessions WHERE attempts > 1").c_str()),
            orphaned);
  // No session that needed a second attempt may carry the dead board's name as its verifier.
  EXPECT_EQ(queryOne(url, "SELECT COUNT(*) FROM sessions WHERE attempts > 1 AND verified_by LIKE"
                          " 'pid " +
                              std::to_string(victimPid) + " on %'"),
            "0");
  for (BoardProcess& b : others) {
    EXPECT_EQ(stopBoard(b), 0);
    removeBoardHome(b);
  }
  removeBoardHome(victim);
}

TEST(Boards, TheServerStoppedUnderLoadLosesNoSubmissionAndTheBoardsGoOn) {
  // This test halts the database server, so it runs one of its own.
  OwnServer server = startOwnServer();
  RemovesServerAtEnd removes{server};
  if (server.url.empty()) return;
  const int sessions = Sanitized ? 12 : 40;
  std::vector<std::string> recordings = makeRecordings(sessions);
  BoardProcess boards[2];
  KillsBoardAtEnd kills[] = {{boards[0]}, {boards[1]}};
  for (BoardProcess& b : boards) {
    b = startBoard(boardOptions(server.url, 2, 30));
    ASSERT_GT(b.port, 0);
  }
  std::atomic<int> next{0}, unavailable{0};
  std::string reason;
  // Four senders may write reason at the same time.
  std::mutex reasonLock;
  std::vector<std::thread> senders;
  // The submissions spread over six seconds, the server away from the second to the fifth.
  const auto start = Clock::now();
  // 40 sessions go out 150 ms apart, 12 sessions 500 ms apart.
  const auto spacing = std::chrono::milliseconds(6000 / sessions);
  for (int c = 0; c < 4; ++c)
    senders.emplace_back([&] {
      for (int i; (i = next++) < sessions;) {
        // A time already past returns at once, so a sender held up by refusals catches up with the
        // schedule.
        std::this_thread::sleep_until(start + i * spacing);
        std::string id, refusal;
        for (int status : submitUntilTaken(boards[i % 2], recordings[size_t(i)], id, refusal))
          if (status == 503) ++unavailable;
        if (!refusal.empty()) {
          std::lock_guard<std::mutex> hold(reasonLock);
          reason = refusal;
        }
      }
    });
  std::this_thread::sleep_until(start + std::chrono::seconds(1));
  ASSERT_TRUE(haltOwnServer(server));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  ASSERT_TRUE(restartOwnServer(server));
  for (std::thread& t : senders)
    t.join();
  // At least one 503 that names the cause shows that submissions really met the outage, rather
  // than falling before or after it.
  EXPECT_GT(unavailable, 0);
  EXPECT_NE(reason.find("unreachable"), std::string::npos) << reason;
  for (BoardProcess& b : boards)
    EXPECT_TRUE(queueEmptied(b, Sanitized ? 300 : 120));
  expectOneVerdictEach(server.url, recordings.size());
  for (BoardProcess& b : boards) {
    EXPECT_EQ(stopBoard(b), 0) << "a board did not live through it";
    removeBoardHome(b);
  }
  // A board whose store is away at its start says so and ends.
  ASSERT_TRUE(haltOwnServer(server));
  // Port 0 lets the system pick a free one. popen reads only standard output, so the error stream
  // is joined to it.
  std::string command = std::string("'") + FAIRWAY_BOARD_BIN + "' --listen 127.0.0.1:0 --store '" +
                        server.url + "' 2>&1";
  FILE* out = popen(command.c_str(), "r");
  std::string said;
  char buffer[512];
  // Reads until the output closes, which happens when the board ends.
  while (out && std::fgets(buffer, sizeof buffer, out))
    said += buffer;
  // If popen failed, -1 yields an exit status of 255, so the check for 1 fails as well.
  int status = out ? pclose(out) : -1;
  EXPECT_EQ(WEXITSTATUS(status), 1) << said;
  EXPECT_NE(said.find("cannot reach the store"), std::string::npos) << said;
}

} // namespace
