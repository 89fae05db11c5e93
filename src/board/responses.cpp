// The board's answers. JSON is written by the JSON library, which also mends text that is no
// UTF-8 rather than failing on it.
#include "board/responses.h"

namespace board {

std::string jsonText(const nlohmann::json& body) {
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void sendJsonText(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(text, "application/json; charset=utf-8");
}

void sendJson(httplib::Response& res, int status, const nlohmann::json& body) {
  sendJsonText(res, status, jsonText(body));
}

void sendError(const httplib::Request& req, httplib::Response& res, int status,
               const std::string& reason) {
  if (req.path.rfind("/api/", 0) == 0) {
    sendJson(res, status, {{"error", reason}});
    return;
  }
  res.status = status;
  res.set_content(reason + "\n", "text/plain; charset=utf-8");
}

void sendHtml(httplib::Response& res, const std::string& page) {
  res.status = 200;
  res.set_header("Cache-Control", "no-store");
  // Nothing of the page comes from elsewhere, and nothing in it runs.
  res.set_header("Content-Security-Policy",
                 "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(page, "text/html; charset=utf-8");
}

std::string escapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

} // namespace board
