// The SQLite store: its schema and migrations, one session for the same bytes however they
// arrive, leases, the order of the list, and what a removal takes with it.
#include "board/names.h"
#include "board/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using namespace board;

struct StoreTest : ::testing::Test {
  std::string folder;
  std::string path;
  Store store;
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "board-store-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    folder = pattern;
    path = folder + "/board.sqlite";
    std::string why;
    ASSERT_TRUE(openStore(store, path, why)) << why;
  }
  void TearDown() override {
    closeStore(store);
    std::filesystem::remove_all(folder);
  }
  void submit(const std::string& id, int64_t at) {
    SessionStatus status;
    std::string why;
    ASSERT_EQ(submitSession(store, id, "", "bytes of " + id, at, status, why), Outcome::Done);
  }
  // Verifies the oldest pending session with the given runs' scores and skips.
  void verifyNext(std::vector<std::pair<int64_t, int>> runs, int64_t at, const char* player) {
    PendingSession p;
    std::string why;
    ASSERT_EQ(takePending(store, "me", 60000, at, p, why), Outcome::Done) << why;
    Verdict v;
    v.status = SessionStatus::Verified;
    v.player = player;
    for (size_t i = 0; i < runs.size(); ++i) {
      RunRow r;
      r.run = static_cast<int>(i + 1);
      r.score = runs[i].first;
      r.skips = runs[i].second;
      r.end = "mine";
      r.picture = "png";
      v.runs.push_back(r);
    }
    ASSERT_EQ(finishSession(store, p.id, "me", v, at, why), Outcome::Done) << why;
  }
};

