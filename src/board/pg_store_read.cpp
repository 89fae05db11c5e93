// The PostgreSQL store's reads: each one statement, so each sees the store at one moment even
// while other boards write.
#include "board/pg_store.h"

#include <climits>

namespace board::pg_store {
namespace {

// Milliseconds, like the stored times it is compared with: 604,800,000 of them.
constexpr int64_t WeekMs = int64_t{7} * 24 * 3600 * 1000;

// The order matters, since runFrom reads these by position. The query in session spells out the
// same nine with a table prefix, so a column added or moved here has to change in all three
// places.
constexpr const char* RowColumns =
    "session, run, player, score, level, end_reason, seconds, skips, verified_at";

// The columns above from their first one on.
RunRow runFrom(const Result& res, int row, int first) {
  // Takes a text result only, because integer and real parse printed digits. first is 0 where the
  // row holds nothing else, and 9 in session, whose own columns come before.
  RunRow r;
  r.session = text(res, row, first);
  r.run = static_cast<int>(integer(res, row, first + 1));
  r.player = text(res, row, first + 2);
  r.score = integer(res, row, first + 3);
  r.level = static_cast<int>(integer(res, row, first + 4));
  r.end = text(res, row, first + 5);
  r.seconds = real(res, row, first + 6);
  r.skips = static_cast<int>(integer(res, row, first + 7));
  r.verifiedAt = integer(res, row, first + 8);
  return r;
}

// Fetches the first column of the first row as raw bytes. The result is asked for in binary
// because a text result would give BYTEA in an escaped form. out is written only on Done; None
// means no row matched.
Outcome oneBlob(PgStore& s, const char* sql, const Params& p, std::string& out, std::string& why) {
  Lent lent(s, why);
  if (!lent.conn) return Outcome::Failed;
  Result res;
  if (!run(lent, sql, p, true, res, why)) return Outcome::Failed;
  if (PQntuples(res.r) == 0) return Outcome::None;
  out = bytes(res, 0, 0);
  return Outcome::Done;
}

} // namespace

Outcome session(PgStore& s, const std::string& id, SessionInfo& out, std::string& why) {
  Lent lent(s, why);
  if (!lent.conn) return Outcome::Failed;
  Params p;
  addText(p, id);
  Result res;
  // The session and its runs together, so that a verdict landing meanwhile is seen whole or
  // not at all.
  std::string sql = std::string("SELECT s.status, s.reason, COALESCE(s.player, ''),"
                                " s.submitted_at, COALESCE(s.verified_at, 0), s.game_version,"
                                " s.label, s.play_seconds, r.run IS NOT NULL, ") +
                    "r.session, r.run, r.player, r.score, r.level, r.end_reason, r.seconds," +
                    " r.skips, r.verified_at FROM sessions s LEFT JOIN runs r" +
                    " ON r.session = s.id WHERE s.id = $1 ORDER BY r.run";
  if (!run(lent, sql.c_str(), p, false, res, why)) return Outcome::Failed;
  int rows = PQntuples(res.r);
  // The left join gives a session without runs one row all the same, so no rows at all means the
  // id is unknown.
  if (rows == 0) return Outcome::None;
  out.id = id;
  // The session's columns repeat on each joined row, so the first row is enough for them.
  out.status = statusFrom(text(res, 0, 0));
  out.reason = text(res, 0, 1);
  out.player = text(res, 0, 2);
  out.submittedAt = integer(res, 0, 3);
  out.verifiedAt = integer(res, 0, 4);
  out.gameVersion = text(res, 0, 5);
  out.label = text(res, 0, 6);
  out.playSeconds = real(res, 0, 7);
  // Column 8 tells a real run from the join's empty row. A session with three runs gives three
  // rows marked t; one still pending gives a single row marked f and adds nothing. Runs are
  // appended to whatever out.runs already holds.
  for (int row = 0; row < rows; ++row)
    if (text(res, row, 8) == "t") out.runs.push_back(runFrom(res, row, 9));
  return Outcome::Done;
}

Outcome recording(PgStore& s, const std::string& id, std::string& bytes, std::string& why) {
  Params p;
  addText(p, id);
  return oneBlob(s, "SELECT recording FROM sessions WHERE id = $1", p, bytes, why);
}

Outcome picture(PgStore& s, const std::string& id, int run, std::string& png, std::string& why) {
  Params p;
  addText(p, id);
  addInt(p, run);
  return oneBlob(s, "SELECT png FROM pictures WHERE session = $1 AND run = $2", p, png, why);
}

Outcome top(PgStore& s, const TopQuery& query, std::vector<RunRow>& rows, std::string& why) {
  Lent lent(s, why);
  if (!lent.conn) return Outcome::Failed;
  // The partial index answers the runs without skips only when its condition is written out.
  std::string sql = std::string("SELECT ") + RowColumns + " FROM runs WHERE verified_at >= $1" +
                    (query.withoutSkips ? " AND skips = 0" : "") +
                    " ORDER BY score DESC, verified_at, session, run LIMIT $2";
  Params p;
  // The lower bound is inclusive. Without a period it is the smallest BIGINT, which every time
  // passes, so one condition serves both cases.
  addInt(p, query.period == Period::Week ? query.now - WeekMs : INT64_MIN);
  addInt(p, query.limit);
  Result res;
  if (!run(lent, sql.c_str(), p, false, res, why)) return Outcome::Failed;
  for (int row = 0; row < PQntuples(res.r); ++row)
    rows.push_back(runFrom(res, row, 0));
  return Outcome::Done;
}

Outcome rank(PgStore& s, const std::string& id, int run, int64_t& rank, int64_t& total,
             std::string& why) {
  Lent lent(s, why);
  if (!lent.conn) return Outcome::Failed;
  Params p;
  addText(p, id);
  addInt(p, run);
  Result res;
  // Named in full because the parameter run hides the function. The rank is one more than the
  // number of runs sorting ahead, by the same order as top: with scores 900, 700 and 700, the 700
  // verified later has two ahead and ranks 3. Both counts cover all runs, with skips or without
  // and of any age, so the rank can differ from a place in a filtered list.
  if (!pg_store::run(lent,
                     "SELECT (SELECT COUNT(*) FROM runs o WHERE o.score > m.score"
                     "  OR (o.score = m.score AND (o.verified_at, o.session, o.run)"
                     "  < (m.verified_at, m.session, m.run))) + 1,"
                     " (SELECT COUNT(*) FROM runs)"
                     " FROM runs m WHERE m.session = $1 AND m.run = $2",
                     p, false, res, why))
    return Outcome::Failed;
  // The outer row is the run itself, so an unknown run gives no row and leaves rank and total as
  // they were.
  if (PQntuples(res.r) == 0) return Outcome::None;
  rank = integer(res, 0, 0);
  total = integer(res, 0, 1);
  return Outcome::Done;
}

Outcome queue(PgStore& s, int64_t& pending, int64_t& oldestSubmitted, std::string& why) {
  Lent lent(s, why);
  if (!lent.conn) return Outcome::Failed;
  Result res;
  if (!run(lent,
           "SELECT COUNT(*), COALESCE(MIN(submitted_at), 0) FROM sessions"
           " WHERE status = 'pending'",
           Params{}, false, res, why))
    return Outcome::Failed;
  // An aggregate without grouping returns one row even for an empty queue, so no row check is
  // needed; both values are then 0. Sessions under a lease count too, as taking one leaves its
  // status pending.
  pending = integer(res, 0, 0);
  oldestSubmitted = integer(res, 0, 1);
  return Outcome::Done;
}

} // namespace board::pg_store
