// The PostgreSQL store's connections: a small pool, reconnecting with backoff while the server
// is away, and statements with bound values. Written on libpq itself: libpqxx 6.4 leaks a result
// and loses the server's reason when a connection breaks, which is the case that matters here.
#include "board/pg_store.h"

#include <endian.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace board::pg_store {
namespace {

int64_t steadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// libpq's messages end in a newline and may run over several lines; ours are one line.
std::string oneLine(const char* message) {
  std::string out;
  for (const char* c = message ? message : ""; *c; ++c) {
    if (*c == '\n' || *c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += *c;
    }
  }
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out.empty() ? "no reason given" : out;
}

// The server's own words where it gave any, else libpq's. A failure without the server's
// code, or of the classes for a lost connection or a server shutting down, leaves the connection
// of no further use, though libpq may still call it good.
std::string failure(const PGresult* res, PGconn* conn, bool& broken) {
  const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const char* code = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
  std::string state = code ? code : "";
  broken = state.empty() || state.rfind("08", 0) == 0 || state.rfind("57P", 0) == 0 ||
           PQstatus(conn) != CONNECTION_OK;
  std::string why = oneLine(primary ? primary : PQerrorMessage(conn));
  return broken ? "the database server is unreachable: " + why : why;
}

bool succeeded(const PGresult* res) {
  ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// The simple protocol, which takes several statements at once (a migration is several).
bool execOn(PGconn* conn, const char* sql, bool& broken, std::string& why) {
  Result res;
  res.r = PQexec(conn, sql);
  if (succeeded(res.r)) return true;
  why = failure(res.r, conn, broken);
  return false;
}

PGconn* connect(const std::string& conninfo, std::string& why) {
  // Our defaults first: whatever the connection string says overrides them.
  const char* keys[] = {
      "connect_timeout",     "application_name", "client_encoding", "keepalives_idle",
      "keepalives_interval", "keepalives_count", "dbname",          nullptr};
  const char* values[] = {"5", "fairway-board", "UTF8", "10", "5", "3", conninfo.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 1);
  if (!conn) {
    why = "out of memory";
    return nullptr;
  }
  if (PQstatus(conn) != CONNECTION_OK) {
    why = oneLine(PQerrorMessage(conn));
    PQfinish(conn);
    return nullptr;
  }
  // No request of the board waits on the server for ever, and its notes stay out of our log.
  bool broken = false;
  if (!execOn(conn, "SET statement_timeout = '15s'; SET client_min_messages = error", broken,
              why)) {
    PQfinish(conn);
    return nullptr;
  }
  return conn;
}

} // namespace

bool names(const std::string& where) {
  return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

bool holdsPassword(const std::string& where) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(where.c_str(), &error);
  PQfreemem(error);
  bool found = false;
  for (PQconninfoOption* o = options; o && o->keyword; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) found = true;
  PQconninfoFree(options);
  return found;
}

Lent::Lent(PgStore& store, std::string& why) : s(store) {
  std::unique_lock<std::mutex> hold(s.lock);
  bool free = s.changed.wait_for(hold, std::chrono::milliseconds(PgWaitMs),
                                 [&] { return !s.idle.empty() || s.opened < PgPoolSize; });
  if (!free) {
    why = "every connection to the store is busy";
    return;
  }
  if (!s.idle.empty()) {
    conn = s.idle.back();
    s.idle.pop_back();
    return;
  }
  if (steadyMs() < s.retryAtMs) {
    why = "the database server is unreachable: " + s.awayReason;
    return;
  }
  ++s.opened;
  hold.unlock();
  std::string reason;
  PGconn* fresh = connect(s.conninfo, reason);
  hold.lock();
  if (fresh) {
    conn = fresh;
    s.backoffMs = 0;
    s.retryAtMs = 0;
    return;
  }
  --s.opened;
  s.backoffMs = s.backoffMs == 0 ? PgFirstBackoffMs : std::min(s.backoffMs * 2, PgLastBackoffMs);
  s.retryAtMs = steadyMs() + s.backoffMs;
  s.awayReason = reason;
  why = "the database server is unreachable: " + reason;
  hold.unlock();
  s.changed.notify_one();
}

Lent::~Lent() {
  if (!conn) return;
  std::vector<PGconn*> closing;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (!broken && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE) {
      s.idle.push_back(conn);
    } else {
      // A connection that broke most often means the server went away: the idle ones went with
      // it, and the next callers are better served by new ones than by a failure each.
      closing.swap(s.idle);
      closing.push_back(conn);
      s.opened -= static_cast<int>(closing.size());
    }
  }
  for (PGconn* c : closing)
    PQfinish(c);
  s.changed.notify_all();
}

void addText(Params& p, const std::string& value) {
  int i = p.count++;
  p.text[i] = value;
  p.values[i] = p.text[i].c_str();
  p.lengths[i] = static_cast<int>(p.text[i].size());
  p.formats[i] = 0;
}

void addNull(Params& p) {
  int i = p.count++;
  p.values[i] = nullptr;
}

void addBytes(Params& p, const std::string& value) {
  int i = p.count++;
  p.values[i] = value.data();
  p.lengths[i] = static_cast<int>(value.size());
  p.formats[i] = 1;
}

void addInt(Params& p, int64_t value) {
  addText(p, std::to_string(value));
}

void addReal(Params& p, double value) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.17g", value);
  addText(p, digits);
}

bool run(Lent& lent, const char* sql, const Params& p, bool binary, Result& out, std::string& why) {
  PQclear(out.r);
  out.r = PQexecParams(lent.conn, sql, p.count, nullptr, p.values, p.lengths, p.formats, binary);
  if (succeeded(out.r)) return true;
  bool broken = false;
  why = failure(out.r, lent.conn, broken);
  lent.broken = lent.broken || broken;
  return false;
}

bool exec(Lent& lent, const char* sql, std::string& why) {
  bool broken = false;
  if (execOn(lent.conn, sql, broken, why)) return true;
  lent.broken = lent.broken || broken;
  return false;
}

std::string text(const Result& res, int row, int column) {
  return std::string(PQgetvalue(res.r, row, column),
                     static_cast<size_t>(PQgetlength(res.r, row, column)));
}

int64_t integer(const Result& res, int row, int column) {
  return std::strtoll(PQgetvalue(res.r, row, column), nullptr, 10);
}

double real(const Result& res, int row, int column) {
  return std::strtod(PQgetvalue(res.r, row, column), nullptr);
}

std::string bytes(const Result& res, int row, int column) {
  return text(res, row, column);
}

int64_t binaryInteger(const Result& res, int row, int column) {
  uint64_t big = 0;
  if (PQgetlength(res.r, row, column) != sizeof big) return 0;
  std::memcpy(&big, PQgetvalue(res.r, row, column), sizeof big);
  return static_cast<int64_t>(be64toh(big));
}

int32_t binaryInteger4(const Result& res, int row, int column) {
  uint32_t big = 0;
  if (PQgetlength(res.r, row, column) != sizeof big) return 0;
  std::memcpy(&big, PQgetvalue(res.r, row, column), sizeof big);
  return static_cast<int32_t>(be32toh(big));
}

} // namespace board::pg_store
