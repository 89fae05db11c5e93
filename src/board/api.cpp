// The JSON API: submitting a recording, a session's verdict and runs, the best runs, and the
// recording itself so that anyone can watch it.
#include "board/api.h"

#include "board/answer_cache.h"
#include "board/board_options.h"
#include "board/connection_watch.h"
#include "board/names.h"
#include "board/responses.h"
#include "board/upload_limits.h"
#include "board/verify_queue.h"

#include <cstdlib>
#include <cstring>

namespace board {
namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

// The opening bytes of every recording: anything else is refused without a look further.
constexpr char RecordingMagic[] = "FHREC\r\n\x1a";
constexpr int DefaultTop = 20;
// With two periods and two choices of skips, this leaves getTop at most 2 * 2 * 100 = 400 cache
// keys.
constexpr int MostTop = 100;

// Set by addApiRoutes and not owned here. The handlers use it without a null check, so the store
// must outlive the serving of requests.
Store* theStore = nullptr;

void storeTrouble(const Request& req, Response& res, const std::string& why) {
  sendError(req, res, 503, "the store cannot answer now: " + why);
}

// Ends the upload's place in the limits however the handler leaves.
struct UploadSlot {
  ~UploadSlot() { endUpload(); }
};

// Takes a recording in steps, cheapest refusals first: the player name, the upload limits, the
// size while reading, then the opening bytes. Only a body that passes them all reaches the store.
void postSession(const Request& req, Response& res, const httplib::ContentReader& read) {
  std::string why;
  std::string player;
  if (req.has_param("player")) {
    player = req.get_param_value("player");
    if (!checkPlayerName(player, why)) return sendError(req, res, 400, why);
  }
  int status = 0;
  if (!beginUpload(req.remote_addr, nowMs(), status, why)) {
    res.set_header("Retry-After", "60");
    // The body has not been read at this point; on a connection kept open its bytes would stand
    // where the next request is expected.
    res.set_header("Connection", "close");
    return sendError(req, res, status, why);
  }
  // Made only after beginUpload granted a place, so that endUpload runs once for each granted
  // upload and not for a refused one.
  UploadSlot slot;
  std::string body;
  bool tooLarge = false;
  bool whole = read([&](const char* data, size_t size) {
    // Tested before appending, so body never grows past the cap; returning false stops the read.
    if (body.size() + size > MaxRecordingBytes) {
      tooLarge = true;
      return false;
    }
    body.append(data, size);
    return true;
  });
  noteAnswering(req.remote_addr, req.remote_port);
  // A body announced as too large has been read and dropped by the HTTP library, so the client
  // hears the answer; one that grows too large unannounced is cut where it passes the cap.
  const bool announcedTooLarge = req.has_header("Content-Length") &&
                                 std::strtoull(req.get_header_value("Content-Length").c_str(),
                                               nullptr, 10) > MaxRecordingBytes;
  // Comes before the test of whole: stopping the read at the cap makes it fail too, and the client
  // would hear 400 instead of 413.
  if (tooLarge || announcedTooLarge) {
    res.set_header("Connection", "close");
    return sendError(req, res, 413,
                     "a recording is at most " + std::to_string(MaxRecordingBytes) + " bytes");
  }
  if (!whole) {
    res.set_header("Connection", "close");
    return sendError(req, res, 400, "the body did not arrive whole");
  }
  if (body.empty()) return sendError(req, res, 400, "the body is empty: send a recording's bytes");
  // The size is tested first so that memcmp stays within the body. The subtraction leaves out the
  // literal's closing NUL, which makes 8 bytes to compare.
  if (body.size() < sizeof RecordingMagic - 1 ||
      std::memcmp(body.data(), RecordingMagic, sizeof RecordingMagic - 1) != 0)
    return sendError(req, res, 400, "the body is not a recording of this game");
  // Made from the body alone; the player name has no part in it.
  std::string id = sessionId(body);
  SessionStatus now = SessionStatus::Pending;
  Outcome stored = submitSession(*theStore, id, player, body, nowMs(), now, why);
  if (stored == Outcome::Failed) return storeTrouble(req, res, why);
  // Workers are woken only when the submission was carried out, which is answered with 202. Any
  // other outcome short of failure gets 200 and the status that submitSession put in now.
  if (stored == Outcome::Done) wakeWorkers();
  sendJson(res, stored == Outcome::Done ? 202 : 200, {{"id", id}, {"status", statusName(now)}});
}

json runJson(const RunRow& r, int64_t rank, int64_t total) {
  json run = {{"run", r.run}, {"score", r.score}, {"level", r.level},
              {"end", r.end}, {"skips", r.skips}, {"seconds", r.seconds}};
  // A rank of 0 means unranked: both rank and of are then left out of the answer rather than sent
  // as 0.
  if (rank > 0) {
    run["rank"] = rank;
    run["of"] = total;
  }
  return run;
}

void getSession(const Request& req, Response& res) {
  noteAnswering(req.remote_addr, req.remote_port);
  std::string id = req.matches[1];
  SessionInfo info;
  std::string why;
  Outcome found = readSession(*theStore, id, info, why);
  if (found == Outcome::Failed) return storeTrouble(req, res, why);
  if (found == Outcome::None) return sendError(req, res, 404, "no session " + id);
  json runs = json::array();
  for (const RunRow& r : info.runs) {
    // Start at 0 for each run, so that a run for which rankOf sets no rank is listed without one.
    // Only a failed store ends the whole answer.
    int64_t rank = 0, total = 0;
    if (rankOf(*theStore, id, r.run, rank, total, why) == Outcome::Failed)
      return storeTrouble(req, res, why);
    runs.push_back(runJson(r, rank, total));
  }
  sendJson(res, 200,
           {{"id", id},
            {"status", statusName(info.status)},
            {"reason", info.reason},
            {"player", info.player},
            {"runs", runs}});
}

void getRecording(const Request& req, Response& res) {
  noteAnswering(req.remote_addr, req.remote_port);
  std::string id = req.matches[1];
  std::string bytes, why;
  Outcome found = readRecording(*theStore, id, bytes, why);
  if (found == Outcome::Failed) return storeTrouble(req, res, why);
  if (found == Outcome::None) return sendError(req, res, 404, "no session " + id);
  // The route lets through only 64 lowercase hex digits, so the id needs no escaping inside the
  // quotes.
  res.set_header("Content-Disposition", "attachment; filename=\"" + id + ".rec\"");
  res.set_content(bytes, "application/octet-stream");
}

void getPicture(const Request& req, Response& res) {
  noteAnswering(req.remote_addr, req.remote_port);
  std::string id = req.matches[1];
  // The route allows 1 to 6 digits, so the value is at most 999999 and fits an int.
  int run = std::atoi(req.matches[2].str().c_str());
  std::string png, why;
  Outcome found = readPicture(*theStore, id, run, png, why);
  if (found == Outcome::Failed) return storeTrouble(req, res, why);
  if (found == Outcome::None) return sendError(req, res, 404, "no such picture");
  // Clients and shared caches may keep a picture for a day (86400 seconds) without asking again.
  res.set_header("Cache-Control", "public, max-age=86400, immutable");
  res.set_content(png, "image/png");
}

// Answers from the kept text when it is fresh; otherwise it reads the store, builds the text,
// offers it to the cache and sends it. A refused query or a failed store returns before
// keepAnswer, so errors are not cached.
void getTop(const Request& req, Response& res) {
  noteAnswering(req.remote_addr, req.remote_port);
  TopQuery query;
  std::string why;
  if (!topQueryFrom(req, query, why)) return sendError(req, res, 400, why);
  // Holds everything that shapes the answer except the time, as in "top week none 20". A new query
  // parameter must be added here, or different queries would share one answer.
  const std::string key = std::string("top ") + (query.period == Period::Week ? "week" : "all") +
                          (query.withoutSkips ? " none " : " any ") + std::to_string(query.limit);
  std::string text;
  if (keptAnswer(key, query.now, text)) return sendJsonText(res, 200, text);
  // Must stay ahead of readTop: if a verdict is written during the read, the number no longer
  // matches and keepAnswer drops the text, though this client still gets it.
  const uint64_t generation = answersGeneration();
  std::vector<RunRow> rows;
  if (readTop(*theStore, query, rows, why) == Outcome::Failed) return storeTrouble(req, res, why);
  json list = json::array();
  for (size_t i = 0; i < rows.size(); ++i) {
    const RunRow& r = rows[i];
    // The rank is the place in the order readTop returned, counted from 1.
    list.push_back({{"rank", i + 1},
                    {"player", r.player},
                    {"score", r.score},
                    {"level", r.level},
                    {"end", r.end},
                    {"skips", r.skips},
                    {"when", isoTime(r.verifiedAt)},
                    {"session", r.session},
                    {"run", r.run}});
  }
  text = jsonText({{"rows", list}});
  keepAnswer(key, generation, query.now, text);
  sendJsonText(res, 200, text);
}

void getHealth(const Request& req, Response& res) {
  noteAnswering(req.remote_addr, req.remote_port);
  int64_t pending = 0, oldest = 0;
  std::string why;
  if (queueState(*theStore, pending, oldest, why) == Outcome::Failed)
    return sendJson(res, 503, {{"store", "unreachable"}, {"error", why}});
  // The oldest time counts only when something is pending; an empty queue reports 0. A wait of
  // 2500 ms is given as 2.5.
  double age = pending > 0 ? static_cast<double>(nowMs() - oldest) / 1000 : 0;
  sendJson(res, 200,
           {{"store", "reachable"}, {"pending", pending}, {"oldest_pending_seconds", age}});
}

bool wholeNumber(const std::string& text, int& value) {
  // Nine digits reach 999999999 at most, which fits an int, so atoi cannot overflow. Signs and
  // spaces are refused below, and value is untouched on refusal.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  value = std::atoi(text.c_str());
  return true;
}

} // namespace

