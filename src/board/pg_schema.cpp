// The PostgreSQL store's schema, brought up to date in one transaction as a board opens it.
#include "board/pg_store.h"

namespace board::pg_store {
namespace {

// The schema by version, as the SQLite store has it, in PostgreSQL's words: migration N takes a
// store from version N - 1 to N. Never edit one that has shipped; add the next.
struct Migration {
  int version;
  const char* description;
  const char* sql;
};

constexpr Migration Migrations[] = {
    {1, "sessions, runs and their pictures",
     "CREATE TABLE sessions ("
     " id TEXT COLLATE \"C\" PRIMARY KEY,"
     " player TEXT,"
     " recording BYTEA NOT NULL,"
     " submitted_at BIGINT NOT NULL,"
     " status TEXT NOT NULL DEFAULT 'pending'"
     "  CHECK (status IN ('pending', 'verified', 'rejected')),"
     " reason TEXT NOT NULL DEFAULT '',"
     " game_version TEXT NOT NULL DEFAULT '',"
     " rules_version INTEGER NOT NULL DEFAULT 0,"
     " label TEXT NOT NULL DEFAULT '',"
     " play_seconds DOUBLE PRECISION NOT NULL DEFAULT 0,"
     " cpu_seconds DOUBLE PRECISION NOT NULL DEFAULT 0,"
     " verified_at BIGINT,"
     " lease_owner TEXT,"
     " lease_until BIGINT);"
     "CREATE INDEX sessions_queue ON sessions (status, submitted_at);"
     "CREATE TABLE runs ("
     " session TEXT COLLATE \"C\" NOT NULL REFERENCES sessions (id),"
     " run INTEGER NOT NULL,"
     " player TEXT NOT NULL,"
     " score BIGINT NOT NULL,"
     " level INTEGER NOT NULL,"
     " end_reason TEXT NOT NULL,"
     " seconds DOUBLE PRECISION NOT NULL,"
     " skips INTEGER NOT NULL,"
     " verified_at BIGINT NOT NULL,"
     " PRIMARY KEY (session, run));"
     "CREATE INDEX runs_rank ON runs (score DESC, verified_at, session, run);"
     "CREATE INDEX runs_rank_no_skips ON runs (score DESC, verified_at, session, run)"
     " WHERE skips = 0;"
     "CREATE INDEX runs_recent ON runs (verified_at);"
     "CREATE TABLE pictures ("
     " session TEXT COLLATE \"C\" NOT NULL,"
     " run INTEGER NOT NULL,"
     " png BYTEA NOT NULL,"
     " PRIMARY KEY (session, run));"},
    {2, "how often each session was taken, and who verified it",
     "ALTER TABLE sessions ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0,"
     " ADD COLUMN verified_by TEXT NOT NULL DEFAULT '';"},
};

// Taken by whichever board migrates, so that boards starting together migrate one at a time.
constexpr const char* MigrationLock = "SELECT pg_advisory_xact_lock(4711000023)";

// All migrations that are due, in one transaction, so that a store is at one version or another.
bool migrate(Lent& conn, const std::string& shown, int upTo, std::string& why) {
  if (!exec(conn, "BEGIN", why)) return false;
  bool ok = exec(conn, MigrationLock, why) && exec(conn,
                                                   "CREATE TABLE IF NOT EXISTS schema_migrations ("
                                                   " version INTEGER PRIMARY KEY,"
                                                   " description TEXT NOT NULL,"
                                                   " applied_at BIGINT NOT NULL)",
                                                   why);
  Result applied;
  ok = ok && run(conn, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations", Params{}, false,
                 applied, why);
  int version = ok ? static_cast<int>(integer(applied, 0, 0)) : 0;
  if (ok && version > SchemaVersion) {
    why = shown + " holds a store of schema version " + std::to_string(version) +
          "; this board knows versions up to " + std::to_string(SchemaVersion);
    ok = false;
  }
  for (const Migration& m : Migrations) {
    if (!ok || m.version <= version || m.version > upTo) continue;
    Params p;
    addInt(p, m.version);
    addText(p, m.description);
    Result noted;
    ok = exec(conn, m.sql, why) &&
         run(conn,
             "INSERT INTO schema_migrations (version, description, applied_at)"
             " VALUES ($1, $2, (EXTRACT(EPOCH FROM now()) * 1000)::BIGINT)",
             p, false, noted, why);
  }
  std::string ignored;
  if (!ok) {
    exec(conn, "ROLLBACK", ignored);
    return false;
  }
  return exec(conn, "COMMIT", why);
}

} // namespace

SessionStatus statusFrom(const std::string& name) {
  if (name == "verified") return SessionStatus::Verified;
  if (name == "rejected") return SessionStatus::Rejected;
  return SessionStatus::Pending;
}

bool open(Store& store, const std::string& conninfo, int upTo, std::string& why) {
  auto* s = new PgStore;
  store.kind = StoreKind::Postgres;
  store.pg = s;
  s->conninfo = conninfo;
  // Whatever a connection string holds besides the server and the database stays out of
  // messages.
  s->shown = conninfo.substr(0, conninfo.find('?'));
  if (holdsPassword(conninfo)) {
    why = "a store's password belongs in the password file (~/.pgpass, or PGPASSFILE) or in"
          " PGPASSWORD, never in the connection string";
    return false;
  }
  Lent first(*s, why);
  if (!first.conn) {
    why = "cannot reach the store " + s->shown + ": " + why;
    return false;
  }
  if (!migrate(first, s->shown, upTo, why)) {
    if (why.rfind(s->shown, 0) != 0) why = "cannot prepare the store " + s->shown + ": " + why;
    return false;
  }
  return true;
}

void close(Store& store) {
  PgStore* s = store.pg;
  if (!s) return;
  for (PGconn* conn : s->idle)
    PQfinish(conn);
  delete s;
  store.pg = nullptr;
}

} // namespace board::pg_store
