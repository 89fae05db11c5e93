// The SQLite store's queue: taking the oldest pending session with a lease, and keeping it.
#include "board/sqlite_store.h"

namespace board::sqlite_store {

// Hands out pending sessions one at a time and lets the taker hold on to them. take picks the
// oldest free session and marks it leased in a single UPDATE, so no second caller can slip in
// between, and renew moves the end of that lease. Both run under writeLock on the one writing
// connection.
Outcome take(SqliteStore& s, const std::string& owner, int64_t leaseMs, int64_t now,
             PendingSession& out, std::string& why) {
  std::lock_guard<std::mutex> hold(s.writeLock);
  Statement st(s.writer,
               "UPDATE sessions SET lease_owner = ?1, lease_until = ?2, attempts = attempts + 1"
               " WHERE id = (SELECT id FROM sessions WHERE status = 'pending'"
               " AND (lease_until IS NULL OR lease_until < ?3)"
               " ORDER BY submitted_at, id LIMIT 1)"
               " RETURNING id, COALESCE(player, ''), recording, submitted_at, attempts",
               why);
  if (!st.stmt) return Outcome::Failed;
  bindText(st, 1, owner);
  // The end is exclusive of itself: taken at 1000 with a lease of 500, the session is held through
  // 1500 and free again from 1501.
  bindInt(st, 2, now + leaseMs);
  bindInt(st, 3, now);
  int result = sqlite3_step(st.stmt);
  if (result == SQLITE_DONE) return Outcome::None;
  if (result != SQLITE_ROW) {
    why = sqlite3_errmsg(s.writer);
    return Outcome::Failed;
  }
  out.id = columnText(st, 0);
  out.player = columnText(st, 1);
  out.recording = columnBlob(st, 2);
  out.submittedAt = sqlite3_column_int64(st.stmt, 3);
  out.attempt = sqlite3_column_int(st.stmt, 4);
  return runToEnd(s.writer, st, why) ? Outcome::Done : Outcome::Failed;
}

// Takes an absolute end, not a length as take does. A lapsed lease can still be renewed while
// nobody else has taken the session; None means the id, owner or pending status no longer matches.
Outcome renew(SqliteStore& s, const std::string& id, const std::string& owner, int64_t until,
              std::string& why) {
  std::lock_guard<std::mutex> hold(s.writeLock);
  Statement st(s.writer,
               "UPDATE sessions SET lease_until = ?3"
               " WHERE id = ?1 AND lease_owner = ?2 AND status = 'pending'",
               why);
  if (!st.stmt) return Outcome::Failed;
  bindText(st, 1, id);
  bindText(st, 2, owner);
  bindInt(st, 3, until);
  if (!runToEnd(s.writer, st, why)) return Outcome::Failed;
  return sqlite3_changes(s.writer) == 1 ? Outcome::Done : Outcome::None;
}

} // namespace board::sqlite_store
