// The board as people look at it: the best hundred runs and each session's own page, plain
// HTML from the board itself, readable without scripts, every name escaped.
#include "board/page.h"

#include "board/answer_cache.h"
#include "board/connection_watch.h"
#include "board/names.h"
#include "board/responses.h"

#include <cstdio>

namespace board {
namespace {

using httplib::Request;
using httplib::Response;

// Builds two kinds of HTML page by joining strings: a table of the best runs and the details of
// one session. The table goes through the answer cache, so a repeated view may need no read of the
// store, while a session's page is read afresh for every request. Both handlers reach the store
// through one pointer that addPageRoutes sets. Text that came from outside passes through
// escapeHtml, and session ids go in as they are because the route admits only hex digits.
constexpr int PageRows = 100;

// Borrowed, not owned: the store has to stay open until the server has stopped.
Store* theStore = nullptr;

// One view of the table; key is the value of the show parameter, and the other fields choose the
// query.
struct Tab {
  const char* key;
  const char* title;
  Period period;
  bool withoutSkips;
};

// The keys also name the kept pages, so they must differ from one another. showTop's message for
// an unknown key lists them by hand and has to follow any change here.
constexpr Tab Tabs[] = {
    {"all", "All time", Period::All, false},
    {"week", "This week", Period::Week, false},
    {"no-skips", "Without level skips", Period::All, true},
};

// Put inside the page's head, so a page needs no second request for its style.
constexpr const char* Style =
    "body{font-family:sans-serif;margin:1.5em auto;max-width:62em;background:#f4f4f4;color:#222}"
    "h1{font-size:1.6em}p.note{color:#444;max-width:48em}"
    "nav a{display:inline-block;padding:.3em .8em;margin-right:.3em;border:1px solid #999;"
    "color:#222;text-decoration:none;background:#e8e8e8}nav "
    "a.here{background:#fff;font-weight:bold}"
    "table{border-collapse:collapse;margin-top:1em;background:#fff}"
    "th,td{padding:.3em .6em;border-bottom:1px solid #ccc;text-align:left;vertical-align:middle}"
    "td.n{text-align:right;font-variant-numeric:tabular-nums}"
    "a{color:#333}img{display:block;width:160px;height:120px}";

constexpr const char* Note =
    "<p class=\"note\">Every run here was replayed by the board with the game's own code before it "
    "was listed, so it is a legal run under the game's rules. It cannot tell who or what played: "
    "a bot, or a changed game playing in slow motion, can still make a legal run.</p>";

// Leaves the body element open; the caller adds the content and closes it.
std::string head(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width\"><title>" +
         escapeHtml(title) + "</title><style>" + Style + "</style></head><body>";
}

std::string number(int64_t n) {
  return std::to_string(n);
}

// One decimal is kept: 83.26 is shown as "83.3 s".
std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", s);
  return text;
}

// The picture's address is made from the session and the run number, so both must be filled in
// before the call.
std::string pictureCell(const RunRow& r) {
  return "<td><img src=\"/pictures/" + r.session + "/" + number(r.run) +
         ".png\" alt=\"the end of run " + number(r.run) + "\" width=\"160\" height=\"120\"></td>";
}

void showTop(const Request& req, Response& res) {
  // beforeRouting passes over a request that declares a body, even a GET, so the handler reports
  // it here. For other requests this sets the same mark again.
  noteAnswering(req.remote_addr, req.remote_port);
  std::string key = req.has_param("show") ? req.get_param_value("show") : "all";
  const Tab* tab = nullptr;
  for (const Tab& t : Tabs)
    if (key == t.key) tab = &t;
  if (!tab) return sendError(req, res, 400, "show is all, week or no-skips");
  // The time is read once and used for the query, the lookup and the keeping, so all three agree
  // on what now is.
  TopQuery query{tab->period, tab->withoutSkips, PageRows, nowMs()};
  const std::string kept = std::string("page ") + tab->key;
  std::string page;
  if (keptAnswer(kept, query.now, page)) return sendHtml(res, page);
  // Taken before the store is read. If the runs change during the read, the page is filed under
  // the earlier generation and does not pass for one that includes the change.
  const uint64_t generation = answersGeneration();
  std::vector<RunRow> rows;
  std::string why;
  // Only a failure is an error; a store without runs goes on to an empty page. A failed read
  // returns before keepAnswer, so the error is not kept.
  if (readTop(*theStore, query, rows, why) == Outcome::Failed)
    return sendError(req, res, 503, "the store cannot answer now: " + why);
  page = head("Fairway Havoc: verified scores");
  page += "<h1>Fairway Havoc: verified scores</h1>";
  page += Note;
  page += "<nav>";
  // Comparing addresses is enough to mark the open tab, since tab points into this same array.
  for (const Tab& t : Tabs)
    page += std::string("<a href=\"/?show=") + t.key + "\"" + (&t == tab ? " class=\"here\"" : "") +
            ">" + t.title + "</a>";
  page += "</nav>";
  if (rows.empty())
    page += "<p>No verified runs yet.</p>";
  else
    page +=
        "<table><thead><tr><th>Rank</th><th>Player</th><th>Score</th><th>Level</th>"
        "<th>Ended by</th><th>When</th><th>End screen</th><th>Recording</th></tr></thead><tbody>";
  // The rank is the place in the order readTop gave, so two equal scores still get different
  // ranks.
  for (size_t i = 0; i < rows.size(); ++i) {
    const RunRow& r = rows[i];
    page += "<tr><td class=\"n\">" + number(static_cast<int64_t>(i + 1)) +
            "</td><td class=\"player\">" + escapeHtml(r.player) + "</td><td class=\"n score\">" +
            number(r.score) + "</td><td class=\"n\">" + number(r.level) + "</td><td>" +
            escapeHtml(r.end) + "</td><td>" + shownTime(r.verifiedAt) + "</td>" + pictureCell(r) +
            "<td><a href=\"/api/sessions/" + r.session +
            "/recording\">recording</a> &middot; "
            "<a href=\"/sessions/" +
            r.session + "\">session</a></td></tr>";
  }
  if (!rows.empty()) page += "</tbody></table>";
  page += "<p class=\"note\">Watch a run: <code>fairway --replay FILE</code>.</p></body></html>\n";
  keepAnswer(kept, generation, query.now, page);
  sendHtml(res, page);
}

void showSession(const Request& req, Response& res) {
  noteAnswering(req.remote_addr, req.remote_port);
  // The route's pattern has already limited this to 64 lower-case hex digits, which is why it is
  // put into the page and its links without escaping.
  std::string id = req.matches[1];
  SessionInfo info;
  std::string why;
  Outcome found = readSession(*theStore, id, info, why);
  if (found == Outcome::Failed)
    return sendError(req, res, 503, "the store cannot answer now: " + why);
  if (found == Outcome::None) return sendError(req, res, 404, "no session " + id);
  std::string page = head("Fairway Havoc: session");
  page += "<h1>Session</h1><p><a href=\"/\">&larr; the verified scores</a></p><table><tbody>";
  page += "<tr><th>Id</th><td><code>" + id + "</code></td></tr>";
  page += "<tr><th>Status</th><td>" + std::string(statusName(info.status)) + "</td></tr>";
  if (!info.reason.empty())
    page += "<tr><th>Reason</th><td>" + escapeHtml(info.reason) + "</td></tr>";
  if (!info.player.empty())
    page += "<tr><th>Player</th><td class=\"player\">" + escapeHtml(info.player) + "</td></tr>";
  page += "<tr><th>Submitted</th><td>" + shownTime(info.submittedAt) + "</td></tr>";
  // A pending session has no decision yet, so its time would mean nothing.
  if (info.status != SessionStatus::Pending)
    page += "<tr><th>Decided</th><td>" + shownTime(info.verifiedAt) + "</td></tr>";
  if (!info.label.empty()) page += "<tr><th>Note</th><td>" + escapeHtml(info.label) + "</td></tr>";
  page += "<tr><th>Recording</th><td><a href=\"/api/sessions/" + id +
          "/recording\">download</a></td></tr></tbody></table>";
  if (!info.runs.empty())
    page += "<table><thead><tr><th>Run</th><th>Score</th><th>Level</th><th>Ended by</th>"
            "<th>Level skips</th><th>Time</th><th>End screen</th></tr></thead><tbody>";
  for (RunRow& r : info.runs) {
    // Set here because pictureCell builds its address from the row's session; the loop takes the
    // rows by non-const reference for this.
    r.session = id;
    page += "<tr><td class=\"n\">" + number(r.run) + "</td><td class=\"n\">" + number(r.score) +
            "</td><td class=\"n\">" + number(r.level) + "</td><td>" + escapeHtml(r.end) +
            "</td><td class=\"n\">" + number(r.skips) + "</td><td class=\"n\">" +
            seconds(r.seconds) + "</td>" + pictureCell(r) + "</tr>";
  }
  if (!info.runs.empty()) page += "</tbody></table>";
  page += Note;
  page += "</body></html>\n";
  sendHtml(res, page);
}

} // namespace

// Call before serving starts, as the handlers use the pointer without a check. An id of another
// length or with capitals does not match the route and gets the server's general 404.
void addPageRoutes(httplib::Server& server, Store& store) {
  theStore = &store;
  server.Get("/", showTop);
  server.Get("/sessions/([0-9a-f]{64})", showSession);
}

} // namespace board
