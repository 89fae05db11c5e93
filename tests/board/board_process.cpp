// Starting and stopping real boards for the tests.
#include "board_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

// Runs the board's binary as a child process and takes a test through its life: startBoard spawns
// it and reads its port from the first line it prints, clientOf and waitForVerdict talk to it, and
// stopBoard or KillsBoardAtEnd ends it. They share their state in BoardProcess, where a pid above
// zero means a child still to be waited for and stderrFd is the pipe end that removeBoardHome
// closes. Stop a board before removing its home, since its store lies there.
extern char** environ;

namespace {

std::string makeHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "board-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the folder's real name afterwards.
  if (!mkdtemp(pattern.data())) std::abort();
  for (const char* sub : {"/data", "/cache", "/config"})
    std::filesystem::create_directories(pattern + sub);
  return pattern;
}

} // namespace

BoardProcess startBoard(const std::vector<std::string>& options, const std::string& home) {
  // The HTTP client writes on sockets that the board may have closed: an error, not an end.
  signal(SIGPIPE, SIG_IGN);
  BoardProcess b;
  b.home = home.empty() ? makeHome() : home;
  b.store = b.home + "/board.sqlite";
  std::vector<std::string> args = {
      FAIRWAY_BOARD_BIN,         "--listen", "127.0.0.1:0", "--store", b.store, "--data",
      FAIRWAY_SOURCE_DIR "/game"};
  args.insert(args.end(), options.begin(), options.end());
  // These pointers lead into the strings of args, which must stay unchanged until the spawn; envp
  // depends on env in the same way.
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string one = *e;
    // The inherited values are dropped, not just followed by new ones: with a name listed twice,
    // it is uncertain which entry the board would read.
    if (one.rfind("XDG_", 0) != 0 && one.rfind("HOME=", 0) != 0) env.push_back(one);
  }
  env.push_back("HOME=" + b.home);
  env.push_back("XDG_DATA_HOME=" + b.home + "/data");
  env.push_back("XDG_CACHE_HOME=" + b.home + "/cache");
  env.push_back("XDG_CONFIG_HOME=" + b.home + "/config");
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  int out[2], err[2];
  // Close-on-exec keeps the pipes' own descriptors out of the child. The copies made as 1 and 2
  // stay open there, because dup2 does not pass the flag on.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = -1;
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held a write end, reading would not reach end of file after the board's
  // death.
  close(out[1]);
  close(err[1]);
  // Lets boardErrors take what is there and return while the board still runs.
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  b.stderrFd = err[0];
  if (failed) {
    ADD_FAILURE() << "cannot start " << FAIRWAY_BOARD_BIN;
    close(out[0]);
    return b;
  }
  b.pid = pid;
  std::string said;
  char c;
  // The limit of 30 s holds for each poll, so it starts again with every byte received.
  pollfd p{out[0], POLLIN, 0};
  // Under the sanitizers a start takes a while; a board that says nothing in this long is stuck.
  while (said.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0 && read(out[0], &c, 1) == 1)
    said += c;
  close(out[0]);
  const std::string mark = "listening on http://127.0.0.1:";
  if (said.rfind(mark, 0) != 0) {
    ADD_FAILURE() << "the board did not say it was ready: " << said << boardErrors(b);
    // The pid stays set, so the child can still be stopped, and port is still 0.
    return b;
  }
  b.port = std::atoi(said.c_str() + mark.size());
  return b;
}

int stopBoard(BoardProcess& b) {
  if (b.pid <= 0) return -1;
  kill(b.pid, SIGTERM);
  int status = 0;
  // 300 tries 100 ms apart give the board about 30 s to end by itself before SIGKILL.
  for (int i = 0; i < 300; ++i) {
    if (waitpid(b.pid, &status, WNOHANG) == b.pid) {
      b.pid = -1;
      // A death by signal is given as shells do it, 128 plus the signal's number: 143 for SIGTERM.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(b.pid, SIGKILL);
  waitpid(b.pid, &status, 0);
  b.pid = -1;
  return -1;
}

// Does nothing after stopBoard, which sets the same pid to -1. The wait after the kill leaves no
// zombie behind.
KillsBoardAtEnd::~KillsBoardAtEnd() {
  if (board.pid <= 0) return;
  kill(board.pid, SIGKILL);
  waitpid(board.pid, nullptr, 0);
  board.pid = -1;
}

void removeBoardHome(BoardProcess& b) {
  if (b.stderrFd >= 0) close(b.stderrFd);
  b.stderrFd = -1;
  std::error_code ignored;
  std::filesystem::remove_all(b.home, ignored);
}

// Takes the text out of the pipe, so a second call returns only what was written since. An empty
// pipe ends the loop with -1, a closed one with 0.
std::string boardErrors(BoardProcess& b) {
  std::string said;
  char buffer[4096];
  ssize_t n;
  while (b.stderrFd >= 0 && (n = read(b.stderrFd, buffer, sizeof buffer)) > 0)
    said.append(buffer, static_cast<size_t>(n));
  return said;
}

httplib::Client clientOf(const BoardProcess& b) {
  httplib::Client client("127.0.0.1", b.port);
  client.set_read_timeout(30);
  return client;
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string commandOutput(const std::string& command, int& status) {
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  if (!pipe) {
    status = -1;
    return out;
  }
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  int ended = pclose(pipe);
  status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
  return out;
}

std::string goldenRecording(const std::string& name) {
  return readWhole(std::string(FAIRWAY_SOURCE_DIR) + "/tests/golden/" + name + ".rec");
}

// A failed request, another status or a body that is not JSON counts as no verdict yet and is
// tried again until the time is up.
std::string waitForVerdict(const BoardProcess& b, const std::string& id, double seconds) {
  httplib::Client client = clientOf(b);
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    auto res = client.Get(("/api/sessions/" + id).c_str());
    if (res && res->status == 200) {
      auto j = nlohmann::json::parse(res->body, nullptr, false);
      if (!j.is_discarded() && j.value("status", "") != "pending") return res->body;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Still pending, shaped as a session, so that a test reading its runs fails rather than crashes.
  return R"({"status":"pending","runs":[]})";
}
