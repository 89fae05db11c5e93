// Figures of the board on a shared store: how fast 1, 2 and 4 boards on one PostgreSQL verify
// with the same workers between them, and the API's latency at 64 clients with 100,000 rows on
// PostgreSQL next to SQLite. Run by scripts/board_figures.sh, which starts the server.
#include "board/store.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

// Passed to posix_spawn so that each board inherits this program's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// Shared out by integer division among 1, 2 or 4 boards as 8, 4 or 2 workers each. A total that
// does not divide evenly would give the larger set-ups fewer workers.
constexpr int TotalWorkers = 8;
constexpr int Sessions = 400;
constexpr int Rows = 100000;
constexpr int Clients = 64;
constexpr double LoadSeconds = 5;

std::string pgHost() {
  const char* host = std::getenv("FAIRWAY_BENCH_PG_HOST");
  return host ? host : "";
}

// The host goes in the query part, where a socket directory with slashes in it can stand as it is.
std::string pgUrl(const std::string& database) {
  return "postgresql:///" + database + "?host=" + pgHost() + "&user=fairway";
}

// Opens a connection of its own for each call, so nothing carries over from one call to the next.
// A failure is printed and returned, not thrown.
bool pgRun(const std::string& url, const std::string& sql) {
  PGconn* conn = PQconnectdb(url.c_str());
  PGresult* res = PQexec(conn, sql.c_str());
  bool ok = PQresultStatus(res) == PGRES_COMMAND_OK || PQresultStatus(res) == PGRES_TUPLES_OK;
  if (!ok) std::fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(conn));
  PQclear(res);
  PQfinish(conn);
  return ok;
}

// Returns the first column of the first row as text. A failed query, no rows or an SQL NULL all
// give "", which atof() in the callers turns into 0.
std::string pgOne(const std::string& url, const std::string& sql) {
  PGconn* conn = PQconnectdb(url.c_str());
  PGresult* res = PQexec(conn, sql.c_str());
  std::string out =
      PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) > 0 ? PQgetvalue(res, 0, 0) : "";
  PQclear(res);
  PQfinish(conn);
  return out;
}

