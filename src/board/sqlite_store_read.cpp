// The SQLite store's reads, each on a reading connection of its own from a small pool, so that
// readers never wait for the writer or for each other.
#include "board/sqlite_store.h"

namespace board::sqlite_store {
namespace {

// Answers the questions put to the store without touching the writing connection. Each function
// borrows a connection through Reader, prepares and binds a Statement on it, steps it and copies
// the columns out before both are released. Single-row lookups go through stepOne, which tells a
// missing row from a failure, while lists of runs are stepped in a loop and built by runFrom. The
// pool in SqliteStore, guarded by readLock, is the state they share.
constexpr int64_t WeekMs = int64_t{7} * 24 * 3600 * 1000;

// Borrows a reading connection for as long as it lives.
struct Reader {
  SqliteStore& s;
  sqlite3* db;
  explicit Reader(SqliteStore& store) : s(store) {
    std::unique_lock<std::mutex> hold(s.readLock);
    // With all 16 connections lent out, the next caller waits here with no time limit, so a
    // function should never hold two Readers.
    s.readFree.wait(hold, [&] { return !s.idleReaders.empty(); });
    db = s.idleReaders.back();
    s.idleReaders.pop_back();
  }
  // Callers declare their Reader before any Statement, so the statements are finalized first and
  // the connection comes back with nothing open on it.
  ~Reader() {
    {
      std::lock_guard<std::mutex> hold(s.readLock);
      s.idleReaders.push_back(db);
    }
    // Signalled after the lock is released, so the woken thread can take it at once.
    s.readFree.notify_one();
  }
};

SessionStatus statusFrom(const std::string& name) {
  if (name == "verified") return SessionStatus::Verified;
  if (name == "rejected") return SessionStatus::Rejected;
  return SessionStatus::Pending;
}

// Call it right after the failing step, since a later call on the connection can replace the
// message.
Outcome stepFailed(sqlite3* db, std::string& why) {
  why = sqlite3_errmsg(db);
  return Outcome::Failed;
}

// One row, or none; anything else is a failure.
Outcome stepOne(sqlite3* db, Statement& st, std::string& why) {
  int result = sqlite3_step(st.stmt);
  if (result == SQLITE_ROW) return Outcome::Done;
  if (result == SQLITE_DONE) return Outcome::None;
  return stepFailed(db, why);
}

// runFrom reads these by position, so the two must change together.
constexpr const char* RowColumns =
    "session, run, player, score, level, end_reason, seconds, skips, verified_at";

RunRow runFrom(Statement& st) {
  RunRow r;
  r.session = columnText(st, 0);
  r.run = sqlite3_column_int(st.stmt, 1);
  r.player = columnText(st, 2);
  r.score = sqlite3_column_int64(st.stmt, 3);
  r.level = sqlite3_column_int(st.stmt, 4);
  r.end = columnText(st, 5);
  r.seconds = sqlite3_column_double(st.stmt, 6);
  r.skips = sqlite3_column_int(st.stmt, 7);
  r.verifiedAt = sqlite3_column_int64(st.stmt, 8);
  return r;
}

} // namespace

// None leaves out untouched. Runs are appended to whatever out.runs holds, and a session still
// pending has a verifiedAt of 0.
Outcome session(SqliteStore& s, const std::string& id, SessionInfo& out, std::string& why) {
  Reader reader(s);
  Statement st(reader.db,
               "SELECT status, reason, COALESCE(player, ''), submitted_at,"
               " COALESCE(verified_at, 0), game_version, label, play_seconds"
               " FROM sessions WHERE id = ?1",
               why);
  if (!st.stmt) return Outcome::Failed;
  bindText(st, 1, id);
  Outcome found = stepOne(reader.db, st, why);
  if (found != Outcome::Done) return found;
  out.id = id;
  out.status = statusFrom(columnText(st, 0));
  out.reason = columnText(st, 1);
  out.player = columnText(st, 2);
  out.submittedAt = sqlite3_column_int64(st.stmt, 3);
  out.verifiedAt = sqlite3_column_int64(st.stmt, 4);
  out.gameVersion = columnText(st, 5);
  out.label = columnText(st, 6);
  out.playSeconds = sqlite3_column_double(st.stmt, 7);
  std::string sql =
      std::string("SELECT ") + RowColumns + " FROM runs WHERE session = ?1 ORDER BY run";
  Statement runs(reader.db, sql.c_str(), why);
  if (!runs.stmt) return Outcome::Failed;
  bindText(runs, 1, id);
  int result;
  while ((result = sqlite3_step(runs.stmt)) == SQLITE_ROW)
    out.runs.push_back(runFrom(runs));
  // The loop also ends on an error, so only SQLITE_DONE proves the list complete.
  return result == SQLITE_DONE ? Outcome::Done : stepFailed(reader.db, why);
}

Outcome recording(SqliteStore& s, const std::string& id, std::string& bytes, std::string& why) {
  Reader reader(s);
  Statement st(reader.db, "SELECT recording FROM sessions WHERE id = ?1", why);
  if (!st.stmt) return Outcome::Failed;
  bindText(st, 1, id);
  Outcome found = stepOne(reader.db, st, why);
  // The bytes are copied while the statement still stands on its row; SQLite's own buffer goes
  // with the statement.
  if (found == Outcome::Done) bytes = columnBlob(st, 0);
  return found;
}

Outcome picture(SqliteStore& s, const std::string& id, int run, std::string& png,
                std::string& why) {
  Reader reader(s);
  Statement st(reader.db, "SELECT png FROM pictures WHERE session = ?1 AND run = ?2", why);
  if (!st.stmt) return Outcome::Failed;
  bindText(st, 1, id);
  bindInt(st, 2, run);
  Outcome found = stepOne(reader.db, st, why);
  if (found == Outcome::Done) png = columnBlob(st, 0);
  return found;
}

// Appends to rows in ranking order: the higher score first, then the earlier verification, then
// session and run, so that no two runs tie.
Outcome top(SqliteStore& s, const TopQuery& query, std::vector<RunRow>& rows, std::string& why) {
  Reader reader(s);
  // The partial index answers the runs without skips only when its condition is written out.
  std::string sql = std::string("SELECT ") + RowColumns + " FROM runs WHERE verified_at >= ?1" +
                    (query.withoutSkips ? " AND skips = 0" : "") +
                    " ORDER BY score DESC, verified_at, session, run LIMIT ?2";
  Statement st(reader.db, sql.c_str(), why);
  if (!st.stmt) return Outcome::Failed;
  // The lowest integer lets the same condition admit every run when no week is asked for. For a
  // week with now at 1,000,000,000 the bound is 395,200,000, and a run verified exactly then still
  // counts.
  bindInt(st, 1, query.period == Period::Week ? query.now - WeekMs : INT64_MIN);
  bindInt(st, 2, query.limit);
  int result;
  while ((result = sqlite3_step(st.stmt)) == SQLITE_ROW)
    rows.push_back(runFrom(st));
  return result == SQLITE_DONE ? Outcome::Done : stepFailed(reader.db, why);
}

// Places a run among all runs of all time, those with skips included. None means there is no such
// run.
Outcome rank(SqliteStore& s, const std::string& id, int run, int64_t& rank, int64_t& total,
             std::string& why) {
  Reader reader(s);
  Statement mine(reader.db, "SELECT score, verified_at FROM runs WHERE session = ?1 AND run = ?2",
                 why);
  if (!mine.stmt) return Outcome::Failed;
  bindText(mine, 1, id);
  bindInt(mine, 2, run);
  Outcome found = stepOne(reader.db, mine, why);
  if (found != Outcome::Done) return found;
  int64_t score = sqlite3_column_int64(mine.stmt, 0);
  int64_t at = sqlite3_column_int64(mine.stmt, 1);
  // Counts the runs that top's order would put ahead of this one, so both must use the same
  // tie-breaks. Of scores 500 at time 10, 500 at time 20 and 300, the second has one ahead and
  // gets rank 2 of 3.
  Statement ahead(reader.db,
                  "SELECT (SELECT COUNT(*) FROM runs WHERE score > ?1"
                  "  OR (score = ?1 AND (verified_at < ?2 OR (verified_at = ?2"
                  "  AND (session < ?3 OR (session = ?3 AND run < ?4)))))),"
                  " (SELECT COUNT(*) FROM runs)",
                  why);
  if (!ahead.stmt) return Outcome::Failed;
  bindInt(ahead, 1, score);
  bindInt(ahead, 2, at);
  bindText(ahead, 3, id);
  bindInt(ahead, 4, run);
  // This query yields one row in any case, so a missing row is treated as a failure too.
  if (stepOne(reader.db, ahead, why) != Outcome::Done) return Outcome::Failed;
  rank = sqlite3_column_int64(ahead.stmt, 0) + 1;
  total = sqlite3_column_int64(ahead.stmt, 1);
  return Outcome::Done;
}

// Counts leased sessions as well, since they stay pending until a verdict. An empty queue gives 0
// for both values, so oldestSubmitted means something only when pending is above 0.
Outcome queue(SqliteStore& s, int64_t& pending, int64_t& oldestSubmitted, std::string& why) {
  Reader reader(s);
  Statement st(reader.db,
               "SELECT COUNT(*), COALESCE(MIN(submitted_at), 0) FROM sessions"
               " WHERE status = 'pending'",
               why);
  if (!st.stmt || stepOne(reader.db, st, why) != Outcome::Done) return Outcome::Failed;
  pending = sqlite3_column_int64(st.stmt, 0);
  oldestSubmitted = sqlite3_column_int64(st.stmt, 1);
  return Outcome::Done;
}

} // namespace board::sqlite_store
