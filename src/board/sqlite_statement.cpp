// Statements of the SQLite store: prepared once, values bound by position, never spliced in.
#include "board/sqlite_store.h"

namespace board::sqlite_store {

// Wraps the SQLite calls the store's queries are built from. A Statement is prepared, its
// parameters bound from 1, then stepped either by the caller, who reads columns from 0, or by
// runToEnd when no rows are wanted. Only the first statement of the text is prepared here; a
// script of several goes through exec. Callers check stmt for null before binding.
Statement::Statement(sqlite3* db, const char* sql, std::string& why) {
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    why = (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
}

Statement::~Statement() {
  sqlite3_finalize(stmt);
}

void bindText(Statement& st, int at, const std::string& text) {
  sqlite3_bind_text(st.stmt, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// An empty string is bound as a blob of length zero, not as NULL, so it still satisfies a NOT NULL
// column.
void bindBlob(Statement& st, int at, const std::string& bytes) {
  sqlite3_bind_blob(st.stmt, at, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

void bindInt(Statement& st, int at, int64_t value) {
  sqlite3_bind_int64(st.stmt, at, value);
}

void bindReal(Statement& st, int at, double value) {
  sqlite3_bind_double(st.stmt, at, value);
}

std::string columnText(Statement& st, int at) {
  // The text is fetched before its size, because fetching may convert the value and the size must
  // be that of the converted text.
  const unsigned char* text = sqlite3_column_text(st.stmt, at);
  int size = sqlite3_column_bytes(st.stmt, at);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : "";
}

// NULL and a blob of length zero both come back as an empty string.
std::string columnBlob(Statement& st, int at) {
  const void* bytes = sqlite3_column_blob(st.stmt, at);
  int size = sqlite3_column_bytes(st.stmt, at);
  return bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)) : "";
}

bool runToEnd(sqlite3* db, Statement& st, std::string& why) {
  int result;
  while ((result = sqlite3_step(st.stmt)) == SQLITE_ROW) {
  }
  if (result == SQLITE_DONE) return true;
  why = (db ? sqlite3_errmsg(db) : "out of memory");
  return false;
}

bool exec(sqlite3* db, const char* sql, std::string& why) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  // SQLite allocates the message, so it is copied into why before being freed.
  why = message ? message : (db ? sqlite3_errmsg(db) : "out of memory");
  sqlite3_free(message);
  return false;
}

} // namespace board::sqlite_store
