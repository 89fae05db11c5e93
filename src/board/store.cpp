// The store's operations, handed to the kind of store that was opened.
#include "board/store.h"

#include "board/pg_store.h"
#include "board/sqlite_store.h"

namespace board {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new status here. The return after it is reached only by a value that is none of the three.
const char* statusName(SessionStatus status) {
  switch (status) {
  case SessionStatus::Pending:
    return "pending";
  case SessionStatus::Verified:
    return "verified";
  case SessionStatus::Rejected:
    return "rejected";
  }
  return "pending";
}

// An empty `where` returns before either kind is touched, leaving `store` as it came in. Any other
// failure goes through closeStore, so the caller has nothing to close after false.
bool openStore(Store& store, const std::string& where, std::string& why, int upTo) {
  if (where.empty()) {
    why = "no store named";
    return false;
  }
  // Exactly one kind's open runs, chosen by the text of `where` alone; a failure there does not
  // fall back to the other kind.
  if (pg_store::names(where) ? pg_store::open(store, where, upTo, why)
                             : sqlite_store::open(store, where, upTo, why))
    return true;
  // closeStore goes by `store.kind`, so an open that can fail halfway has to set the kind before
  // it acquires anything; otherwise the other kind's close would run.
  closeStore(store);
  return false;
}

// Uses the same test as openStore, so the two agree on every string. It opens nothing and needs no
// Store.
bool storeIsServer(const std::string& where) {
  return pg_store::names(where);
}

// Each close gets the whole Store, not the dereferenced state as the operations below do, because
// it also runs after a failed open, when the pointer may still be null.
void closeStore(Store& store) {
  switch (store.kind) {
  case StoreKind::Sqlite:
    sqlite_store::close(store);
    return;
  case StoreKind::Postgres:
    pg_store::close(store);
    return;
  }
}

// Like every operation below, this dereferences the pointer that belongs to `store.kind`, so the
// store must have been opened and not yet closed.
Outcome submitSession(Store& store, const std::string& id, const std::string& player,
                      const std::string& recording, int64_t now, SessionStatus& status,
                      std::string& why) {
  switch (store.kind) {
  case StoreKind::Sqlite:
    return sqlite_store::submit(*store.sqlite, id, player, recording, now, status, why);
  case StoreKind::Postgres:
    return pg_store::submit(*store.pg, id, player, recording, now, status, why);
  }
  // Reached only when `kind` holds neither enumerator; `status` and `why` are then left as the
  // caller passed them.
  return Outcome::Failed;
}

// `leaseMs` is a duration counted from `now`: with now 1000000 and leaseMs 60000, the lease runs
// until 1060000.
Outcome takePending(Store& store, const std::string& owner, int64_t leaseMs, int64_t now,
                    PendingSession& out, std::string& why) {
  switch (store.kind) {
  case StoreKind::Sqlite:
    return sqlite_store::take(*store.sqlite, owner, leaseMs, now, out, why);
  case StoreKind::Postgres:
    return pg_store::take(*store.pg, owner, leaseMs, now, out, why);
  }
  return Outcome::Failed;
}

// Unlike takePending, this takes the moment of expiry, not a duration, so the caller adds the
// lease's length to its own clock first.
Outcome renewLease(Store& store, const std::string& id, const std::string& owner, int64_t until,
                   std::string& why) {
  switch (store.kind) {
  case StoreKind::Sqlite:
    return sqlite_store::renew(*store.sqlite, id, owner, until, why);
  case StoreKind::Postgres:
    return pg_store::renew(*store.pg, id, owner, until, why);
  }
  return Outcome::Failed;
}

// `owner` must be the same string that takePending was given. The verification worker repeats this
// call while it returns Failed, so each kind's finish has to bear being called again with the same
// verdict.
Outcome finishSession(Store& store, const std::string& id, const std::string& owner,
                      const Verdict& verdict, int64_t now, std::string& why) {
  switch (store.kind) {
  case StoreKind::Sqlite:
    return sqlite_store::finish(*store.sqlite, id, owner, verdict, now, why);
  case StoreKind::Postgres:
    return pg_store::finish(*store.pg, id, owner, verdict, now, why);
  }
  return Outcome::Failed;
}

Outcome readSession(Store& store, const std::string& id, SessionInfo& out, std::string& why) {
  switch (store.kind) {
  case StoreKind::Sqlite:
    return sqlite_store::session(*store.sqlite, id, out, why);
  case StoreKind::Postgres:
    return pg_store::session(*store.pg, id, out, why);
  }
  return Outcome::Failed;
}

Outcome readRecording(Store& store, const std::string& id, std::string& bytes, std::string& why) {
  switch (store.kind) {
  case StoreKind::Sqlite:
    return sqlite_store::recording(*store.sqlite, id, bytes, why);
  case StoreKind::Postgres:
    return pg_store::recording(*store.pg, id, bytes, why);
  }
  return Outcome::Failed;
}

Outcome readPicture(Store& store, const std::string& id, int run, std::string& png,
                    std::string& why) {
  switch (store.kind) {
  case StoreKind::Sqlite:
    return sqlite_store::picture(*store.sqlite, id, run, png, why);
  case StoreKind::Postgres:
    return pg_store::picture(*store.pg, id, run, png, why);
  }
  return Outcome::Failed;
}

// The query carries its own `now`, so the caller's clock and not the database's is what a kind is
// handed for the period.
Outcome readTop(Store& store, const TopQuery& query, std::vector<RunRow>& rows, std::string& why) {
  switch (store.kind) {
  case StoreKind::Sqlite:
    return sqlite_store::top(*store.sqlite, query, rows, why);
  case StoreKind::Postgres:
    return pg_store::top(*store.pg, query, rows, why);
  }
  return Outcome::Failed;
}

Outcome rankOf(Store& store, const std::string& id, int run, int64_t& rank, int64_t& total,
               std::string& why) {
  switch (store.kind) {
  case StoreKind::Sqlite:
    return sqlite_store::rank(*store.sqlite, id, run, rank, total, why);
  case StoreKind::Postgres:
    return pg_store::rank(*store.pg, id, run, rank, total, why);
  }
  return Outcome::Failed;
}

Outcome queueState(Store& store, int64_t& pending, int64_t& oldestSubmitted, std::string& why) {
  switch (store.kind) {
  case StoreKind::Sqlite:
    return sqlite_store::queue(*store.sqlite, pending, oldestSubmitted, why);
  case StoreKind::Postgres:
    return pg_store::queue(*store.pg, pending, oldestSubmitted, why);
  }
  return Outcome::Failed;
}

Outcome removeSession(Store& store, const std::string& id, std::string& why) {
  switch (store.kind) {
  case StoreKind::Sqlite:
    return sqlite_store::remove(*store.sqlite, id, why);
  case StoreKind::Postgres:
    return pg_store::remove(*store.pg, id, why);
  }
  return Outcome::Failed;
}

} // namespace board