// A fresh database, a copy of `from` when one is named.
std::string freshPg(const std::string& name, const std::string& from = "") {
  // FORCE ends connections still open on the old database, which would otherwise make the drop
  // fail. Drop and create are separate calls because PostgreSQL refuses both inside a transaction,
  // and several statements in one PQexec form one.
  pgRun(pgUrl("postgres"), "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
  pgRun(pgUrl("postgres"), "CREATE DATABASE " + name + (from.empty() ? "" : " TEMPLATE " + from));
  return pgUrl(name);
}

struct Board {
  pid_t pid = -1;
  int port = 0;
};

// Starts a board on a port the system picks and waits for its first line of output to learn which.
// If none can be read, port stays 0 and a message is printed, but the process is still returned
// for stopBoard().
Board startBoard(const std::vector<std::string>& options) {
  std::vector<std::string> args = {FAIRWAY_BOARD_BIN, "--listen", "127.0.0.1:0", "--data",
                                   FAIRWAY_SOURCE_DIR "/game"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change from here until the spawn.
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  // With O_CLOEXEC the child keeps only the copy made as its standard output, and boards started
  // later do not inherit these ends.
  if (pipe2(out, O_CLOEXEC) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Board b;
  if (posix_spawn(&b.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the write end has to go, or a board that exits early would never show up as end of
  // file in the loop below.
  close(out[1]);
  std::string said;
  char c;
  pollfd p{out[0], POLLIN, 0};
  // Reads byte by byte up to the first newline and gives up after 30 seconds without a new byte.
  while (said.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0 && read(out[0], &c, 1) == 1)
    said += c;
  close(out[0]);
  size_t colon = said.rfind(':');
  b.port = colon == std::string::npos ? 0 : std::atoi(said.c_str() + colon + 1);
  if (b.port == 0) std::fprintf(stderr, "a board did not start: %s\n", said.c_str());
  return b;
}

// Waits for the process to end, so its connections and files are released before the caller copies
// or removes the store.
void stopBoard(Board& b) {
  kill(b.pid, SIGTERM);
  waitpid(b.pid, nullptr, 0);
}

// Eight threads run the recording tool, each taking the next free index from the counter. Every
// index has its own slot in the result, so the strings need no lock.
std::vector<std::string> makeRecordings(int count) {
  std::string folder = (std::filesystem::temp_directory_path() / "board-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so folder holds the real name afterwards.
  if (!mkdtemp(folder.data())) std::abort();
  std::vector<std::string> out(static_cast<size_t>(count));
  std::atomic<int> next{0};
  std::vector<std::thread> makers;
  for (int m = 0; m < 8; ++m)
    makers.emplace_back([&] {
      for (int i; (i = next++) < count;) {
        std::string file = folder + "/" + std::to_string(i) + ".rec";
        // The quotes keep paths with spaces together in the shell. Each recording gets its own
        // number, 1000 to 1399 for 400 sessions.
        std::string command = std::string("'") + FAIRWAY_RECORDING_TOOL + "' make normal '" + file +
                              "' '" + FAIRWAY_SOURCE_DIR "/game' " + std::to_string(1000 + i) +
                              " >/dev/null 2>&1";
        // A failed run leaves its slot as an empty string, and the other recordings keep their
        // places.
        if (std::system(command.c_str()) != 0) continue;
        std::ifstream in(file, std::ios::binary);
        out[size_t(i)].assign(std::istreambuf_iterator<char>(in), {});
      }
    });
  for (std::thread& t : makers)
    t.join();
  std::filesystem::remove_all(folder);
  return out;
}

// The same pending sessions for every figure of throughput: a database to copy from.
const std::string& pendingTemplate() {
  // Filled on the first call only, so all board counts copy the same sessions and the recordings
  // are made once.
  static std::string name;
  if (!name.empty()) return name;
  name = "bench_pending";
  std::string url = freshPg(name);
  // No workers, so the sessions stay pending. The upload limit is set far above the 400 posts that
  // follow.
  Board loader = startBoard({"--store", url, "--workers", "0", "--uploads-per-minute", "100000"});
  httplib::Client client("127.0.0.1", loader.port);
  for (const std::string& r : makeRecordings(Sessions))
    client.Post("/api/sessions", r, "application/octet-stream");
  // Must come before the name is used: PostgreSQL will not copy a template while another session
  // is connected to it.
  stopBoard(loader);
  return name;
}

void verificationThroughput(benchmark::State& state) {
  const int boards = static_cast<int>(state.range(0));
  const std::string source = pendingTemplate();
  double sessions = 0, playSeconds = 0, seconds = 0;
  for (auto _ : state) {
    std::string url = freshPg("bench_verify", source);
    // The clock starts after the database is copied but before the boards start, so their start-up
    // counts in the figure.
    auto start = Clock::now();
    std::vector<Board> running;
    for (int b = 0; b < boards; ++b)
      running.push_back(
          startBoard({"--store", url, "--workers", std::to_string(TotalWorkers / boards)}));
    httplib::Client client("127.0.0.1", running[0].port);
    for (;;) {
      auto res = client.Get("/healthz");
      // A reply without "pending" counts as 1, so the wait goes on until a board plainly reports
      // 0.
      if (res && res->status == 200 && nlohmann::json::parse(res->body).value("pending", 1) == 0)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Taken before the queries and the shutdown below, which are not part of the work measured.
    // The polling adds up to about 20 ms.
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(took);
    seconds += took;
    sessions += std::atof(pgOne(url, "SELECT COUNT(*) FROM sessions").c_str());
    playSeconds += std::atof(pgOne(url, "SELECT SUM(play_seconds) FROM sessions").c_str());
    for (Board& b : running)
      stopBoard(b);
  }
  state.counters["sessions_per_s"] = sessions / seconds;
  state.counters["play_s_per_s"] = playSeconds / seconds;
}
BENCHMARK(verificationThroughput)
    ->ArgName("boards")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// 100,000 verified runs, filled by the store's own SQL rather than one request each.
std::string filledStore(bool postgres) {
  // Row i gives each of 5,000 players 20 runs, levels 1 to 25 and a skip in every third run.
  // Scores are all different, since 7919 and 100003 share no factor: i = 1 scores 7919, i = 13
  // scores 2944. The run is dated i seconds back, so 100,000 rows span about 28 hours.
  const std::string fill =
      "INSERT INTO sessions (id, player, recording, submitted_at, status, verified_at)"
      " SELECT %ID%, 'player ' || (i % 5000), 'x', i, 'verified', %NOW% - (i % 1209600) * 1000"
      " FROM %SERIES%;"
      "INSERT INTO runs (session, run, player, score, level, end_reason, seconds, skips,"
      " verified_at) SELECT %ID%, 1, 'player ' || (i % 5000), (i * 7919) % 100003, 1 + i % 25,"
      " 'mine', 60, CASE WHEN i % 3 = 0 THEN 1 ELSE 0 END, %NOW% - (i % 1209600) * 1000"
      " FROM %SERIES%;"
      "INSERT INTO pictures (session, run, png) SELECT %ID%, 1, 'png' FROM %SERIES%;";
  auto now = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count());
  std::string sql = fill;
  auto replace = [&](const std::string& from, const std::string& to) {
    // Searches from the start after each replacement, so the new text must not contain the marker
    // or the loop would not end.
    for (size_t at; (at = sql.find(from)) != std::string::npos;)
      sql.replace(at, from.size(), to);
  };
  replace("%NOW%", now);
  board::Store store;
  std::string why, where;
  if (postgres) {
    where = freshPg("bench_rows");
    replace("%ID%", "lpad(i::text, 64, '0')");
    replace("%SERIES%", "generate_series(1, " + std::to_string(Rows) + ") AS g(i)");
    // Opened and closed only so that the store creates its tables in the empty database before the
    // inserts run.
    if (!board::openStore(store, where, why)) std::fprintf(stderr, "%s\n", why.c_str());
    board::closeStore(store);
    // ANALYZE gives the planner statistics on the new rows, so that queries are not planned as if
    // the tables were empty.
    pgRun(where, sql + "ANALYZE");
  } else {
    where = (std::filesystem::temp_directory_path() / "board-bench-rows.sqlite").string();
    std::filesystem::remove(where);
    // Gives the same 64-digit, zero-padded id as lpad on the PostgreSQL side.
    replace("%ID%", "printf('%064d', i)");
    replace("%SERIES%", "(WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE"
                        " i < " +
                            std::to_string(Rows) + ") SELECT i FROM c)");
    if (!board::openStore(store, where, why)) std::fprintf(stderr, "%s\n", why.c_str());
    board::closeStore(store);
    sqlite3* db = nullptr;
    sqlite3_open(where.c_str(), &db);
    char* message = nullptr;
    // One transaction covers the three inserts, so they are committed to disk once.
    if (sqlite3_exec(db, ("BEGIN;" + sql + "COMMIT; ANALYZE;").c_str(), nullptr, nullptr,
                     &message) != SQLITE_OK)
      std::fprintf(stderr, "%s\n", message);
    sqlite3_free(message);
    sqlite3_close(db);
  }
  return where;
}

// The first argument picks the store and the second the path. The board runs without workers, so
// verification takes no time from the requests.
void apiLatency(benchmark::State& state) {
  const bool postgres = state.range(0) == 1;
  const char* path = state.range(1) == 0 ? "/api/top?limit=20" : "/";
  std::string where = filledStore(postgres);
  Board board = startBoard({"--store", where, "--workers", "0"});
  std::vector<double> latencies;
  for (auto _ : state) {
    // One list per client thread, merged after the join, so recording a time needs no lock.
    std::vector<std::vector<double>> each(Clients);
    std::vector<std::thread> clients;
    auto end = Clock::now() + std::chrono::duration<double>(LoadSeconds);
    for (int c = 0; c < Clients; ++c)
      clients.emplace_back([&, c] {
        httplib::Client client("127.0.0.1", board.port);
        client.set_keep_alive(true);
        while (Clock::now() < end) {
          auto sent = Clock::now();
          auto res = client.Get(path);
          // Failed requests are left out of both the latencies and the request rate.
          if (!res || res->status != 200) continue;
          each[size_t(c)].push_back(
              std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        }
      });
    for (std::thread& t : clients)
      t.join();
    for (auto& one : each)
      latencies.insert(latencies.end(), one.begin(), one.end());
    // Reports the planned length of the load. A request sent just before the end still counts,
    // though it finishes a little later.
    state.SetIterationTime(LoadSeconds);
  }
  stopBoard(board);
  std::sort(latencies.begin(), latencies.end());
  auto at = [&](double q) {
    // Needs the sorted list and rounds the position down: of 1,001 times, p99 is the one at index
    // 990.
    return latencies.empty() ? 0 : latencies[size_t(q * double(latencies.size() - 1))];
  };
  state.counters["requests_per_s"] = double(latencies.size()) / (LoadSeconds * state.iterations());
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  // Only the SQLite file is removed here. The PostgreSQL database stays until freshPg() drops it
  // on the next run.
  if (!postgres) std::filesystem::remove(where);
}
BENCHMARK(apiLatency)
    ->ArgNames({"postgres", "page"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
