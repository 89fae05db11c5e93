// The SQLite store's connections, schema and changes. Every change is one transaction on the one
// writing connection; every value travels as a bound parameter.
#include "board/sqlite_store.h"

#include <cstring>

namespace board::sqlite_store {
namespace {

// The schema by version: migration N takes a store from version N - 1 to N. Never edit one that
// has shipped; add the next.
struct Migration {
  // Must rise along the array, since migrate walks it in order and skips what is already applied.
  int version;
  const char* description;
  // May hold several statements, as exec runs them all.
  const char* sql;
};

// The two rank indexes list their columns in the order top sorts by, so a change to that order
// needs a new index too. The columns added in version 2 carry defaults because SQLite requires one
// for a NOT NULL column added to an existing table.
constexpr Migration Migrations[] = {
    {1, "sessions, runs and their pictures",
     "CREATE TABLE sessions ("
     " id TEXT PRIMARY KEY,"
     " player TEXT,"
     " recording BLOB NOT NULL,"
     " submitted_at INTEGER NOT NULL,"
     " status TEXT NOT NULL DEFAULT 'pending'"
     "  CHECK (status IN ('pending', 'verified', 'rejected')),"
     " reason TEXT NOT NULL DEFAULT '',"
     " game_version TEXT NOT NULL DEFAULT '',"
     " rules_version INTEGER NOT NULL DEFAULT 0,"
     " label TEXT NOT NULL DEFAULT '',"
     " play_seconds REAL NOT NULL DEFAULT 0,"
     " cpu_seconds REAL NOT NULL DEFAULT 0,"
     " verified_at INTEGER,"
     " lease_owner TEXT,"
     " lease_until INTEGER);"
     "CREATE INDEX sessions_queue ON sessions (status, submitted_at);"
     "CREATE TABLE runs ("
     " session TEXT NOT NULL REFERENCES sessions (id),"
     " run INTEGER NOT NULL,"
     " player TEXT NOT NULL,"
     " score INTEGER NOT NULL,"
     " level INTEGER NOT NULL,"
     " end_reason TEXT NOT NULL,"
     " seconds REAL NOT NULL,"
     " skips INTEGER NOT NULL,"
     " verified_at INTEGER NOT NULL,"
     " PRIMARY KEY (session, run));"
     "CREATE INDEX runs_rank ON runs (score DESC, verified_at, session, run);"
     "CREATE INDEX runs_rank_no_skips ON runs (score DESC, verified_at, session, run)"
     " WHERE skips = 0;"
     "CREATE INDEX runs_recent ON runs (verified_at);"
     "CREATE TABLE pictures ("
     " session TEXT NOT NULL,"
     " run INTEGER NOT NULL,"
     " png BLOB NOT NULL,"
     " PRIMARY KEY (session, run));"},
    {2, "how often each session was taken, and who verified it",
     "ALTER TABLE sessions ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0;"
     "ALTER TABLE sessions ADD COLUMN verified_by TEXT NOT NULL DEFAULT '';"},
};

// A null connection means SQLite could not even allocate the handle, so there is nothing to ask
// for a message.
std::string sqliteWhy(sqlite3* db) {
  return db ? sqlite3_errmsg(db) : "out of memory";
}

// Without SQLite's own mutex a connection must never be used by two threads at once; writeLock
// guards the writer, and lending each reader to one borrower guards the rest.
bool openConnection(const std::string& path, int flags, sqlite3*& db, std::string& why) {
  if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    why = "cannot open " + path + ": " + sqliteWhy(db);
    // A failed open usually still yields a handle that has to be closed, and only after its
    // message has been read.
    sqlite3_close(db);
    db = nullptr;
    return false;
  }
  // A statement that meets another connection's lock retries for up to 5000 ms before it fails as
  // busy.
  sqlite3_busy_timeout(db, SqliteBusyMs);
  sqlite3_extended_result_codes(db, 1);
  return true;
}

// Gives 0 for a store with no migrations yet and -1 on failure. The aggregate yields a row even
// from an empty table, so a missing row is an error.
int appliedVersion(sqlite3* db, std::string& why) {
  Statement st(db, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations", why);
  if (!st.stmt || sqlite3_step(st.stmt) != SQLITE_ROW) {
    if (why.empty()) why = sqliteWhy(db);
    return -1;
  }
  return sqlite3_column_int(st.stmt, 0);
}

// All migrations that are due, in one transaction, so that a store is at one version or another.
bool migrate(sqlite3* db, const std::string& path, int upTo, std::string& why) {
  // Takes the write lock before the version is read, so no other process can migrate between the
  // reading and the changes.
  if (!exec(db, "BEGIN IMMEDIATE", why)) return false;
  bool ok = exec(db,
                 "CREATE TABLE IF NOT EXISTS schema_migrations ("
                 " version INTEGER PRIMARY KEY,"
                 " description TEXT NOT NULL,"
                 " applied_at INTEGER NOT NULL)",
                 why);
  int version = ok ? appliedVersion(db, why) : -1;
  ok = version >= 0;
  // A store written by a newer board is refused before any migration runs, and the rollback below
  // leaves it as it was.
  if (ok && version > SchemaVersion) {
    why = path + " holds a store of schema version " + std::to_string(version) +
          "; this board knows versions up to " + std::to_string(SchemaVersion);
    ok = false;
  }
  for (const Migration& m : Migrations) {
    // With a store at version 1 and upTo 2, the first migration is skipped and the second runs; a
    // new store with upTo 1 gets the first alone. After one failure the rest are passed over.
    if (!ok || m.version <= version || m.version > upTo) continue;
    ok = exec(db, m.sql, why);
    // Recorded in the same transaction as the change itself, so the noted version and the actual
    // tables cannot drift apart.
    Statement note(db,
                   "INSERT INTO schema_migrations (version, description, applied_at)"
                   " VALUES (?1, ?2, CAST(strftime('%s', 'now') AS INTEGER) * 1000)",
                   why);
    ok = ok && note.stmt;
    if (ok) {
      bindInt(note, 1, m.version);
      bindText(note, 2, m.description);
      ok = runToEnd(db, note, why);
    }
  }
  // One board owns an SQLite store: whatever an earlier board held is free again.
  ok = ok && exec(db,
                  "UPDATE sessions SET lease_owner = NULL, lease_until = NULL"
                  " WHERE lease_owner IS NOT NULL",
                  why);
  // A failing rollback must not overwrite the reason that led to it; a failing commit is itself
  // the reason.
  std::string ignored;
  if (!exec(db, ok ? "COMMIT" : "ROLLBACK", ok ? why : ignored)) ok = false;
  return ok;
}

} // namespace

// Opens the writer, switches to write-ahead mode, migrates, and only then opens the readers, which
// are read-only and so could neither create the file nor its tables. The store is attached before
// the first step that can fail, so after a false return close() can still release whatever was
// opened.
bool open(Store& store, const std::string& path, int upTo, std::string& why) {
  auto* s = new SqliteStore;
  store.kind = StoreKind::Sqlite;
  store.sqlite = s;
  if (!openConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, s->writer, why))
    return false;
  std::string mode;
  {
    Statement wal(s->writer, "PRAGMA journal_mode = WAL", why);
    if (wal.stmt && sqlite3_step(wal.stmt) == SQLITE_ROW) mode = columnText(wal, 0);
  }
  if (mode != "wal") {
    // Most often the file is no database at all.
    why = path + " cannot be used as the board's store: " +
          (why.empty() ? "it cannot be put in write-ahead mode" : why);
    return false;
  }
  // In write-ahead mode NORMAL syncs at checkpoints rather than at each commit: a power cut may
  // lose the latest commits but does not corrupt the file.
  if (!exec(s->writer, "PRAGMA synchronous = NORMAL", why) || !migrate(s->writer, path, upTo, why))
    return false;
  for (int i = 0; i < SqliteReaders; ++i) {
    sqlite3* reader = nullptr;
    if (!openConnection(path, SQLITE_OPEN_READONLY, reader, why)) return false;
    // Small page caches: the readers share the file's pages through the system's cache.
    if (!exec(reader, "PRAGMA cache_size = -512", why)) return false;
    // One list owns the connections for close(), the other holds those not lent out at the moment.
    s->allReaders.push_back(reader);
    s->idleReaders.push_back(reader);
  }
  return true;
}

