// The PostgreSQL store where it differs from one file: several pools (as several boards) on one
// server, the server going away and coming back, and passwords kept out of the command line.
#include "board/store.h"
#include "pg_test_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace {

using namespace board;
using Clock = std::chrono::steady_clock;

// Runs stores against databases supplied by the helpers in pg_test_server.h and checks the
// answers, both through the store's own functions and by SQL sent past it. Sessions go in with
// submitSession, are claimed with takePending and closed with finishSession, whose verdict is
// built here with runs scoring 100, 200 and so on. A test returns at once when its URL is empty,
// because the helper has already reported the skip or failure.
Verdict verdictWith(int runs, const std::string& player) {
  Verdict v;
  v.status = SessionStatus::Verified;
  v.player = player;
  for (int i = 1; i <= runs; ++i) {
    RunRow r;
    r.run = i;
    r.score = 100 * i;
    r.end = "tank";
    // The explicit length 5 keeps the zero byte, where a plain C string would end; the player's
    // name makes the picture differ by worker.
    r.picture = std::string("\x89PNG\0", 5) + player;
    v.runs.push_back(r);
  }
  return v;
}

TEST(PgStore, BoardsSharingAStoreGiveEachSessionOneVerdict) {
  std::string url = freshDatabase();
  if (url.empty()) return;
  constexpr int Boards = 3, Workers = 4, Sessions = 150;
  Store stores[Boards];
  std::string why;
  for (Store& s : stores)
    ASSERT_TRUE(openStore(s, url, why)) << why;
  for (int i = 0; i < Sessions; ++i) {
    // Every session sent to two boards at once: one of them makes it.
    std::atomic<int> made{0};
    std::thread a([&] {
      SessionStatus status;
      std::string w;
      made += submitSession(stores[0], "s" + std::to_string(i), "", "rec", i, status, w) ==
              Outcome::Done;
    });
    SessionStatus status;
    std::string w;
    made +=
        submitSession(stores[1], "s" + std::to_string(i), "", "rec", i, status, w) == Outcome::Done;
    // Joined before the assertion: a failed ASSERT returns, and destroying a thread still joinable
    // would end the whole process.
    a.join();
    ASSERT_EQ(made, 1) << "session " << i;
  }
  std::mutex lock;
  std::map<std::string, int> taken, written;
  std::vector<std::thread> workers;
  for (int b = 0; b < Boards; ++b)
    for (int k = 0; k < Workers; ++k)
      workers.emplace_back([&, b, k] {
        std::string owner = "board " + std::to_string(b) + " worker " + std::to_string(k);
        for (;;) {
          PendingSession p;
          std::string w;
          Outcome got = takePending(stores[b], owner, 60000, 1000, p, w);
          if (got != Outcome::Done) {
            // None is the expected end: all sessions were submitted before the workers started, so
            // an empty queue stays empty.
            EXPECT_EQ(got, Outcome::None) << w;
            return;
          }
          Outcome done = finishSession(stores[b], p.id, owner, verdictWith(2, owner), 2000, w);
          // Taken only after both store calls, so the lock guards the maps while the workers still
          // race each other in the store.
          std::lock_guard<std::mutex> hold(lock);
          ++taken[p.id];
          if (done == Outcome::Done) ++written[p.id];
          EXPECT_EQ(done, Outcome::Done) << w;
        }
      });
  for (std::thread& t : workers)
    t.join();
  EXPECT_EQ(taken.size(), size_t{Sessions});
  EXPECT_EQ(written.size(), size_t{Sessions});
  for (auto& [id, times] : taken)
    EXPECT_EQ(times, 1) << id;
  // Two runs per verdict and 150 sessions make 300 rows; a verdict written twice could not hide
  // here.
  EXPECT_EQ(queryOne(url, "SELECT COUNT(*) FROM runs"), std::to_string(2 * Sessions));
  EXPECT_EQ(queryOne(url, "SELECT COUNT(*) FROM sessions WHERE status <> 'verified'"), "0");
  for (Store& s : stores)
    closeStore(s);
}