TEST_F(StoreTest, SchemaVersionOneIsRecordedAndANewerStoreIsRefused) {
  closeStore(store);
  std::string why;
  ASSERT_TRUE(openStore(store, path, why)) << why; // opening again applies nothing twice
  closeStore(store);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT group_concat(version) FROM schema_migrations", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "1");
  sqlite3_finalize(st);
  sqlite3_exec(db, "INSERT INTO schema_migrations VALUES (2, 'from the future', 0)", nullptr,
               nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_FALSE(openStore(store, path, why));
  EXPECT_NE(why.find("schema version 2"), std::string::npos) << why;
  std::filesystem::remove(path);
  ASSERT_TRUE(openStore(store, path, why)) << why;
}

TEST_F(StoreTest, AFileThatIsNoDatabaseIsRefusedWithItsReason) {
  std::string other = folder + "/notes.txt";
  FILE* f = std::fopen(other.c_str(), "w");
  std::fputs("these are not the tables you are looking for, not at all, not one of them\n", f);
  std::fclose(f);
  Store second;
  std::string why;
  EXPECT_FALSE(openStore(second, other, why));
  EXPECT_NE(why.find(other), std::string::npos) << why;
}

TEST_F(StoreTest, TheSameBytesSentAtOnceAreOneSessionAndKeepTheFirstName) {
  std::vector<std::thread> senders;
  std::atomic<int> created{0};
  for (int i = 0; i < 10; ++i)
    senders.emplace_back([&, i] {
      SessionStatus status;
      std::string why;
      if (submitSession(store, "same", "player " + std::to_string(i), "bytes", 1, status, why) ==
          Outcome::Done)
        ++created;
    });
  for (std::thread& t : senders)
    t.join();
  EXPECT_EQ(created, 1);
  SessionInfo info;
  std::string why;
  ASSERT_EQ(readSession(store, "same", info, why), Outcome::Done);
  SessionStatus status;
  EXPECT_EQ(submitSession(store, "same", "later", "bytes", 2, status, why), Outcome::None);
  SessionInfo again;
  readSession(store, "same", again, why);
  EXPECT_EQ(again.player, info.player);
  EXPECT_EQ(status, SessionStatus::Pending);
}

TEST_F(StoreTest, AVerdictIsWrittenOnlyWhileTheLeaseIsHeld) {
  submit("a", 1);
  PendingSession p;
  std::string why;
  ASSERT_EQ(takePending(store, "first", 1000, 10, p, why), Outcome::Done);
  EXPECT_EQ(p.recording, "bytes of a");
  PendingSession none;
  EXPECT_EQ(takePending(store, "second", 1000, 500, none, why), Outcome::None);
  // Renewed by its holder only, the lease lasts on.
  EXPECT_EQ(renewLease(store, "a", "second", 9000, why), Outcome::None);
  EXPECT_EQ(renewLease(store, "a", "first", 3000, why), Outcome::Done);
  EXPECT_EQ(takePending(store, "second", 1000, 2000, none, why), Outcome::None);
  // The first lease has run out: another may take it, and the first may no longer write.
  ASSERT_EQ(takePending(store, "second", 1000, 4000, none, why), Outcome::Done);
  Verdict v;
  v.reason = "diverged";
  EXPECT_EQ(finishSession(store, "a", "first", v, 4100, why), Outcome::None);
  EXPECT_EQ(finishSession(store, "a", "second", v, 4100, why), Outcome::Done);
  SessionInfo info;
  readSession(store, "a", info, why);
  EXPECT_EQ(info.status, SessionStatus::Rejected);
  EXPECT_EQ(info.reason, "diverged");
  EXPECT_EQ(takePending(store, "third", 1000, 99999, none, why), Outcome::None);
}

TEST_F(StoreTest, TheListIsBestFirstTiesByEarlierVerificationWithItsFilters) {
  const int64_t day = 24 * 3600 * 1000;
  const int64_t now = 100 * day;
  submit("old", 1);
  submit("tie", 2);
  submit("new", 3);
  verifyNext({{500, 0}, {900, 2}}, now - 8 * day, "Ann");
  verifyNext({{500, 0}}, now - 2 * day, "Bob");
  verifyNext({{700, 1}}, now - day, "Cid");
  std::string why;
  struct Case {
    Period period;
    bool withoutSkips;
    std::vector<std::string> players;
    std::vector<int64_t> scores;
  } cases[] = {
      {Period::All, false, {"Ann", "Cid", "Ann", "Bob"}, {900, 700, 500, 500}},
      {Period::Week, false, {"Cid", "Bob"}, {700, 500}},
      {Period::All, true, {"Ann", "Bob"}, {500, 500}},
  };
  for (const Case& c : cases) {
    std::vector<RunRow> rows;
    ASSERT_EQ(readTop(store, {c.period, c.withoutSkips, 10, now}, rows, why), Outcome::Done);
    std::vector<std::string> players;
    std::vector<int64_t> scores;
    for (const RunRow& r : rows) {
      players.push_back(r.player);
      scores.push_back(r.score);
    }
    EXPECT_EQ(players, c.players);
    EXPECT_EQ(scores, c.scores);
  }
  int64_t rank = 0, total = 0;
  ASSERT_EQ(rankOf(store, "tie", 1, rank, total, why), Outcome::Done);
  EXPECT_EQ(rank, 4);
  EXPECT_EQ(total, 4);
  std::vector<RunRow> two;
  readTop(store, {Period::All, false, 2, now}, two, why);
  EXPECT_EQ(two.size(), 2u);
}

TEST_F(StoreTest, ARemovalTakesTheSessionItsRunsAndPictures) {
  submit("gone", 1);
  verifyNext({{100, 0}}, 5, "Dee");
  std::string why, png;
  ASSERT_EQ(readPicture(store, "gone", 1, png, why), Outcome::Done);
  EXPECT_EQ(png, "png");
  EXPECT_EQ(removeSession(store, "gone", why), Outcome::Done);
  EXPECT_EQ(readPicture(store, "gone", 1, png, why), Outcome::None);
  std::vector<RunRow> rows;
  readTop(store, {Period::All, false, 10, 10}, rows, why);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(removeSession(store, "gone", why), Outcome::None);
}

} // namespace
