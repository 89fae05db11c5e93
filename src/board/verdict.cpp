// The report's fields as the verdict takes them. The child is our own program, but it has just
// read untrusted bytes, so its report is checked like any input.
#include "board/verdict.h"

#include "board/names.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

namespace board {
namespace {

using nlohmann::json;

// Runs at most this many to a session's rows; a longer session is cut there.
constexpr size_t MostRuns = 10000;
constexpr size_t MostPictureBytes = 256 * 1024;

// Decodes into a buffer sized for whole groups, then cuts off what the padding stood for. For
// "TWE=", 4 characters make 3 bytes, one '=' takes one away, and 2 bytes remain. Empty text gives
// empty bytes and true.
bool decodeBase64(const std::string& text, std::string& bytes) {
  // The size is checked before anything is allocated, and counts padding as bytes: the longest
  // text accepted is 349524 characters, for 262143 bytes. The limit also keeps the length within
  // the int that the decoder takes.
  if (text.size() % 4 != 0 || text.size() / 4 * 3 > MostPictureBytes) return false;
  bytes.resize(text.size() / 4 * 3);
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return false;
  size_t padding = 0;
  // EVP_DecodeBlock counts padding as zero bytes in its result, so they are counted here and
  // removed.
  for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && padding < 2; --i)
    ++padding;
  bytes.resize(static_cast<size_t>(n) - padding);
  return true;
}

// On a missing key or a wrong type `out` keeps its value, so a caller that ignores the result
// keeps its default. A floating field accepts 12 as well as 12.5; an integer field refuses 12.0.
template <typename T> bool take(const json& j, const char* key, T& out) {
  auto at = j.find(key);
  if (at == j.end()) return false;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!at->is_string()) return false;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!at->is_number()) return false;
  } else {
    if (!at->is_number_integer()) return false;
  }
  out = at->get<T>();
  return true;
}

// All seven fields are required, though the picture may be an empty string. On false `r` may be
// half filled and is to be dropped.
bool runFrom(const json& j, RunRow& r) {
  std::string picture;
  if (!j.is_object() || !take(j, "run", r.run) || !take(j, "score", r.score) ||
      !take(j, "level", r.level) || !take(j, "end", r.end) || !take(j, "seconds", r.seconds) ||
      !take(j, "skips", r.skips) || !take(j, "picture", picture))
    return false;
  return decodeBase64(picture, r.picture);
}

} // namespace

bool verdictFromReport(const std::string& report, Verdict& v) {
  // Set first, so that each early return below leaves a rejection.
  v.status = SessionStatus::Rejected;
  // With exceptions turned off, malformed text comes back as a discarded value, tested below.
  json j = json::parse(report, nullptr, false);
  std::string verdict, name;
  if (j.is_discarded() || !j.is_object() || !take(j, "verdict", verdict)) {
    v.reason = report.empty() ? "its replay gave no report" : "its replay's report does not read";
    return false;
  }
  // These fields are optional, so their results are ignored.
  take(j, "reason", v.reason);
  take(j, "game_version", v.gameVersion);
  take(j, "rules_version", v.rulesVersion);
  take(j, "clock_seconds", v.playSeconds);
  take(j, "name", name);
  std::string pack;
  take(j, "pack", pack);
  v.label.clear();
  if (!v.gameVersion.empty()) v.label = "recorded by version " + v.gameVersion + " of the game";
  if (!pack.empty()) v.label += (v.label.empty() ? "" : "; ") + pack;
  // A name the caller has already put in the verdict wins over the recording's.
  if (v.player.empty()) v.player = cleanPlayerName(name);
  // Any word but "verified" is a rejection, yet the result is true, because the report did read.
  if (verdict != "verified") {
    if (v.reason.empty()) v.reason = "its replay rejected it";
    return true;
  }
  auto runs = j.find("runs");
  if (runs == j.end() || !runs->is_array()) {
    v.reason = "its replay's report holds no runs";
    return false;
  }
  for (const json& one : *runs) {
    if (v.runs.size() >= MostRuns) break;
    RunRow r;
    if (!runFrom(one, r)) {
      // One bad run rejects the whole session, so the runs already read must not stay in the
      // verdict.
      v.runs.clear();
      v.reason = "its replay's report does not read";
      return false;
    }
    v.runs.push_back(std::move(r));
  }
  // Reached only once the runs are read; an empty array also verifies.
  v.status = SessionStatus::Verified;
  v.reason.clear();
  return true;
}

} // namespace board
