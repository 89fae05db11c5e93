// The verification workers: each takes a pending session from the store, replays it in a child
// process of its own under limits, and writes the verdict.
#pragma once

#include "board/store.h"

#include <string>

namespace board {

struct VerifyOptions {
  int workers = 1;
  std::string childProgram; // the board's own executable, run with --verify-child
  std::string dataFolder;
  double cpuSeconds = 0; // 0: from the recording's play
  double cpuCeiling = 600;
  int memoryMiB = 1024;
  int64_t leaseMs = 30000;
};

void startWorkers(Store& store, const VerifyOptions& options);
// A session was submitted: an idle worker looks at once.
void wakeWorkers();
// Ends the replays in progress (their sessions stay pending) and joins the workers.
void stopWorkers();

} // namespace board
