// A real board for a test: started on a free loopback port with its own store and private XDG
// folders, stopped with SIGTERM as an operator would.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

struct BoardProcess {
  int pid = -1;
  int port = 0;
  std::string home; // holds the store and the XDG folders; removed by removeBoardHome
  std::string store;
  int stderrFd = -1;
};

// Starts the board with the options given (more than --listen, --store and --data) and waits
// for its "listening on" line. A board that never says it is ready fails the test.
BoardProcess startBoard(const std::vector<std::string>& options, const std::string& home = "");
// SIGTERM, then its exit status (-1 when it had to be killed).
int stopBoard(BoardProcess& board);
void removeBoardHome(BoardProcess& board);
// What the board said on stderr so far.
std::string boardErrors(BoardProcess& board);

// A test that fails half-way leaves no board running: one still running when this goes is killed.
struct KillsBoardAtEnd {
  BoardProcess& board;
  ~KillsBoardAtEnd();
};

httplib::Client clientOf(const BoardProcess& board);
std::string goldenRecording(const std::string& name);
std::string readWhole(const std::string& path);
// A shell command's standard output, and its exit status (-1 when it did not exit).
std::string commandOutput(const std::string& command, int& status);
// Waits until the session is no longer pending; its JSON then, or a pending session with no
// runs. The default wait is generous: a sanitizer build on a busy machine replays a golden
// session in over a minute.
std::string waitForVerdict(const BoardProcess& board, const std::string& id, double seconds = 240);
