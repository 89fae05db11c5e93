// The tests' private PostgreSQL server, started by the suite: a database of its own for each
// test, and a server of its own for a test that stops it.
#pragma once

#include <string>

// The URL of a new, empty database named after the running test. Empty when there is no server,
// after a skip (or, with CI=true, a failure) reported to the test.
std::string freshDatabase();

// A server that only this test uses, in a folder of its own: started, halted and started again
// by the suite's own script. Empty URL when it could not start (reported as above).
struct OwnServer {
  std::string folder;
  std::string url; // of its database "board"
};
OwnServer startOwnServer();
bool haltOwnServer(const OwnServer& server);
bool restartOwnServer(const OwnServer& server);
void removeOwnServer(const OwnServer& server);
// A test that fails half-way leaves no server running: removed when this goes.
struct RemovesServerAtEnd {
  const OwnServer& server;
  ~RemovesServerAtEnd();
};

// Runs SQL on a database as the server's superuser; false with the reason in `why`.
bool runSql(const std::string& url, const std::string& sql, std::string& why);
// The first column of the first row, as text ("" when none).
std::string queryOne(const std::string& url, const std::string& sql);
