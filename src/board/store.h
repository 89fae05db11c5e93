// The board's store: sessions with their recordings, and the runs of the verified ones. One set
// of operations for every kind of store; which kind answers is decided when it opens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace board {

// The schema this board writes and reads; an older store is brought up to it, a store of a
// newer one is refused.
constexpr int SchemaVersion = 2;

enum class StoreKind { Sqlite, Postgres };
enum class SessionStatus { Pending, Verified, Rejected };
enum class Period { All, Week };

// Each kind's own state, defined beside its implementation.
struct SqliteStore;
struct PgStore;

struct Store {
  StoreKind kind = StoreKind::Sqlite;
  SqliteStore* sqlite = nullptr;
  PgStore* pg = nullptr;
};

// One run of a verified session, as the list shows it.
struct RunRow {
  std::string session;
  int run = 0;
  std::string player;
  int64_t score = 0;
  int level = 0;
  std::string end; // "deep water", "mine", "tank", "shell", "escape"
  double seconds = 0;
  int skips = 0;
  int64_t verifiedAt = 0; // milliseconds since 1970, UTC
  std::string picture;    // PNG; only where it is asked for
};

struct SessionInfo {
  std::string id;
  SessionStatus status = SessionStatus::Pending;
  std::string reason;
  std::string player;
  int64_t submittedAt = 0;
  int64_t verifiedAt = 0;
  std::string gameVersion;
  std::string label; // what differed without mattering: the game's version, the pack
  double playSeconds = 0;
  std::vector<RunRow> runs; // without pictures
};

// What a worker verifies; the lease says it is this worker's until it expires.
struct PendingSession {
  std::string id;
  std::string player; // empty: the name comes from the recording
  std::string recording;
  int64_t submittedAt = 0;
  int attempt = 0; // 1 the first time it is taken; more after a board stopped or stalled on it
};

struct Verdict {
  SessionStatus status = SessionStatus::Rejected;
  std::string reason;
  std::string player; // the name the runs are listed under
  std::string gameVersion;
  int rulesVersion = 0;
  std::string label;
  double playSeconds = 0;
  double cpuSeconds = 0;
  std::vector<RunRow> runs; // with pictures; session, player and verifiedAt are filled in
};

struct TopQuery {
  Period period = Period::All;
  bool withoutSkips = false;
  int limit = 20;
  int64_t now = 0;
};

enum class Outcome { Done, None, Failed };

// `where` is a postgresql:// or postgres:// URL, or else names an SQLite file. False, with the
// reason, when it cannot be used. `upTo` makes a store as an older board would have left it, for
// the tests of upgrades.
bool openStore(Store& store, const std::string& where, std::string& why, int upTo = SchemaVersion);
// True when `where` names a database server rather than a file.
bool storeIsServer(const std::string& where);
void closeStore(Store& store);

// Done: a new session; None: these bytes were sent before (the first player name stays).
// `status` is the session's status either way.
Outcome submitSession(Store& store, const std::string& id, const std::string& player,
                      const std::string& recording, int64_t now, SessionStatus& status,
                      std::string& why);
// Takes the oldest pending session that nobody holds, for `owner`, until now + leaseMs.
Outcome takePending(Store& store, const std::string& owner, int64_t leaseMs, int64_t now,
                    PendingSession& out, std::string& why);
// Moves the lease's expiry on while `owner` still holds it; None when it no longer does.
Outcome renewLease(Store& store, const std::string& id, const std::string& owner, int64_t until,
                   std::string& why);
// Writes the verdict and its runs in one change, only while `owner` still holds the lease, and
// notes `owner` as the one that verified it. None: the lease was lost, nothing written. Done
// again for a verdict this owner wrote already (a retry after an answer that went astray).
Outcome finishSession(Store& store, const std::string& id, const std::string& owner,
                      const Verdict& verdict, int64_t now, std::string& why);

// None: no such session.
Outcome readSession(Store& store, const std::string& id, SessionInfo& out, std::string& why);
Outcome readRecording(Store& store, const std::string& id, std::string& bytes, std::string& why);
Outcome readPicture(Store& store, const std::string& id, int run, std::string& png,
                    std::string& why);
// Best first, ties by earlier verification; rank is the place in `rows` plus one.
Outcome readTop(Store& store, const TopQuery& query, std::vector<RunRow>& rows, std::string& why);
// A run's place among all runs ever verified, and how many there are.
Outcome rankOf(Store& store, const std::string& id, int run, int64_t& rank, int64_t& total,
               std::string& why);
Outcome queueState(Store& store, int64_t& pending, int64_t& oldestSubmitted, std::string& why);
Outcome removeSession(Store& store, const std::string& id, std::string& why);

const char* statusName(SessionStatus status);

} // namespace board
