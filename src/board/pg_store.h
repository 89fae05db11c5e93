// The PostgreSQL store: a small pool of connections to a server that several boards share.
// Reached only through store.h.
#pragma once

#include "board/store.h"

#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace board {

// Connections a board keeps, shared by its HTTP threads and workers: well inside the server's
// max_connections (100 by default) with several boards on it.
constexpr int PgPoolSize = 8;
// How long a caller waits for a connection of the pool before it is told the store is busy.
constexpr int PgWaitMs = 5000;
// Between failed attempts to reach the server, doubling from the first to the last.
constexpr int PgFirstBackoffMs = 100;
constexpr int PgLastBackoffMs = 5000;

struct PgStore {
  std::string conninfo;
  std::string shown; // the connection string as messages show it
  std::mutex lock;
  std::condition_variable changed;
  std::vector<PGconn*> idle;
  int opened = 0; // idle and lent
  // While the server is away, nobody tries to reach it again before this.
  int64_t retryAtMs = 0;
  int backoffMs = 0;
  std::string awayReason;
};

namespace pg_store {

// True for the connection strings this store takes: postgresql:// and postgres:// URLs.
bool names(const std::string& where);
// A connection string that holds a password; it belongs in a password file or PGPASSWORD.
bool holdsPassword(const std::string& where);

bool open(Store& store, const std::string& conninfo, int upTo, std::string& why);
void close(Store& store);

Outcome submit(PgStore& s, const std::string& id, const std::string& player,
               const std::string& recording, int64_t now, SessionStatus& status, std::string& why);
Outcome take(PgStore& s, const std::string& owner, int64_t leaseMs, int64_t now,
             PendingSession& out, std::string& why);
Outcome renew(PgStore& s, const std::string& id, const std::string& owner, int64_t until,
              std::string& why);
Outcome finish(PgStore& s, const std::string& id, const std::string& owner, const Verdict& verdict,
               int64_t now, std::string& why);
Outcome remove(PgStore& s, const std::string& id, std::string& why);

Outcome session(PgStore& s, const std::string& id, SessionInfo& out, std::string& why);
Outcome recording(PgStore& s, const std::string& id, std::string& bytes, std::string& why);
Outcome picture(PgStore& s, const std::string& id, int run, std::string& png, std::string& why);
Outcome top(PgStore& s, const TopQuery& query, std::vector<RunRow>& rows, std::string& why);
Outcome rank(PgStore& s, const std::string& id, int run, int64_t& rank, int64_t& total,
             std::string& why);
Outcome queue(PgStore& s, int64_t& pending, int64_t& oldestSubmitted, std::string& why);

SessionStatus statusFrom(const std::string& name);

// A connection lent by the pool for as long as this lives; null, with the reason, when none
// could be had. One that broke goes back closed.
struct Lent {
  PgStore& s;
  PGconn* conn = nullptr;
  bool broken = false; // set by a failure that leaves the connection of no use
  Lent(PgStore& store, std::string& why);
  ~Lent();
  Lent(const Lent&) = delete;
  Lent& operator=(const Lent&) = delete;
};

constexpr int MostParams = 12;

// A statement's values, every one bound, never spliced into its text. Text values are copied;
// bytes are sent as they are from the caller's string, which must outlive the statement.
struct Params {
  int count = 0;
  std::string text[MostParams];
  const char* values[MostParams] = {};
  int lengths[MostParams] = {};
  int formats[MostParams] = {};
};
void addText(Params& p, const std::string& text);
void addNull(Params& p);
void addBytes(Params& p, const std::string& bytes);
void addInt(Params& p, int64_t value);
void addReal(Params& p, double value);

// A result that clears itself.
struct Result {
  PGresult* r = nullptr;
  Result() = default;
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
};

// Runs one statement; false, with the server's reason, unless it succeeded. `binary` asks for
// the columns as the server keeps them (bytes as they are, numbers in network order).
bool run(Lent& lent, const char* sql, const Params& p, bool binary, Result& out, std::string& why);
bool exec(Lent& lent, const char* sql, std::string& why);

// A column of a text result, and of a binary one.
std::string text(const Result& res, int row, int column);
int64_t integer(const Result& res, int row, int column);
double real(const Result& res, int row, int column);
std::string bytes(const Result& res, int row, int column);
int64_t binaryInteger(const Result& res, int row, int column);
int32_t binaryInteger4(const Result& res, int row, int column);

} // namespace pg_store
} // namespace board
