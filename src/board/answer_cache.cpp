// The lists' answers kept for a moment. The keys come from checked queries only (a period, a
// choice of skips, a limit up to 100, a tab of the page), so the cache is bounded as it stands.
#include "board/answer_cache.h"

#include <atomic>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace board {
namespace {

struct Kept {
  std::string body;
  uint64_t generation;
  int64_t at;
};

std::shared_mutex lock;
std::map<std::string, Kept> kept;
std::atomic<uint64_t> generation{0};

} // namespace

uint64_t answersGeneration() {
  return generation.load();
}

bool keptAnswer(const std::string& key, int64_t now, std::string& body) {
  std::shared_lock<std::shared_mutex> reading(lock);
  auto found = kept.find(key);
  if (found == kept.end() || found->second.generation != generation.load() ||
      now - found->second.at >= AnswerKeptMs || now < found->second.at)
    return false;
  body = found->second.body;
  return true;
}

void keepAnswer(const std::string& key, uint64_t built, int64_t now, const std::string& body) {
  std::unique_lock<std::shared_mutex> writing(lock);
  if (built != generation.load()) return;
  kept[key] = Kept{body, built, now};
}

void forgetAnswers() {
  std::unique_lock<std::shared_mutex> writing(lock);
  ++generation;
  kept.clear();
}

} // namespace board