// Takes no lock and closes lent readers as well, so every other call on the store must have ended
// first. Calling it twice is harmless, as the pointer is cleared.
void close(Store& store) {
  SqliteStore* s = store.sqlite;
  if (!s) return;
  for (sqlite3* reader : s->allReaders)
    sqlite3_close(reader);
  // The last connection to close folds the write-ahead log back into the file.
  sqlite3_close(s->writer);
  delete s;
  store.sqlite = nullptr;
}

// Done means the session is new, None that the id was already there; status is set in both cases.
// Sending a verified session again gives None with Verified, and the stored player and recording
// stay those of the first time.
Outcome submit(SqliteStore& s, const std::string& id, const std::string& player,
               const std::string& recording, int64_t now, SessionStatus& status, std::string& why) {
  std::lock_guard<std::mutex> hold(s.writeLock);
  // The unique key decides between two sending the same bytes at once, never a look first.
  Statement insert(s.writer,
                   "INSERT INTO sessions (id, player, recording, submitted_at)"
                   " VALUES (?1, ?2, ?3, ?4) ON CONFLICT (id) DO NOTHING",
                   why);
  if (!insert.stmt) return Outcome::Failed;
  bindText(insert, 1, id);
  // A parameter left unbound is NULL, which is how a session without a player name is stored;
  // reads turn it back into an empty string.
  if (!player.empty()) bindText(insert, 2, player);
  bindBlob(insert, 3, recording);
  bindInt(insert, 4, now);
  if (!runToEnd(s.writer, insert, why)) return Outcome::Failed;
  // A conflict changes no row, so the count tells a new session from a known one.
  bool created = sqlite3_changes(s.writer) == 1;
  Statement look(s.writer, "SELECT status FROM sessions WHERE id = ?1", why);
  if (!look.stmt) return Outcome::Failed;
  bindText(look, 1, id);
  if (sqlite3_step(look.stmt) != SQLITE_ROW) {
    why = "the session vanished as it was stored";
    return Outcome::Failed;
  }
  std::string name = columnText(look, 0);
  status = name == "verified"   ? SessionStatus::Verified
           : name == "rejected" ? SessionStatus::Rejected
                                : SessionStatus::Pending;
  return created ? Outcome::Done : Outcome::None;
}

