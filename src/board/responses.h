// Answers in the board's few forms: JSON, a JSON error with its reason, HTML, bytes.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace board {

void sendJson(httplib::Response& res, int status, const nlohmann::json& body);
// The same in two steps, for an answer that is kept: the text, and the text sent.
std::string jsonText(const nlohmann::json& body);
void sendJsonText(httplib::Response& res, int status, const std::string& text);
// A 4xx or 5xx with its reason: JSON under /api/, plain text elsewhere.
void sendError(const httplib::Request& req, httplib::Response& res, int status,
               const std::string& reason);
void sendHtml(httplib::Response& res, const std::string& page);
// Text for HTML: every character that could open markup or end an attribute, escaped.
std::string escapeHtml(const std::string& text);

} // namespace board
