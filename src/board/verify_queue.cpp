// The verification workers. A replay never runs in the board's own process: each is a child
// started by exec (a bare fork of a threaded server could inherit any lock held at that
// moment), given the recording on its standard input and its report back on a pipe, and limited
// by what it may spend. Whatever becomes of it, the worker writes a verdict.
#include "board/verify_queue.h"

#include "board/answer_cache.h"
#include "board/names.h"
#include "board/verdict.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

extern char** environ;

namespace board {
namespace {

constexpr size_t MaxReportBytes = size_t{64} << 20;
constexpr auto IdleLook = std::chrono::seconds(1);
constexpr auto RetryPause = std::chrono::milliseconds(500);
// Environment the child keeps: the sanitizers' settings, so that tests see what it finds.
constexpr const char* KeptEnvironment[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

struct Queue {
  Store* store = nullptr;
  VerifyOptions o;
  std::vector<std::thread> threads;
  std::mutex lock;
  std::condition_variable wake;
  bool stopping = false;
  uint64_t wakes = 0;
  std::set<pid_t> children; // under lock
};

Queue q;

bool stopping() {
  std::lock_guard<std::mutex> hold(q.lock);
  return q.stopping;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The recording as a file with no name, which becomes the child's standard input.
int recordingFile(const std::string& bytes) {
  int fd = memfd_create("recording", MFD_CLOEXEC);
  if (fd < 0) return -1;
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) {
      close(fd);
      return -1;
    }
    written += static_cast<size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

struct ChildResult {
  bool started = false;
  int status = 0;
  bool outOfTime = false; // killed by the worker at its wall-clock deadline
  bool reportTooLarge = false;
  std::string report;
  double cpuSeconds = 0;
};

// Reads the report until the child closes its end or the deadline passes, keeping the lease
// meanwhile: a replay may take longer than a lease lasts.
void readReport(int fd, pid_t pid, double deadlineSeconds, const std::string& id,
                const std::string& owner, ChildResult& r) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(deadlineSeconds);
  const auto renewEvery = std::chrono::milliseconds(q.o.leaseMs / 3);
  auto renewed = Clock::now();
  char buffer[65536];
  for (;;) {
    if (Clock::now() - renewed >= renewEvery) {
      std::string why;
      renewLease(*q.store, id, owner, nowMs() + q.o.leaseMs, why);
      renewed = Clock::now();
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) {
      r.outOfTime = true;
      kill(pid, SIGKILL);
      return;
    }
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left < 1000 ? left : 1000));
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    if (r.report.size() + static_cast<size_t>(n) > MaxReportBytes) {
      r.reportTooLarge = true;
      kill(pid, SIGKILL);
      return;
    }
    r.report.append(buffer, static_cast<size_t>(n));
  }
}

ChildResult runChild(const PendingSession& p, const std::string& owner) {
  ChildResult r;
  const double ceiling = q.o.cpuSeconds > 0 ? q.o.cpuSeconds : q.o.cpuCeiling;
  std::vector<std::string> args = {q.o.childProgram, "--verify-child",
                                   "--data",         q.o.dataFolder,
                                   "--cpu-seconds",  number(q.o.cpuSeconds),
                                   "--cpu-ceiling",  number(q.o.cpuCeiling),
                                   "--memory-mib",   std::to_string(q.o.memoryMiB),
                                   "--parent",       std::to_string(getpid())};
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
  for (const char* name : KeptEnvironment)
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  int input = recordingFile(p.recording);
  int pipeEnds[2] = {-1, -1};
  if (input < 0 || pipe2(pipeEnds, O_CLOEXEC) != 0) {
    if (input >= 0) close(input);
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The server's sockets and the store's files stay behind.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  std::unique_lock<std::mutex> hold(q.lock);
  int failed = q.stopping ? ECANCELED
                          : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  if (!failed) q.children.insert(pid);
  hold.unlock();
  posix_spawn_file_actions_destroy(&actions);
  close(input);
  close(pipeEnds[1]);
  if (failed) {
    close(pipeEnds[0]);
    return r;
  }
  r.started = true;
  // Past twice its CPU time in wall time, a child is waiting on something it will never get.
  readReport(pipeEnds[0], pid, ceiling * 2 + 10, p.id, owner, r);
  close(pipeEnds[0]);
  rusage usage{};
  while (wait4(pid, &r.status, 0, &usage) < 0 && errno == EINTR) {
  }
  hold.lock();
  q.children.erase(pid);
  hold.unlock();
  r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return r;
}

Verdict verify(const PendingSession& p, const std::string& owner) {
  ChildResult r = runChild(p, owner);
  Verdict v;
  v.cpuSeconds = r.cpuSeconds;
  v.player = p.player;
  if (!r.started) {
    v.reason = "the replay could not be started";
  } else if (r.outOfTime) {
    v.reason = "it took too long to replay";
  } else if (r.reportTooLarge) {
    v.reason = "its replay's report was larger than any session makes";
  } else if (WIFSIGNALED(r.status) &&
             (WTERMSIG(r.status) == SIGXCPU || WTERMSIG(r.status) == SIGKILL)) {
    v.reason = "it took too long to replay: it ran out of its CPU time";
  } else if (WIFSIGNALED(r.status)) {
    v.reason = std::string("its replay crashed (") + strsignal(WTERMSIG(r.status)) + ")";
  } else if (!verdictFromReport(r.report, v)) {
    if (WIFEXITED(r.status) && WEXITSTATUS(r.status) != 0 && v.reason.empty())
      v.reason = "its replay failed (exit status " + std::to_string(WEXITSTATUS(r.status)) + ")";
  }
  if (v.player.empty()) v.player = "anonymous";
  return v;
}

void workerLoop(int index) {
  // Unique among every board on every machine that shares the store: it is the lease's fence.
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  const std::string owner = "pid " + std::to_string(getpid()) + " on " + host + " worker " +
                            std::to_string(index) + " since " + std::to_string(nowMs());
  uint64_t seen = 0;
  while (!stopping()) {
    PendingSession p;
    std::string why;
    Outcome got = takePending(*q.store, owner, q.o.leaseMs, nowMs(), p, why);
    if (got == Outcome::Done) {
      Verdict v = verify(p, owner);
      // A verdict of a replay that was ended by the board's stopping is no verdict.
      if (stopping()) break;
      Outcome written;
      while ((written = finishSession(*q.store, p.id, owner, v, nowMs(), why)) == Outcome::Failed &&
             !stopping()) {
        std::fprintf(stderr, "fairway-board: cannot write the verdict of %s yet: %s\n",
                     p.id.c_str(), why.c_str());
        std::this_thread::sleep_for(RetryPause);
      }
      if (written == Outcome::Done) forgetAnswers();
      // A session taken again after a board stopped or stalled on it says so.
      std::string again = p.attempt > 1 ? ", attempt " + std::to_string(p.attempt) : "";
      std::fprintf(stderr, "fairway-board: %s %s%s%s (%.1f s of play, %.2f s of CPU%s)\n",
                   p.id.c_str(), written == Outcome::None ? "lost its lease, not written: " : "",
                   statusName(v.status), v.reason.empty() ? "" : (": " + v.reason).c_str(),
                   v.playSeconds, v.cpuSeconds, again.c_str());
      continue;
    }
    if (got == Outcome::Failed)
      std::fprintf(stderr, "fairway-board: cannot take a pending session: %s\n", why.c_str());
    std::unique_lock<std::mutex> hold(q.lock);
    q.wake.wait_for(hold, IdleLook, [&] { return q.stopping || q.wakes != seen; });
    seen = q.wakes;
  }
}

} // namespace

void startWorkers(Store& store, const VerifyOptions& options) {
  q.store = &store;
  q.o = options;
  q.stopping = false;
  for (int i = 0; i < options.workers; ++i)
    q.threads.emplace_back(workerLoop, i);
}

void wakeWorkers() {
  {
    std::lock_guard<std::mutex> hold(q.lock);
    ++q.wakes;
  }
  q.wake.notify_one();
}

void stopWorkers() {
  {
    std::lock_guard<std::mutex> hold(q.lock);
    q.stopping = true;
    for (pid_t pid : q.children)
      kill(pid, SIGKILL);
  }
  q.wake.notify_all();
  for (std::thread& t : q.threads)
    t.join();
  q.threads.clear();
}

} // namespace board
