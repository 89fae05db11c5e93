// The program entry run in the test's own process, its output captured.
#pragma once

#include <string>
#include <vector>

struct ProgramOutcome {
  int status;
  std::string out;
  std::string err;
};

// programMain with these options after "fairway"; what it printed on each stream.
ProgramOutcome runProgram(std::vector<std::string> args);
