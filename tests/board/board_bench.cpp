// The board's figures: GET /api/top and GET / with 100,000 runs in the store and 64 clients at
// once on loopback (requests a second, p50 and p99 latency, each as a ratio to /healthz, which
// touches the store least), and the board's memory afterwards.
#include "board/names.h"
#include "board/store.h"
#include "board_process.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Fills a new store with generated runs, starts one board on it and measures two things. Api sends
// many clients at a path and at /healthz through load, then reads the board's memory from /proc.
// Verification leaves that running board alone: it starts the board's binary as a child on a
// golden recording and compares the play time reported with the CPU time used. The order in main
// matters, as the store has to be filled before the board opens it, and theBoard has to be running
// before any Api benchmark starts.
constexpr int Rows = 100000;
constexpr int Clients = 64;
constexpr auto Load = std::chrono::seconds(3);

BoardProcess theBoard;

// 100,000 verified sessions of one run each, in one transaction, beside the board's schema.
void fillStore(const std::string& path) {
  board::Store store;
  std::string why;
  // Opening the store through the board's own code leaves the tables in the file; the plain
  // connection below only inserts into them.
  if (!board::openStore(store, path, why)) std::abort();
  board::closeStore(store);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // Without an explicit transaction SQLite would commit each insert by itself, 300,000 times in
  // all.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt *session, *run, *picture;
  sqlite3_prepare_v2(db,
                     "INSERT INTO sessions (id, player, recording, submitted_at, status,"
                     " verified_at) VALUES (?1, ?2, x'00', ?3, 'verified', ?3)",
                     -1, &session, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO runs VALUES (?1, 1, ?2, ?3, ?4, 'mine', 61.5, ?5, ?6)", -1,
                     &run, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO pictures VALUES (?1, 1, zeroblob(3000))", -1, &picture,
                     nullptr);
  const int64_t now = board::nowMs();
  for (int i = 0; i < Rows; ++i) {
    // The row number takes the place of a recording's bytes, which gives each row an id of its
    // own.
    std::string id = board::sessionId(std::to_string(i));
    // 5,000 different names with 20 runs each.
    std::string player = "player " + std::to_string(i % 5000);
    // One minute apart, going back from now: the rows span about 69 days and roughly the first
    // 10,080 lie within a week, so a query for the week has rows to leave out.
    int64_t at = now - int64_t{i} * 60000;
    sqlite3_bind_text(session, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(session, 2, player.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(session, 3, at);
    sqlite3_step(session);
    // A statement has to be reset before the next row can be bound to it.
    sqlite3_reset(session);
    sqlite3_bind_text(run, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(run, 2, player.c_str(), -1, SQLITE_TRANSIENT);
    // Scatters the scores over the rows: 0, 7919, 15838 and so on, with row 51 wrapping from
    // 403,869 to 3,869. As 7919 and 400,000 have no common factor, no two rows share a score. The
    // largest product, 791,892,081, still fits an int.
    sqlite3_bind_int64(run, 3, (i * 7919) % 400000);
    sqlite3_bind_int(run, 4, 1 + i % 40);
    sqlite3_bind_int(run, 5, i % 3);
    sqlite3_bind_int64(run, 6, at);
    sqlite3_step(run);
    sqlite3_reset(run);
    sqlite3_bind_text(picture, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(picture);
    sqlite3_reset(picture);
  }
  sqlite3_finalize(session);
  sqlite3_finalize(run);
  sqlite3_finalize(picture);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

struct Figures {
  double perSecond, p50, p99;
};

// Each thread has its own client and its own vector of times, so only the failure count needs to
// be atomic. A single failed request turns all the figures to zero, so that quick errors cannot
// pass for good latency.
Figures load(const std::string& path) {
  std::vector<std::vector<double>> times(Clients);
  std::vector<std::thread> clients;
  std::atomic<long> failed{0};
  const auto end = std::chrono::steady_clock::now() + Load;
  for (int c = 0; c < Clients; ++c)
    clients.emplace_back([&, c] {
      httplib::Client client = clientOf(theBoard);
      // Connections are reused, so the times are mostly those of requests and not of connecting.
      client.set_keep_alive(true);
      while (std::chrono::steady_clock::now() < end) {
        auto start = std::chrono::steady_clock::now();
        auto res = client.Get(path.c_str());
        if (!res || res->status != 200) ++failed;
        times[c].push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
      }
    });
  for (std::thread& t : clients)
    t.join();
  std::vector<double> all;
  for (auto& t : times)
    all.insert(all.end(), t.begin(), t.end());
  std::sort(all.begin(), all.end());
  if (failed > 0 || all.empty()) return {0, 0, 0};
  double seconds = std::chrono::duration<double>(Load).count();
  // In the sorted list a percentile is an index: of 1,000 times, p50 is element 500 and p99
  // element 990. Both indexes stay below the size of any list that is not empty.
  return {all.size() / seconds, all[all.size() / 2], all[all.size() * 99 / 100]};
}

// atol skips the blanks after the field's name and stops at the unit, so "VmRSS:   20480 kB" gives
// 20480. The field has to include its colon; 0 means that it was not found.
long boardKilobytes(const char* field) {
  std::ifstream status("/proc/" + std::to_string(theBoard.pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return 0;
}

void Api(benchmark::State& state, const char* path) {
  Figures baseline{}, figures{};
  for (auto _ : state) {
    // The baseline is measured right before the path, so that both meet the machine in much the
    // same state.
    baseline = load("/healthz");
    figures = load(path);
  }
  state.counters["requests_per_s"] = figures.perSecond;
  state.counters["p50_ms"] = figures.p50;
  state.counters["p99_ms"] = figures.p99;
  state.counters["p99_to_healthz"] = baseline.p99 > 0 ? figures.p99 / baseline.p99 : 0;
  state.counters["rate_to_healthz"] =
      baseline.perSecond > 0 ? figures.perSecond / baseline.perSecond : 0;
  state.counters["board_rss_mb"] = boardKilobytes("VmRSS:") / 1024.0;
  state.counters["board_peak_rss_mb"] = boardKilobytes("VmHWM:") / 1024.0;
}

// A verification as a worker runs it: the child started afresh on a golden recording, its CPU
// time (the start, the pack's loading and the report included) against the recorded play. The
// reference is the same child drawing every pass, as replays did before.
double playSecondsPerCpuSecond(const std::string& path, bool drawEveryPass) {
  std::string command = std::string(drawEveryPass ? "FAIRWAY_TEST_DRAW_EVERY_PASS=1 " : "") +
                        FAIRWAY_BOARD_BIN + " --verify-child --data " + FAIRWAY_SOURCE_DIR +
                        "/game --cpu-seconds 60 < " + path + " 2>/dev/null";
  rusage before{}, after{};
  // RUSAGE_CHILDREN counts only children that have ended and been waited for. The pclose in
  // commandOutput waits for the shell, so the difference holds this command's time, while the
  // board still running in the background adds nothing.
  getrusage(RUSAGE_CHILDREN, &before);
  int status = 0;
  std::string report = commandOutput(command, status);
  getrusage(RUSAGE_CHILDREN, &after);
  auto seconds = [](const rusage& u) {
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  double cpu = seconds(after) - seconds(before);
  size_t at = report.find("\"clock_seconds\":");
  // 16 is the length of the quoted key with its colon, so atof starts right at the number.
  double play = at == std::string::npos ? 0 : std::atof(report.c_str() + at + 16);
  return cpu > 0 ? play / cpu : 0;
}

void Verification(benchmark::State& state, const char* name) {
  std::string path = std::string(FAIRWAY_SOURCE_DIR) + "/tests/golden/" + name + ".rec";
  double bare = 0, drawn = 0;
  int times = 0;
  for (auto _ : state) {
    bare += playSecondsPerCpuSecond(path, false);
    drawn += playSecondsPerCpuSecond(path, true);
    ++times;
  }
  state.counters["play_seconds_per_cpu_second"] = bare / times;
  state.counters["drawing_every_pass"] = drawn / times;
  state.counters["ratio_to_drawing"] = drawn > 0 ? bare / drawn : 0;
}

BENCHMARK_CAPTURE(Verification, deep_water, "deep_water")
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Verification, level_25, "level_25")
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Verification, page_up_held, "page_up_held")
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// One iteration is enough here, since each already holds two loads of three seconds.
BENCHMARK_CAPTURE(Api, top, "/api/top?limit=100")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Api, top_week_no_skips, "/api/top?period=week&skips=none&limit=100")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Api, page, "/")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string home = (std::filesystem::temp_directory_path() / "board-bench-XXXXXX").string();
  if (!mkdtemp(home.data())) return 1;
  // startBoard builds the same file name from home, which is how the board comes to open this
  // store.
  fillStore(home + "/board.sqlite");
  theBoard = startBoard({"--workers", "0"}, home);
  if (theBoard.port <= 0) return 1;
  benchmark::RunSpecifiedBenchmarks();
  stopBoard(theBoard);
  removeBoardHome(theBoard);
  return 0;
}
