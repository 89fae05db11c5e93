// Sending a recording to a board over HTTP and waiting for what its replay decided.
#include "shell/submit.h"

#include "core/plain_files.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

using nlohmann::json;

// Splits a board's address into host, port and path prefix, uploads the recording in one POST,
// then polls the session named in the answer until there is a verdict or the wait is over.
// Messages gather in the caller's lines, while the returned status tells a wrong request, a
// refused recording and a board that gave no verdict apart. Bodies are parsed with exceptions off:
// one that is not JSON becomes a discarded value, which the is_object tests turn away.
constexpr size_t MostRecordingBytes = size_t{4} << 20;
constexpr int ConnectSeconds = 5;
constexpr int ExchangeSeconds = 30;
constexpr auto PollPause = std::chrono::milliseconds(250);

struct BoardUrl {
  std::string host;
  int port = 80;
  std::string prefix; // a path the board is served under, without the closing slash
};

bool parseUrl(const std::string& url, BoardUrl& out) {
  const std::string scheme = "http://";
  if (url.rfind(scheme, 0) != 0) return false;
  std::string rest = url.substr(scheme.size());
  size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  out.prefix = slash == std::string::npos ? "" : rest.substr(slash);
  while (!out.prefix.empty() && out.prefix.back() == '/')
    out.prefix.pop_back();
  size_t colon = authority.rfind(':');
  // A colon with a ']' after it belongs to a bracketed IPv6 address: "[::1]" keeps port 80, while
  // "[::1]:8080" is split at its last colon.
  if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
    std::string port = authority.substr(colon + 1);
    // Five digits at most keep atoi from overflowing; 99999 passes here and fails the range test
    // at the end.
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos)
      return false;
    out.port = std::atoi(port.c_str());
    authority.resize(colon);
  }
  if (authority.size() > 2 && authority.front() == '[' && authority.back() == ']')
    authority = authority.substr(1, authority.size() - 2);
  out.host = authority;
  return !out.host.empty() && out.port > 0 && out.port < 65536 &&
         out.host.find_first_of("@ ") == std::string::npos;
}

std::string percentEncoded(const std::string& text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because isalnum is undefined for negative values and c >> 4 has to stay an index
  // from 0 to 15. The UTF-8 byte 0xC3 becomes "%C3".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += Hex[c >> 4];
      out += Hex[c & 15];
    }
  }
  return out;
}

// Needs a result that holds a response, as it is dereferenced untested; submitRecording calls this
// only after its check of sent.
std::string reasonOf(const httplib::Result& res) {
  json j = json::parse(res->body, nullptr, false);
  if (j.is_object() && j.contains("error") && j["error"].is_string()) return j["error"];
  return "status " + std::to_string(res->status);
}

} // namespace

bool isBoardUrl(const std::string& url) {
  BoardUrl parsed;
  return parseUrl(url, parsed);
}

int submitRecording(const SubmitRequest& request, std::vector<std::string>& lines) {
  BoardUrl url;
  if (!parseUrl(request.board, url)) {
    lines.push_back("not a board's address: " + request.board + " (http://HOST[:PORT] only)");
    return SubmitUsage;
  }
  std::string bytes;
  if (!readPlainFile(request.file.c_str(), MostRecordingBytes + 1, bytes)) {
    lines.push_back("cannot read " + request.file + ": " + std::strerror(errno));
    return SubmitUsage;
  }
  // The board writes to a closed connection as an error, and so does this client.
  std::signal(SIGPIPE, SIG_IGN);
  httplib::Client client(url.host, url.port);
  client.set_connection_timeout(ConnectSeconds);
  client.set_read_timeout(ExchangeSeconds);
  client.set_write_timeout(ExchangeSeconds);
  std::string path = url.prefix + "/api/sessions";
  if (!request.player.empty()) path += "?player=" + percentEncoded(request.player);
  httplib::Result sent = client.Post(path.c_str(), bytes, "application/octet-stream");
  if (!sent) {
    lines.push_back("the board at " + request.board + " cannot be reached (" +
                    httplib::to_string(sent.error()) + ")");
    return SubmitUnreachable;
  }
  // Tested before the general refusal below: these statuses tell of the board's state and not of
  // the recording, so they must not end as SubmitRejected.
  if (sent->status == 429 || sent->status >= 500) {
    lines.push_back("the board cannot take it now: " + reasonOf(sent));
    return SubmitUnreachable;
  }
  if (sent->status != 200 && sent->status != 202) {
    lines.push_back("rejected: " + reasonOf(sent));
    return SubmitRejected;
  }
  json taken = json::parse(sent->body, nullptr, false);
  std::string id = taken.is_object() ? taken.value("id", "") : "";
  if (id.empty()) {
    lines.push_back("the board's answer does not read");
    return SubmitUnreachable;
  }
  // The steady clock keeps the wait's length right when the system time is changed.
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(request.waitSeconds);
  for (;;) {
    httplib::Result res = client.Get((url.prefix + "/api/sessions/" + id).c_str());
    // A failed request or another status leaves a null value and so an empty status: polling goes
    // on, and one lost exchange does not end the wait.
    json session = res && res->status == 200 ? json::parse(res->body, nullptr, false) : json();
    std::string status = session.is_object() ? session.value("status", "") : "";
    if (status == "verified") {
      for (const json& run : session["runs"])
        lines.push_back("run " + std::to_string(run.value("run", 0)) + ": verified, score " +
                        std::to_string(run.value("score", 0)) + ", rank " +
                        std::to_string(run.value("rank", 0)) + " of " +
                        std::to_string(run.value("of", 0)));
      // Detects a session without runs only if the caller passed lines in empty.
      if (lines.empty()) lines.push_back("verified: the session holds no run");
      return SubmitVerified;
    }
    if (status == "rejected") {
      lines.push_back("rejected: " + session.value("reason", std::string("no reason given")));
      return SubmitRejected;
    }
    // Checked after the request, so even a wait of zero seconds asks once.
    if (std::chrono::steady_clock::now() >= end) {
      lines.push_back("the board gave no verdict within " +
                      std::to_string(static_cast<int>(request.waitSeconds)) + " s; session " + id +
                      " is still " + (status.empty() ? "unknown" : status));
      return SubmitUnreachable;
    }
    std::this_thread::sleep_for(PollPause);
  }
}
