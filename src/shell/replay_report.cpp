// The replay's report, written by the JSON library. The fields are described in the README
// ("Recording and replaying"); a new field may be added, none changes its meaning.
#include "shell/replay_report.h"

#include "core/game_state.h"
#include "core/rules_version.h"
#include "platform/recorder.h"
#include "platform/recording/recording.h"
#include "shell/run_loop.h"
#include "shell/run_picture.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#ifndef FAIRWAY_VERSION
// Collects the outcome of each reported run and prints the whole replay as one line of JSON on
// stdout. The rules check comes before play, a run is noted as soon as it ends, and the report is
// written last. Runs and a rules mismatch wait in file-wide variables until then; a reason for
// rejection empties the run list.
#define FAIRWAY_VERSION "0"
#endif

namespace {

using nlohmann::json;

constexpr int ReportFormat = 1;

// Indexed by EndReason. A closed window is recorded as Escape, and ends the run as Escape.
constexpr const char* EndNames[] = {"running", "escape", "deep water", "mine", "tank", "shell"};

std::vector<json> runs;
std::string otherRules;

std::string base64(const std::string& bytes) {
  static constexpr char Digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The casts keep bytes from 128 up from spreading sign bits over their neighbours. A lone "M"
    // (77) gives n = 0x4D0000, so digits 19 and 16, then padding: "TQ==".
    uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += Digits[(n >> 18) & 63];
    out += Digits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? Digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? Digits[n & 63] : '=';
  }
  return out;
}

} // namespace

// Reads the live game state and the last presented page, so it must run before another screen or
// run replaces them.
void noteReportedRun(int run) {
  int32_t reason = game.endReason;
  runs.push_back({{"run", run},
                  {"end", reason >= 0 && reason <= HitShell ? EndNames[reason] : "running"},
                  {"score", game.score},
                  {"level", game.level},
                  {"seconds", recorder::runSeconds()},
                  {"skips", levelSkipsThisRun()},
                  {"picture", base64(runPicturePng(recorder::lastPresentedPage()))}});
}

// On a mismatch the text is kept for writeReport, where it takes precedence over the recorder's
// own problem.
bool reportOtherRules() {
  uint32_t theirs = recordingHeader().rulesVersion;
  if (theirs == RulesVersion) return false;
  otherRules = "it was made by a game whose rules differ (rules version " + std::to_string(theirs) +
               "; this game plays version " + std::to_string(RulesVersion) + ")";
  return true;
}

void writeReport(int status) {
  std::string reason = otherRules.empty() ? recorder::replayProblem() : otherRules;
  // A failed start-up can leave the recorder without a problem to tell; the nonzero status alone
  // must still reject the replay.
  if (reason.empty() && status != 0)
    reason = "its replay stopped at a start-up failure of the game";
  if (!reason.empty() && otherRules.empty() && !recordingIsWhole() &&
      reason.find("cut short") == std::string::npos)
    reason = "it was cut short: " + reason;
  const RecordingHeader& header = recordingHeader();
  json report = {{"report", ReportFormat},
                 {"verdict", reason.empty() ? "verified" : "rejected"},
                 {"reason", reason},
                 {"game_version", header.gameVersion},
                 {"replayed_by", FAIRWAY_VERSION},
                 {"rules_version", header.rulesVersion},
                 {"pack", recorder::packNote()},
                 {"clock_seconds", recorder::sessionSeconds()},
                 {"name", recorder::lastTypedLine()},
                 {"runs", reason.empty() ? json(runs) : json::array()}};
  // With the replace handler, invalid UTF-8 in a typed name becomes a replacement character; the
  // default handler would throw and lose the report.
  std::string text = report.dump(-1, ' ', false, json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
