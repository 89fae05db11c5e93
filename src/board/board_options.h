// What the board's options decide, filled once by its program entry.
#pragma once

#include <cstddef>
#include <string>

namespace board {

// A recording is taken only up to this size; its answers say how long it played.
constexpr size_t MaxRecordingBytes = size_t{4} << 20;

struct BoardOptions {
  std::string host = "127.0.0.1";
  int port = 8765;
  std::string store;      // an SQLite file
  std::string dataFolder; // the pack the replays use
  int workers = -1;       // -1: one a core; 0: only queue
  // HTTP: threads that serve connections, the most a connection may take to send a request,
  // how long an idle kept-alive connection stays.
  int httpThreads = 64;
  int connectionSeconds = 10;
  int keepAliveSeconds = 2;
  // Uploads being received at once, and from one address in a minute.
  int uploadsAtOnce = 8;
  int uploadsPerMinute = 30;
  // The replay's limits: CPU seconds (0: five times what its recorded play costs, plus 2),
  // never more than the ceiling; memory in MiB.
  double cpuSeconds = 0;
  double cpuCeiling = 600;
  int memoryMiB = 1024;
  int leaseSeconds = 30;
};

} // namespace board
