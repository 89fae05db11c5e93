// Both stores, SQLite and PostgreSQL, through the one interface: the schema and its migrations,
// one session for the same bytes however they arrive, leases, the order of the list, and what a
// removal takes with it.
#include "board/names.h"
#include "board/store.h"
#include "pg_test_server.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace board {
// GoogleTest finds this by the namespace of its argument, so it has to stand in board, beside
// StoreKind. Failures then name the store rather than print a raw value.
void PrintTo(StoreKind kind, std::ostream* out) {
  *out << (kind == StoreKind::Sqlite ? "sqlite" : "postgresql");
}
} // namespace board

namespace {

using namespace board;

// SQL straight on a store's own database, beside the interface.
bool sqliteRun(const std::string& path, const std::string& sql) {
  // A connection of its own, apart from the Store's. It is closed even when the open failed, since
  // SQLite usually hands out a handle then too, and closing a null one does nothing.
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// Gives the first column of the first row as text. No row, a NULL and an SQL error all come back
// as an empty string, so callers compare with a value that isn't empty.
std::string sqliteOne(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // A statement has to be finalized before its connection, or sqlite3_close refuses to close it.
    // On a null statement this does nothing.
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

struct StoreTest : ::testing::TestWithParam<StoreKind> {
  std::string folder;
  std::string path; // the file, or the database's URL
  Store store;
  void SetUp() override {
    // mkdtemp writes the folder's real name over the six X's, so it needs a writable string of the
    // test's own, which is then kept as folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "board-store-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    folder = pattern;
    path = GetParam() == StoreKind::Sqlite ? folder + "/board.sqlite" : freshDatabase();
    // No database was given, so there is nothing to open. TearDown still runs and removes the
    // folder, which is made for both kinds.
    if (path.empty()) return;
    std::string why;
    ASSERT_TRUE(openStore(store, path, why)) << why;
  }
  std::string one(const std::string& sql) {
    return GetParam() == StoreKind::Sqlite ? sqliteOne(path, sql) : queryOne(path, sql);
  }
  void change(const std::string& sql) {
    std::string why;
    // Only runSql fills why; for SQLite the message ends with the statement.
    EXPECT_TRUE(GetParam() == StoreKind::Sqlite ? sqliteRun(path, sql) : runSql(path, sql, why))
        << sql << ": " << why;
  }
  void TearDown() override {
    // Closed before its folder is removed, as the SQLite file lies in it. The upgrade test comes
    // here with its store already closed.
    closeStore(store);
    std::filesystem::remove_all(folder);
  }
  // The recording is made from the id, so different ids have different bytes and verifyNext or a
  // lease test can tell whose they are. Done means a new session: an id already stored would give
  // None and fail here.
  void submit(const std::string& id, int64_t at) {
    SessionStatus status;
    std::string why;
    ASSERT_EQ(submitSession(store, id, "", "bytes of " + id, at, status, why), Outcome::Done);
  }
  // Verifies the oldest pending session with the given runs' scores and skips.
  void verifyNext(std::vector<std::pair<int64_t, int>> runs, int64_t at, const char* player) {
    // The caller doesn't choose the session: the pending one with the smallest submit time is
    // taken, so calls must follow the order of the submits. Taking and finishing share the time
    // at, well inside the 60,000 ms lease.
    PendingSession p;
    std::string why;
    ASSERT_EQ(takePending(store, "me", 60000, at, p, why), Outcome::Done) << why;
    Verdict v;
    v.status = SessionStatus::Verified;
    v.player = player;
    for (size_t i = 0; i < runs.size(); ++i) {
      RunRow r;
      // Runs are numbered from 1, the number that readPicture and rankOf are asked for.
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

TEST_P(StoreTest, AStoreOfTheFirstSchemaIsUpgradedAndANewerOneIsRefused) {
  // A store as the first board left it, with a session verified and one pending.
  closeStore(store);
  // SetUp has already brought board.sqlite to the newest schema, so SQLite starts again in a
  // second file. PostgreSQL has just the one database, whose tables are dropped instead.
  std::string first = GetParam() == StoreKind::Sqlite ? folder + "/first.sqlite" : path;
  if (GetParam() == StoreKind::Postgres)
    change("DROP TABLE runs, pictures, sessions, schema_migrations");
  std::string why;
  // The last argument stops the migrations at version 1; the count of 1 below confirms it.
  ASSERT_TRUE(openStore(store, first, why, 1)) << why;
  SessionStatus status;
  ASSERT_EQ(submitSession(store, "old", "Ann", "bytes", 1, status, why), Outcome::Done);
  ASSERT_EQ(submitSession(store, "waiting", "", "bytes too", 2, status, why), Outcome::Done);
  closeStore(store);
  // one() and change() work on path, so it has to name the old store from here on. For PostgreSQL
  // the two are equal and the swap changes nothing.
  std::swap(first, path);
  EXPECT_EQ(one("SELECT COUNT(*) FROM schema_migrations"), "1");
  ASSERT_TRUE(openStore(store, path, why)) << why;
  // Takes "old", sent at 1, before "waiting", sent at 2. That a session stored under the first
  // schema can be leased and finished shows that its row survived the upgrade.
  verifyNext({{300, 0}}, 5, "Ann");
  EXPECT_EQ(one("SELECT COUNT(*) FROM schema_migrations"), std::to_string(SchemaVersion));
  EXPECT_EQ(one("SELECT attempts || ' ' || verified_by FROM sessions WHERE id = 'old'"), "1 me");
  PendingSession p;
  ASSERT_EQ(takePending(store, "later", 1000, 10, p, why), Outcome::Done) << why;
  EXPECT_EQ(p.id, "waiting");
  // Attempts are counted per session: the lease on "old" didn't add to this one.
  EXPECT_EQ(p.attempt, 1);
  closeStore(store);
  // Opening again applies nothing twice; a store from a newer board is refused.
  ASSERT_TRUE(openStore(store, path, why)) << why;
  closeStore(store);
  // A row one above SchemaVersion is enough to pose as a newer board's store; no table has to
  // change.
  change("INSERT INTO schema_migrations VALUES (" + std::to_string(SchemaVersion + 1) +
         ", 'from the future', 0)");
  EXPECT_FALSE(openStore(store, path, why));
  EXPECT_NE(why.find("schema version " + std::to_string(SchemaVersion + 1)), std::string::npos)
      << why;
}

TEST_P(StoreTest, AStoreThatCannotBeUsedIsRefusedWithItsReason) {
  std::string other;
  if (GetParam() == StoreKind::Sqlite) {
    other = folder + "/notes.txt";
    // The file must have some text in it: SQLite takes an empty file for a new database and would
    // open it.
    FILE* f = std::fopen(other.c_str(), "w");
    std::fputs("these are not the tables you are looking for, not at all, not one of them\n", f);
    std::fclose(f);
  } else {
    other = path;
    // Changes the database's name within the URL and keeps the server, so the connection is
    // refused for the database alone.
    other.replace(other.find("t_"), 2, "missing_");
  }
  Store second;
  std::string why;
  EXPECT_FALSE(openStore(second, other, why));
  // The reason has to name the store, but the part of a URL after '?' isn't asked for. A path
  // without '?' is searched for whole, as find then gives npos.
  EXPECT_NE(why.find(other.substr(0, other.find('?'))), std::string::npos) << why;
}

TEST_P(StoreTest, TheSameBytesSentAtOnceAreOneSessionAndKeepTheFirstName) {
  std::vector<std::thread> senders;
  std::atomic<int> created{0};
  // All ten share one Store and one id, and differ only in the player's name.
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
  // Which thread came first isn't fixed, so the name is read here and compared after the later
  // submit, rather than expected to be "player 0".
  SessionInfo info;
  std::string why;
  ASSERT_EQ(readSession(store, "same", info, why), Outcome::Done);
  SessionStatus status;
  // None means that the session was there already; status is filled in all the same, as the last
  // check shows.
  EXPECT_EQ(submitSession(store, "same", "later", "bytes", 2, status, why), Outcome::None);
  SessionInfo again;
  readSession(store, "same", again, why);
  EXPECT_EQ(again.player, info.player);
  EXPECT_EQ(status, SessionStatus::Pending);
}

TEST_P(StoreTest, AVerdictIsWrittenOnlyWhileTheLeaseIsHeld) {
  submit("a", 1);
  PendingSession p;
  std::string why;
  // A lease is a length from the time given: taken at 10 for 1000 ms it holds until 1010, so the
  // second worker gets nothing at 500.
  ASSERT_EQ(takePending(store, "first", 1000, 10, p, why), Outcome::Done);
  EXPECT_EQ(p.recording, "bytes of a");
  PendingSession none;
  EXPECT_EQ(takePending(store, "second", 1000, 500, none, why), Outcome::None);
  // Renewed by its holder only, the lease lasts on.
  EXPECT_EQ(renewLease(store, "a", "second", 9000, why), Outcome::None);
  // A renewal gives the new end itself, not a length. The lease now runs to 3000, which is why
  // 2000 finds nothing and 4000 succeeds.
  EXPECT_EQ(renewLease(store, "a", "first", 3000, why), Outcome::Done);
  EXPECT_EQ(takePending(store, "second", 1000, 2000, none, why), Outcome::None);
  // The first lease has run out: another may take it, and the first may no longer write.
  ASSERT_EQ(takePending(store, "second", 1000, 4000, none, why), Outcome::Done);
  // The status is left at its default, which is read back below as Rejected.
  Verdict v;
  v.reason = "diverged";
  EXPECT_EQ(finishSession(store, "a", "first", v, 4100, why), Outcome::None);
  EXPECT_EQ(finishSession(store, "a", "second", v, 4100, why), Outcome::Done);
  // Sent again, as after an answer lost on the way: its own verdict, nothing written twice.
  EXPECT_EQ(finishSession(store, "a", "second", v, 4200, why), Outcome::Done);
  SessionInfo info;
  readSession(store, "a", info, why);
  EXPECT_EQ(info.status, SessionStatus::Rejected);
  EXPECT_EQ(info.reason, "diverged");
  // The lease ended long before 99999, but a session with a verdict is no longer pending and isn't
  // handed out again.
  EXPECT_EQ(takePending(store, "third", 1000, 99999, none, why), Outcome::None);
}

TEST_P(StoreTest, TheListIsBestFirstTiesByEarlierVerificationWithItsFilters) {
  const int64_t day = 24 * 3600 * 1000;
  const int64_t now = 100 * day;
  submit("old", 1);
  submit("tie", 2);
  submit("new", 3);
  // The submit times 1, 2 and 3 settle who gets what: "old" goes to Ann, "tie" to Bob and "new" to
  // Cid.
  verifyNext({{500, 0}, {900, 2}}, now - 8 * day, "Ann");
  verifyNext({{500, 0}}, now - 2 * day, "Bob");
  verifyNext({{700, 1}}, now - day, "Cid");
  std::string why;
  // Ann's 500 comes before Bob's because it was verified six days earlier. Week drops both of
  // Ann's runs, verified eight days before now; withoutSkips drops the 900 with 2 skips and the
  // 700 with 1.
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
  // Bob's 500 stands behind 900, 700 and Ann's earlier 500, so it is fourth of four: a tie doesn't
  // share a rank.
  int64_t rank = 0, total = 0;
  ASSERT_EQ(rankOf(store, "tie", 1, rank, total, why), Outcome::Done);
  EXPECT_EQ(rank, 4);
  EXPECT_EQ(total, 4);
  std::vector<RunRow> two;
  // Four runs are stored, so a limit of 2 really cuts the list.
  readTop(store, {Period::All, false, 2, now}, two, why);
  EXPECT_EQ(two.size(), 2u);
}

TEST_P(StoreTest, ARemovalTakesTheSessionItsRunsAndPictures) {
  submit("gone", 1);
  verifyNext({{100, 0}}, 5, "Dee");
  std::string why, png;
  // Read once before the removal, so that None afterwards means that the picture went and not that
  // it was never stored.
  ASSERT_EQ(readPicture(store, "gone", 1, png, why), Outcome::Done);
  EXPECT_EQ(png, "png");
  EXPECT_EQ(removeSession(store, "gone", why), Outcome::Done);
  EXPECT_EQ(readPicture(store, "gone", 1, png, why), Outcome::None);
  std::vector<RunRow> rows;
  readTop(store, {Period::All, false, 10, 10}, rows, why);
  EXPECT_TRUE(rows.empty());
  // Removing an id that isn't there is no error but None.
  EXPECT_EQ(removeSession(store, "gone", why), Outcome::None);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) {
                           // These become part of the tests' names, where GoogleTest takes only
                           // letters, digits and underscores.
                           return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
                         });

} // namespace
