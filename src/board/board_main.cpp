// The board's program entry: its options, the store, the HTTP server and the workers, and a
// clean stop on SIGTERM or SIGINT.
#include "board/board_cli.h"
#include "board/http_server.h"
#include "board/names.h"
#include "board/store.h"
#include "board/verify_child.h"
#include "board/verify_queue.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#ifndef FAIRWAY_VERSION
// Runs as one of two programs: a replay child when the first argument asks for it, otherwise the
// board, which opens its store and then either removes one session or serves until a stop signal.
// The stop signals are blocked before any thread starts, because serveBoard waits for them with
// sigwait. The store outlives everything that uses it: server and workers have ended before main
// closes it. The exit status is 0 for success, 1 for a failure at work and 2 for a command line
// not understood.
#define FAIRWAY_VERSION "0"
#endif

namespace {

// readlink adds no terminating zero, so the length it returns bounds the string. The result is
// empty on failure.
std::string ownExecutable() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// An unknown id also exits with 1, so a script can tell that nothing was removed.
int removeOne(board::Store& store, const std::string& id) {
  std::string why;
  board::Outcome removed = board::removeSession(store, id, why);
  if (removed == board::Outcome::Failed) {
    std::fprintf(stderr, "fairway-board: cannot remove %s: %s\n", id.c_str(), why.c_str());
    return 1;
  }
  if (removed == board::Outcome::None) {
    std::fprintf(stderr, "fairway-board: no session %s\n", id.c_str());
    return 1;
  }
  std::printf("removed %s\n", id.c_str());
  return 0;
}

// The address is bound first, so a port already in use ends the program before any worker starts.
int serveBoard(board::Store& store, const board::BoardOptions& o) {
  std::string why;
  int port = 0;
  if (!board::startServer(store, o, port, why)) {
    std::fprintf(stderr, "fairway-board: %s\n", why.c_str());
    return 1;
  }
  board::VerifyOptions v;
  v.workers = o.workers;
  v.childProgram = ownExecutable();
  v.dataFolder = o.dataFolder;
  v.cpuSeconds = o.cpuSeconds;
  v.cpuCeiling = o.cpuCeiling;
  v.memoryMiB = o.memoryMiB;
  v.leaseMs = int64_t{o.leaseSeconds} * 1000;
  board::startWorkers(store, v);
  // Serving blocks, so it gets its own thread and leaves this one free to wait for a signal.
  std::thread http(board::serve);
  std::string shown = o.host.find(':') != std::string::npos ? "[" + o.host + "]" : o.host;
  std::printf("listening on http://%s:%d\n", shown.c_str(), port);
  // Output to a pipe is held back in a buffer; without the flush, a program waiting to read the
  // port chosen for port 0 could wait for ever.
  std::fflush(stdout);
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  int signal = 0;
  sigwait(&stops, &signal);
  std::fprintf(stderr, "fairway-board: stopping (%s)\n", strsignal(signal));
  // The order matters: once the HTTP thread is joined no new upload can arrive, and only then are
  // the workers stopped.
  board::stopServer();
  http.join();
  board::stopWorkers();
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  // Checked ahead of the options, since parseBoardOptions would refuse this argument as unknown.
  if (argc > 1 && std::strcmp(argv[1], "--verify-child") == 0)
    return board::verifyChildMain(argc, argv);
  // Before any thread: the stops are taken by sigwait alone, and a client gone away is an error
  // of its write, not the end of the board.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  signal(SIGPIPE, SIG_IGN);

  board::BoardOptions o;
  std::string removeId;
  board::CliAction action = board::parseBoardOptions(argc, argv, o, removeId);
  switch (action) {
  case board::CliAction::Help:
    std::fputs(board::BoardUsage, stdout);
    return 0;
  case board::CliAction::Version:
    std::printf("fairway-board (Fairway Havoc) %s\n", FAIRWAY_VERSION);
    return 0;
  case board::CliAction::Wrong:
    std::fputs(board::BoardUsage, stderr);
    return 2;
  case board::CliAction::Serve:
  case board::CliAction::Remove:
    break;
  }
  board::Store store;
  std::string why;
  if (!board::prepareStoreFolder(o.store, why) || !board::openStore(store, o.store, why)) {
    std::fprintf(stderr, "fairway-board: %s\n", why.c_str());
    return 1;
  }
  int status =
      action == board::CliAction::Remove ? removeOne(store, removeId) : serveBoard(store, o);
  board::closeStore(store);
  return status;
}