namespace {

// Must run inside the caller's transaction, since it can fail with some runs already written.
// False means SQLite failed; true with held unset means the session is not pending or not leased
// to this owner, and nothing was changed.
bool writeVerdict(SqliteStore& s, const std::string& id, const std::string& owner, const Verdict& v,
                  int64_t now, bool& held, std::string& why) {
  // The WHERE clause sees the old lease_owner although the same statement clears it. The lease's
  // end is not checked, so a late owner may still finish if nobody took the session over.
  Statement update(s.writer,
                   "UPDATE sessions SET status = ?1, reason = ?2, game_version = ?3,"
                   " rules_version = ?4, label = ?5, play_seconds = ?6, cpu_seconds = ?7,"
                   " verified_at = ?8, player = ?9, lease_owner = NULL, lease_until = NULL,"
                   " verified_by = ?11 WHERE id = ?10 AND status = 'pending' AND lease_owner = ?11",
                   why);
  if (!update.stmt) return false;
  bindText(update, 1, statusName(v.status));
  bindText(update, 2, v.reason);
  bindText(update, 3, v.gameVersion);
  bindInt(update, 4, v.rulesVersion);
  bindText(update, 5, v.label);
  bindReal(update, 6, v.playSeconds);
  bindReal(update, 7, v.cpuSeconds);
  bindInt(update, 8, now);
  bindText(update, 9, v.player);
  bindText(update, 10, id);
  bindText(update, 11, owner);
  if (!runToEnd(s.writer, update, why)) return false;
  held = sqlite3_changes(s.writer) == 1;
  if (!held) return true;
  Statement run(s.writer,
                "INSERT INTO runs (session, run, player, score, level, end_reason, seconds,"
                " skips, verified_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                why);
  Statement picture(s.writer, "INSERT INTO pictures (session, run, png) VALUES (?1, ?2, ?3)", why);
  if (!run.stmt || !picture.stmt) return false;
  for (const RunRow& r : v.runs) {
    // A statement that has been stepped refuses new bindings until it is reset.
    sqlite3_reset(run.stmt);
    bindText(run, 1, id);
    bindInt(run, 2, r.run);
    bindText(run, 3, v.player);
    bindInt(run, 4, r.score);
    bindInt(run, 5, r.level);
    bindText(run, 6, r.end);
    bindReal(run, 7, r.seconds);
    bindInt(run, 8, r.skips);
    // The runs of one session share a time, so equal scores among them are ordered by run number.
    bindInt(run, 9, now);
    if (!runToEnd(s.writer, run, why)) return false;
    sqlite3_reset(picture.stmt);
    bindText(picture, 1, id);
    bindInt(picture, 2, r.run);
    bindBlob(picture, 3, r.picture);
    if (!runToEnd(s.writer, picture, why)) return false;
  }
  return true;
}

// Done when `owner` verified the session already, None when someone else did or nobody has.
Outcome writtenBy(SqliteStore& s, const std::string& id, const std::string& owner,
                  std::string& why) {
  // The verdict cleared lease_owner, so verified_by is the only trace of who wrote it.
  Statement look(s.writer,
                 "SELECT 1 FROM sessions WHERE id = ?1 AND status <> 'pending'"
                 " AND verified_by = ?2",
                 why);
  if (!look.stmt) return Outcome::Failed;
  bindText(look, 1, id);
  bindText(look, 2, owner);
  int result = sqlite3_step(look.stmt);
  if (result == SQLITE_ROW) return Outcome::Done;
  if (result == SQLITE_DONE) return Outcome::None;
  why = sqlite3_errmsg(s.writer);
  return Outcome::Failed;
}

} // namespace

// Safe to repeat: if the commit succeeded but the caller never heard, a second call finds the
// session no longer pending, rolls back, and writtenBy answers Done without writing again. The
// first verdict stands even if the second differs. None means the session is not this owner's to
// finish.
Outcome finish(SqliteStore& s, const std::string& id, const std::string& owner,
               const Verdict& verdict, int64_t now, std::string& why) {
  std::lock_guard<std::mutex> hold(s.writeLock);
  if (!exec(s.writer, "BEGIN IMMEDIATE", why)) return Outcome::Failed;
  bool held = false;
  bool ok = writeVerdict(s, id, owner, verdict, now, held, why);
  std::string ignored;
  if (!ok || !held) {
    exec(s.writer, "ROLLBACK", ignored);
    return !ok ? Outcome::Failed : writtenBy(s, id, owner, why);
  }
  if (!exec(s.writer, "COMMIT", why)) {
    // A failed commit can leave the transaction open, which would make the next BEGIN on this
    // connection fail.
    exec(s.writer, "ROLLBACK", ignored);
    return Outcome::Failed;
  }
  return Outcome::Done;
}

// Deletes in any status, even under a lease; the holder's later renew or finish then gets None.
// Rows that point to the session go before the session itself.
Outcome remove(SqliteStore& s, const std::string& id, std::string& why) {
  std::lock_guard<std::mutex> hold(s.writeLock);
  if (!exec(s.writer, "BEGIN IMMEDIATE", why)) return Outcome::Failed;
  bool ok = true;
  int removed = 0;
  for (const char* sql :
       {"DELETE FROM pictures WHERE session = ?1", "DELETE FROM runs WHERE session = ?1",
        "DELETE FROM sessions WHERE id = ?1"}) {
    Statement st(s.writer, sql, why);
    ok = ok && st.stmt;
    if (!ok) break;
    bindText(st, 1, id);
    ok = runToEnd(s.writer, st, why);
    // Overwritten on each pass, so the count that remains is that of the sessions row: 3, 3, 1 for
    // a session with three runs gives Done, and 0, 0, 0 for an unknown id gives None.
    removed = sqlite3_changes(s.writer);
  }
  std::string ignored;
  if (!ok || !exec(s.writer, "COMMIT", why)) {
    exec(s.writer, "ROLLBACK", ignored);
    return Outcome::Failed;
  }
  return removed > 0 ? Outcome::Done : Outcome::None;
}

} // namespace board::sqlite_store