TEST(PgStore, AServerAwayIsAnsweredWithItsReasonAndTheStoreComesBackByItself) {
  OwnServer server = startOwnServer();
  // Declared before the first return, so every way out of the test removes the server; it holds a
  // reference and is destroyed before server is.
  RemovesServerAtEnd removes{server};
  if (server.url.empty()) return;
  Store store;
  std::string why;
  ASSERT_TRUE(openStore(store, server.url, why)) << why;
  SessionStatus status;
  ASSERT_EQ(submitSession(store, "before", "", "rec", 1, status, why), Outcome::Done) << why;
  ASSERT_TRUE(haltOwnServer(server));
  // Every request fails promptly with the reason, however many connections the pool held.
  auto start = Clock::now();
  for (int i = 0; i < 20; ++i) {
    // Cleared so that the reason found below comes from this request and not the one before.
    why.clear();
    EXPECT_EQ(submitSession(store, "during", "", "rec", 2, status, why), Outcome::Failed);
    EXPECT_NE(why.find("unreachable"), std::string::npos) << why;
  }
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  int64_t pending = 0, oldest = 0;
  EXPECT_EQ(queueState(store, pending, oldest, why), Outcome::Failed);
  ASSERT_TRUE(restartOwnServer(server));
  Outcome back = Outcome::Failed;
  auto deadline = Clock::now() + std::chrono::seconds(20);
  // The same store is used throughout without being reopened; any answer other than Failed ends
  // the wait.
  while (back == Outcome::Failed && Clock::now() < deadline) {
    back = submitSession(store, "after", "", "rec", 3, status, why);
    if (back == Outcome::Failed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(back, Outcome::Done) << why;
  ASSERT_EQ(queueState(store, pending, oldest, why), Outcome::Done) << why;
  EXPECT_EQ(pending, 2); // "before" and "after": nothing was kept of "during"
  closeStore(store);
  Store late;
  ASSERT_TRUE(haltOwnServer(server));
  EXPECT_FALSE(openStore(late, server.url, why));
  EXPECT_NE(why.find("cannot reach the store postgresql:///board"), std::string::npos) << why;
}

TEST(PgStore, APasswordComesFromThePasswordFileNeverTheConnectionString) {
  std::string url = freshDatabase();
  if (url.empty()) return;
  std::string why;
  // Roles belong to the whole server and outlast the database. An earlier run's grants went with
  // the database that freshDatabase dropped, so they do not block DROP ROLE.
  ASSERT_TRUE(runSql(url,
                     "DROP ROLE IF EXISTS keeper; CREATE ROLE keeper LOGIN PASSWORD 's3cret';"
                     "GRANT ALL ON SCHEMA public TO keeper",
                     why))
      << why;
  std::string database = url.substr(std::string("postgresql:///").size());
  database = database.substr(0, database.find('?'));
  std::string host = url.substr(url.find("host=") + 5);
  host = host.substr(0, host.find('&'));
  std::string asKeeper = "postgresql:///" + database + "?host=" + host + "&user=keeper";
  Store store;
  EXPECT_FALSE(openStore(store, "postgresql://keeper:s3cret@/" + database + "?host=" + host, why));
  EXPECT_NE(why.find("password file"), std::string::npos) << why;
  EXPECT_EQ(why.find("s3cret"), std::string::npos) << why;
  closeStore(store);
  // libpq prefers PGPASSWORD to the password file, so a value left in the environment would decide
  // the result.
  unsetenv("PGPASSWORD");
  std::string file = (std::filesystem::temp_directory_path() / ("pgpass-" + database)).string();
  {
    std::ofstream out(file);
    out << "*:*:" << database << ":keeper:s3cret\n";
  }
  // On Unix, libpq ignores a password file that group or others can access.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
  // Without a usable file the server must refuse keeper; otherwise the success below would not
  // prove that the file was read.
  setenv("PGPASSFILE", "/nonexistent", 1);
  EXPECT_FALSE(openStore(store, asKeeper, why));
  EXPECT_NE(why.find("password"), std::string::npos) << why;
  closeStore(store);
  setenv("PGPASSFILE", file.c_str(), 1);
  EXPECT_TRUE(openStore(store, asKeeper, why)) << why;
  closeStore(store);
  unsetenv("PGPASSFILE");
  std::filesystem::remove(file);
}

} // namespace
