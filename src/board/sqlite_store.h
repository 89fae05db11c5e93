// The SQLite store: one file, one writing connection, a few reading ones (WAL lets them read
// while it writes). Reached only through store.h.
#pragma once

#include "board/store.h"

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace board {

constexpr int SqliteReaders = 16;
constexpr int SqliteBusyMs = 5000;

struct SqliteStore {
  std::mutex writeLock;
  sqlite3* writer = nullptr;
  std::mutex readLock;
  std::condition_variable readFree;
  std::vector<sqlite3*> idleReaders;
  std::vector<sqlite3*> allReaders;
};

namespace sqlite_store {

bool open(Store& store, const std::string& path, int upTo, std::string& why);
void close(Store& store);

Outcome submit(SqliteStore& s, const std::string& id, const std::string& player,
               const std::string& recording, int64_t now, SessionStatus& status, std::string& why);
Outcome take(SqliteStore& s, const std::string& owner, int64_t leaseMs, int64_t now,
             PendingSession& out, std::string& why);
Outcome renew(SqliteStore& s, const std::string& id, const std::string& owner, int64_t until,
              std::string& why);
Outcome finish(SqliteStore& s, const std::string& id, const std::string& owner,
               const Verdict& verdict, int64_t now, std::string& why);
Outcome remove(SqliteStore& s, const std::string& id, std::string& why);

Outcome session(SqliteStore& s, const std::string& id, SessionInfo& out, std::string& why);
Outcome recording(SqliteStore& s, const std::string& id, std::string& bytes, std::string& why);
Outcome picture(SqliteStore& s, const std::string& id, int run, std::string& png, std::string& why);
Outcome top(SqliteStore& s, const TopQuery& query, std::vector<RunRow>& rows, std::string& why);
Outcome rank(SqliteStore& s, const std::string& id, int run, int64_t& rank, int64_t& total,
             std::string& why);
Outcome queue(SqliteStore& s, int64_t& pending, int64_t& oldestSubmitted, std::string& why);

// A prepared statement that finalizes itself; a failed prepare leaves it null with the reason.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql, std::string& why);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
};

// Binding by position from 1; text and blobs are copied by SQLite.
void bindText(Statement& st, int at, const std::string& text);
void bindBlob(Statement& st, int at, const std::string& bytes);
void bindInt(Statement& st, int at, int64_t value);
void bindReal(Statement& st, int at, double value);
std::string columnText(Statement& st, int at);
std::string columnBlob(Statement& st, int at);
// Runs a statement to its end; false with SQLite's reason.
bool runToEnd(sqlite3* db, Statement& st, std::string& why);
bool exec(sqlite3* db, const char* sql, std::string& why);

} // namespace sqlite_store
} // namespace board
