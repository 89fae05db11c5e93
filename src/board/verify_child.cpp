// The verification child. It takes its limits before it reads a byte, then plays the recording
// as `fairway --replay --fast --report json` does, with the board's pack, on the backend with
// nothing behind it: its only output is the report on standard output, a pipe to the board.
#include "board/verify_child.h"

#include "board/board_cli.h"
#include "platform/recording/recording.h"
#include "platform/settings.h"
#include "shell/data_folder.h"
#include "shell/program.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace board {
namespace {

// CPU seconds a second of recorded play costs to replay at the most, measured by the
// benchmarks on the optimised build (the sanitizers make it many times dearer), and the
// allowance on top. The dearest play is a full pool: an update of 93 us a pass at about 195
// passes a second, 0.018 (a typical session costs 0.001 to 0.003 with the child's start), so
// that no honest session meets its limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr double CostPerPlaySecond = 0.5;
constexpr bool AddressLimitUsable = false; // the sanitizer reserves terabytes of address space
#else
constexpr double CostPerPlaySecond = 0.018;
constexpr bool AddressLimitUsable = true;
#endif
constexpr double CostAllowance = 5;
constexpr double CostFloorSeconds = 2;

void limit(int resource, rlim_t soft, rlim_t hard) {
  rlimit l{soft, hard};
  setrlimit(resource, &l);
}

// The recorded play's length: from the first clock reading to the last.
double recordedPlaySeconds(const std::string& bytes) {
  std::string why;
  if (!openRecording(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), why))
    return 0;
  int64_t first = -1, last = 0;
  Answer a;
  while (nextAnswer(a)) {
    if (a.call != Call::Clock) continue;
    if (first < 0) first = a.value;
    last = a.value;
  }
  resetRecording();
  return first < 0 ? 0 : static_cast<double>(last - first) / 1e6;
}

std::string readInput(size_t most) {
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  while (bytes.size() <= most && (n = read(0, buffer, sizeof buffer)) > 0)
    bytes.append(buffer, static_cast<size_t>(n));
  return bytes;
}

} // namespace

int verifyChildMain(int argc, char** argv) {
  std::string data;
  double cpuSeconds = 0, cpuCeiling = 600;
  long memoryMiB = 1024, parent = -1;
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    const char* value = argv[i + 1];
    if (option == "--data")
      data = value;
    else if (option == "--cpu-seconds")
      cpuSeconds = std::atof(value);
    else if (option == "--cpu-ceiling")
      cpuCeiling = std::atof(value);
    else if (option == "--memory-mib")
      memoryMiB = std::atol(value);
    else if (option == "--parent")
      parent = std::atol(value);
  }
  // It dies with the board; a board already gone has left it to someone else.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (parent > 0 && getppid() != parent) return 1;
  const rlim_t ceiling = static_cast<rlim_t>(std::ceil(cpuSeconds > 0 ? cpuSeconds : cpuCeiling));
  limit(RLIMIT_CPU, ceiling, ceiling + 1);
  limit(RLIMIT_FSIZE, 0, 0); // it writes no file
  limit(RLIMIT_CORE, 0, 0);
  if (AddressLimitUsable) {
    rlim_t bytes = static_cast<rlim_t>(memoryMiB) << 20;
    limit(RLIMIT_AS, bytes, bytes);
  }
  if (cpuSeconds <= 0) {
    // What this recording's play costs, within the ceiling already set.
    double play = recordedPlaySeconds(readInput(MaxRecordingBytes));
    double allowed = CostAllowance * CostPerPlaySecond * play + CostFloorSeconds;
    rlim_t seconds = static_cast<rlim_t>(std::ceil(allowed));
    if (seconds < ceiling) limit(RLIMIT_CPU, seconds, ceiling + 1);
  }
  // Benchmarks only, for a reference in the same run: the board never passes it on.
  if (const char* every = std::getenv("FAIRWAY_TEST_DRAW_EVERY_PASS"))
    settings.testDrawEveryPass = *every == '1';
  std::string input = "/proc/self/fd/0";
  std::vector<std::string> args = {"fairway", "--replay", input, "--fast", "--report", "json"};
  if (!data.empty()) {
    args.push_back("--data");
    args.push_back(data);
  }
  std::vector<char*> replayArgv;
  for (std::string& a : args)
    replayArgv.push_back(a.data());
  replayArgv.push_back(nullptr);
  programMain(static_cast<int>(args.size()), replayArgv.data());
  // A rejection is in the report; the status tells only that there is one.
  return 0;
}

std::string findBoardPack(const std::string& chosen) {
  char here[4096], exe[4096];
  std::string working = getcwd(here, sizeof here) ? here : "";
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string executable = n > 0 ? std::string(exe, static_cast<size_t>(n)) : "";
  std::string option = chosen;
  if (option.empty())
    if (const char* env = std::getenv("FAIRWAY_DATA"); env && *env) option = env;
  if (!option.empty() && option[0] != '/' && !working.empty()) option = working + "/" + option;
  return findDataFolder({option, working, executable}).folder;
}

} // namespace board
