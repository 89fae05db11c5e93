// The program entry run in the test's own process, its output captured by the test library.
#include "support/program_run.h"

#include "shell/program.h"

#include <gtest/gtest.h>

#include <cstdio>

ProgramOutcome runProgram(std::vector<std::string> args) {
  args.insert(args.begin(), "fairway");
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = programMain(static_cast<int>(args.size()), argv.data());
  std::fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  return {status, out, testing::internal::GetCapturedStderr()};
}