bool topQueryFrom(const Request& req, TopQuery& query, std::string& why) {
  query.now = nowMs();
  query.limit = DefaultTop;
  std::string period = req.has_param("period") ? req.get_param_value("period") : "all";
  std::string skips = req.has_param("skips") ? req.get_param_value("skips") : "any";
  if (period != "all" && period != "week") {
    why = "period is all or week";
    return false;
  }
  if (skips != "any" && skips != "none") {
    why = "skips is any or none";
    return false;
  }
  query.period = period == "week" ? Period::Week : Period::All;
  query.withoutSkips = skips == "none";
  // Without the parameter the default of 20 stays. The range is tested only after wholeNumber has
  // stored the number; 007 is read as 7 and so shares the cache key of 7.
  if (req.has_param("limit") && (!wholeNumber(req.get_param_value("limit"), query.limit) ||
                                 query.limit < 1 || query.limit > MostTop)) {
    why = "limit is a whole number from 1 to " + std::to_string(MostTop);
    return false;
  }
  return true;
}

void addApiRoutes(httplib::Server& server, Store& store) {
  theStore = &store;
  // The parentheses make the id the handlers' matches[1]; in the picture route the run number
  // follows as matches[2].
  const std::string id = "([0-9a-f]{64})";
  server.Post("/api/sessions", postSession);
  server.Get("/api/sessions/" + id, getSession);
  server.Get("/api/sessions/" + id + "/recording", getRecording);
  server.Get("/pictures/" + id + "/([0-9]{1,6})\\.png", getPicture);
  server.Get("/api/top", getTop);
  server.Get("/healthz", getHealth);
}

} // namespace board
