// The upload limits: a count of uploads in progress, and each address's uploads of the last
// minute, kept only for as long as they count.
#include "board/upload_limits.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace board {
namespace {

constexpr int64_t MinuteMs = 60 * 1000;
// Past this many addresses, those with nothing in the last minute are forgotten.
constexpr size_t PruneAbove = 4096;

struct Limits {
  std::mutex lock;
  int atOnce = 8;
  int perMinute = 30;
  int inProgress = 0;
  std::unordered_map<std::string, std::deque<int64_t>> recent;
};

Limits l;

void forgetOld(std::deque<int64_t>& times, int64_t nowMs) {
  while (!times.empty() && nowMs - times.front() >= MinuteMs)
    times.pop_front();
}

} // namespace

void setUploadLimits(int atOnce, int perMinute) {
  std::lock_guard<std::mutex> hold(l.lock);
  l.atOnce = atOnce;
  l.perMinute = perMinute;
  l.inProgress = 0;
  l.recent.clear();
}

bool beginUpload(const std::string& address, int64_t nowMs, int& status, std::string& why) {
  std::lock_guard<std::mutex> hold(l.lock);
  if (l.recent.size() > PruneAbove) {
    for (auto at = l.recent.begin(); at != l.recent.end();) {
      forgetOld(at->second, nowMs);
      at = at->second.empty() ? l.recent.erase(at) : std::next(at);
    }
  }
  std::deque<int64_t>& times = l.recent[address];
  forgetOld(times, nowMs);
  status = 429;
  if (static_cast<int>(times.size()) >= l.perMinute) {
    why =
        "too many uploads from this address: at most " + std::to_string(l.perMinute) + " a minute";
    return false;
  }
  if (l.inProgress >= l.atOnce) {
    why = "the board is taking " + std::to_string(l.atOnce) + " uploads already; try again soon";
    return false;
  }
  times.push_back(nowMs);
  ++l.inProgress;
  return true;
}

void endUpload() {
  std::lock_guard<std::mutex> hold(l.lock);
  --l.inProgress;
}

} // namespace board
