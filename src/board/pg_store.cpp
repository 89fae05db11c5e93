// The PostgreSQL store's changes. Several boards share it, so every change is one transaction
// that holds its rows only as long as it runs, and a worker's lease is its fence.
#include "board/pg_store.h"

#include <cstdlib>

namespace board::pg_store {
namespace {

void rollback(Lent& conn) {
  std::string ignored;
  exec(conn, "ROLLBACK", ignored);
}

} // namespace

Outcome submit(PgStore& s, const std::string& id, const std::string& player,
               const std::string& recording, int64_t now, SessionStatus& status, std::string& why) {
  Lent lent(s, why);
  if (!lent.conn) return Outcome::Failed;
  // The unique key decides between two boards sent the same bytes at once: the second waits for
  // the first and inserts nothing. Then the row as it stands, read afresh.
  Params p;
  addText(p, id);
  if (player.empty())
    addNull(p);
  else
    addText(p, player);
  addBytes(p, recording);
  addInt(p, now);
  Result inserted;
  if (!run(lent,
           "INSERT INTO sessions (id, player, recording, submitted_at)"
           " VALUES ($1, $2, $3, $4) ON CONFLICT (id) DO NOTHING",
           p, false, inserted, why))
    return Outcome::Failed;
  bool created = std::string(PQcmdTuples(inserted.r)) == "1";
  Params q;
  addText(q, id);
  Result look;
  if (!run(lent, "SELECT status FROM sessions WHERE id = $1", q, false, look, why))
    return Outcome::Failed;
  if (PQntuples(look.r) != 1) {
    why = "the session vanished as it was stored";
    return Outcome::Failed;
  }
  status = statusFrom(text(look, 0, 0));
  return created ? Outcome::Done : Outcome::None;
}

Outcome take(PgStore& s, const std::string& owner, int64_t leaseMs, int64_t now,
             PendingSession& out, std::string& why) {
  Lent lent(s, why);
  if (!lent.conn) return Outcome::Failed;
  // One statement, so one short transaction: the oldest session nobody holds, skipping the rows
  // other boards are taking at this moment rather than waiting for them.
  Params p;
  addText(p, owner);
  addInt(p, now + leaseMs);
  addInt(p, now);
  Result res;
  if (!run(lent,
           "UPDATE sessions SET lease_owner = $1, lease_until = $2, attempts = attempts + 1"
           " WHERE id = (SELECT id FROM sessions WHERE status = 'pending'"
           " AND (lease_until IS NULL OR lease_until < $3)"
           " ORDER BY submitted_at, id LIMIT 1 FOR UPDATE SKIP LOCKED)"
           " RETURNING id, COALESCE(player, ''), recording, submitted_at, attempts",
           p, true, res, why))
    return Outcome::Failed;
  if (PQntuples(res.r) == 0) return Outcome::None;
  out.id = bytes(res, 0, 0);
  out.player = bytes(res, 0, 1);
  out.recording = bytes(res, 0, 2);
  out.submittedAt = binaryInteger(res, 0, 3);
  out.attempt = static_cast<int>(binaryInteger4(res, 0, 4));
  return Outcome::Done;
}

Outcome renew(PgStore& s, const std::string& id, const std::string& owner, int64_t until,
              std::string& why) {
  Lent lent(s, why);
  if (!lent.conn) return Outcome::Failed;
  Params p;
  addText(p, id);
  addText(p, owner);
  addInt(p, until);
  Result res;
  if (!run(lent,
           "UPDATE sessions SET lease_until = $3"
           " WHERE id = $1 AND status = 'pending' AND lease_owner = $2",
           p, false, res, why))
    return Outcome::Failed;
  return std::string(PQcmdTuples(res.r)) == "1" ? Outcome::Done : Outcome::None;
}

namespace {

bool writeRuns(Lent& conn, const std::string& id, const Verdict& v, int64_t now, std::string& why) {
  for (const RunRow& r : v.runs) {
    Params p;
    addText(p, id);
    addInt(p, r.run);
    addText(p, v.player);
    addInt(p, r.score);
    addInt(p, r.level);
    addText(p, r.end);
    addReal(p, r.seconds);
    addInt(p, r.skips);
    addInt(p, now);
    Result row;
    if (!run(conn,
             "INSERT INTO runs (session, run, player, score, level, end_reason, seconds, skips,"
             " verified_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
             p, false, row, why))
      return false;
    Params q;
    addText(q, id);
    addInt(q, r.run);
    addBytes(q, r.picture);
    Result picture;
    if (!run(conn, "INSERT INTO pictures (session, run, png) VALUES ($1, $2, $3)", q, false,
             picture, why))
      return false;
  }
  return true;
}

} // namespace

Outcome finish(PgStore& s, const std::string& id, const std::string& owner, const Verdict& v,
               int64_t now, std::string& why) {
  Lent lent(s, why);
  if (!lent.conn) return Outcome::Failed;
  if (!exec(lent, "BEGIN", why)) return Outcome::Failed;
  // The owner token is the fence: a board whose lease ran out and was taken by another finds no
  // row here, and what it verified is only logged. The row stays locked until the commit, so no
  // other board can take it in between.
  Params p;
  addText(p, statusName(v.status));
  addText(p, v.reason);
  addText(p, v.gameVersion);
  addInt(p, v.rulesVersion);
  addText(p, v.label);
  addReal(p, v.playSeconds);
  addReal(p, v.cpuSeconds);
  addInt(p, now);
  addText(p, v.player);
  addText(p, id);
  addText(p, owner);
  Result update;
  if (!run(lent,
           "UPDATE sessions SET status = $1, reason = $2, game_version = $3,"
           " rules_version = $4, label = $5, play_seconds = $6, cpu_seconds = $7,"
           " verified_at = $8, player = $9, lease_owner = NULL, lease_until = NULL,"
           " verified_by = $11 WHERE id = $10 AND status = 'pending' AND lease_owner = $11",
           p, false, update, why)) {
    rollback(lent);
    return Outcome::Failed;
  }
  if (std::string(PQcmdTuples(update.r)) != "1") {
    rollback(lent);
    // A commit whose answer was lost on the way is written all the same: tried again, it finds
    // its own verdict.
    Params q;
    addText(q, id);
    addText(q, owner);
    Result mine;
    if (!run(lent,
             "SELECT 1 FROM sessions WHERE id = $1 AND status <> 'pending' AND verified_by = $2", q,
             false, mine, why))
      return Outcome::Failed;
    return PQntuples(mine.r) > 0 ? Outcome::Done : Outcome::None;
  }
  if (!writeRuns(lent, id, v, now, why)) {
    rollback(lent);
    return Outcome::Failed;
  }
  if (!exec(lent, "COMMIT", why)) {
    rollback(lent);
    return Outcome::Failed;
  }
  return Outcome::Done;
}

Outcome remove(PgStore& s, const std::string& id, std::string& why) {
  Lent lent(s, why);
  if (!lent.conn) return Outcome::Failed;
  if (!exec(lent, "BEGIN", why)) return Outcome::Failed;
  int removed = 0;
  for (const char* sql :
       {"DELETE FROM pictures WHERE session = $1", "DELETE FROM runs WHERE session = $1",
        "DELETE FROM sessions WHERE id = $1"}) {
    Params p;
    addText(p, id);
    Result res;
    if (!run(lent, sql, p, false, res, why)) {
      rollback(lent);
      return Outcome::Failed;
    }
    removed = std::atoi(PQcmdTuples(res.r));
  }
  if (!exec(lent, "COMMIT", why)) {
    rollback(lent);
    return Outcome::Failed;
  }
  return removed > 0 ? Outcome::Done : Outcome::None;
}

} // namespace board::pg_store
