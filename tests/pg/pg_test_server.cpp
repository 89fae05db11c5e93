// The tests' PostgreSQL: the suite's server (a CTest fixture) and servers of a test's own.
#include "pg_test_server.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace {

// Builds throwaway databases on the suite's server, or a whole server in a temporary folder, and
// hands tests a URL to reach them. Servers are driven through a shell script and databases through
// SQL, with one short connection per call. When either cannot be had, the test is marked skipped,
// or failed if CI is "true", and an empty URL goes back.
bool inCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// GTEST_SKIP returns from this function only, so the test itself must still check for an empty URL
// and return.
void noServer(const std::string& why) {
  if (inCi())
    ADD_FAILURE() << "no PostgreSQL for this test: " << why;
  else
    GTEST_SKIP() << "no PostgreSQL for this test: " << why;
}

// libpq reads a host that begins with a slash as the folder of a Unix socket.
std::string urlOf(const std::string& folder, const std::string& database) {
  return "postgresql:///" + database + "?host=" + folder + "&user=fairway";
}

// Lower case matters: PostgreSQL folds the unquoted name in CREATE DATABASE, but not the one in a
// URL. Needs a running test.
std::string testName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  std::string out = "t_";
  for (char c : name)
    out += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  // A database's name is at most 63 bytes; the end tells apart the cases of one test.
  return out.size() > 63 ? "t_" + out.substr(out.size() - 61) : out;
}

// The helper's own connections, without the server's notes ("does not exist, skipping").
PGconn* quietConnection(const std::string& url) {
  const char* keys[] = {"options", "dbname", nullptr};
  const char* values[] = {"-c client_min_messages=warning", url.c_str(), nullptr};
  // The final 1 lets dbname hold a whole URL.
  return PQconnectdbParams(keys, values, 1);
}

bool script(const std::string& action, const std::string& folder) {
  std::string command =
      std::string("bash '") + FAIRWAY_PG_SCRIPT + "' " + action + " '" + folder + "' >&2";
  return std::system(command.c_str()) == 0;
}

} // namespace

bool runSql(const std::string& url, const std::string& sql, std::string& why) {
  PGconn* conn = quietConnection(url);
  bool ok = PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    PGresult* res = PQexec(conn, sql.c_str());
    // Of several statements PQexec returns the last result, or the first error.
    ok = PQresultStatus(res) == PGRES_COMMAND_OK || PQresultStatus(res) == PGRES_TUPLES_OK;
    PQclear(res);
  }
  // Read before PQfinish, which frees the text.
  if (!ok) why = PQerrorMessage(conn);
  PQfinish(conn);
  return ok;
}

std::string queryOne(const std::string& url, const std::string& sql) {
  PGconn* conn = quietConnection(url);
  std::string out;
  if (PQstatus(conn) == CONNECTION_OK) {
    PGresult* res = PQexec(conn, sql.c_str());
    if (PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) > 0 && !PQgetisnull(res, 0, 0))
      out = PQgetvalue(res, 0, 0);
    else if (PQresultStatus(res) != PGRES_TUPLES_OK)
      ADD_FAILURE() << sql << ": " << PQresultErrorMessage(res);
    PQclear(res);
  } else {
    ADD_FAILURE() << "cannot connect to " << url << ": " << PQerrorMessage(conn);
  }
  PQfinish(conn);
  return out;
}

std::string freshDatabase() {
  std::string name = testName();
  std::string why;
  const std::string server = urlOf(FAIRWAY_PG_HOST, "postgres");
  // Two calls, because statements sent together share a transaction, in which neither command may
  // run. FORCE ends connections still open to the old database.
  if (!runSql(server, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)", why) ||
      !runSql(server, "CREATE DATABASE " + name, why)) {
    noServer("the suite's server in " + std::string(FAIRWAY_PG_HOST) + " answers: " + why);
    return "";
  }
  return urlOf(FAIRWAY_PG_HOST, name);
}

OwnServer startOwnServer() {
  OwnServer server;
  std::string pattern = (std::filesystem::temp_directory_path() / "fairway-pg-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place.
  if (!mkdtemp(pattern.data())) {
    noServer("no temporary folder");
    return server;
  }
  server.folder = pattern;
  std::string why;
  if (!script("start", server.folder) ||
      !runSql(urlOf(server.folder, "postgres"), "CREATE DATABASE board", why)) {
    noServer("a server of its own did not start: " + why);
    // Stopped while the folder is still known; clearing it afterwards makes a later removal do
    // nothing.
    removeOwnServer(server);
    server.folder.clear();
    return server;
  }
  server.url = urlOf(server.folder, "board");
  return server;
}

bool haltOwnServer(const OwnServer& server) {
  return script("halt", server.folder);
}

bool restartOwnServer(const OwnServer& server) {
  return script("start-again", server.folder);
}

void removeOwnServer(const OwnServer& server) {
  if (!server.folder.empty()) script("stop", server.folder);
}

RemovesServerAtEnd::~RemovesServerAtEnd() {
  removeOwnServer(server);
}
