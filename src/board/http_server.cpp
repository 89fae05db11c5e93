// The HTTP server. Nothing of a request is believed: its headers, body and time are capped
// before any route sees it, and every refusal is a 4xx with its reason.
#include "board/http_server.h"

#include "board/api.h"
#include "board/connection_watch.h"
#include "board/page.h"
#include "board/responses.h"
#include "board/upload_limits.h"

#include <memory>

namespace board {
namespace {

using httplib::Request;
using httplib::Response;

// All of a request's headers together; each line is capped by the library at 8 KiB.
constexpr size_t MaxHeaderBytes = 32 * 1024;
// Counted apart from the bytes: 101 tiny headers are refused although they are far below the 32
// KiB.
constexpr size_t MaxHeaderCount = 100;
constexpr int KeepAliveRequests = 100;
// Holds for a single read or write; the connection watch limits the request as a whole.
constexpr int SocketTimeoutSeconds = 5;

// Shared by startServer, serve and stopServer, which run on different threads, so it is set before
// the serving thread starts and is not reset on stop.
std::unique_ptr<httplib::Server> server;

// The size in the 413 text is MaxRecordingBytes written out (4 << 20 = 4194304), so the two have
// to change together.
const char* reasonFor(int status) {
  switch (status) {
  case 400:
    return "the request is not understood";
  case 404:
    return "nothing is here";
  case 405:
    return "this method is not served here";
  case 413:
    return "the body is too large: a recording is at most 4194304 bytes";
  case 414:
    return "the address is too long";
  case 431:
    return "the request's headers are too large";
  default:
    return "the request cannot be answered";
  }
}

httplib::Server::HandlerResponse beforeRouting(const Request& req, Response& res) {
  size_t bytes = 0;
  // The 4 stands for the colon, the blank and the line's CR LF: "Host: board" counts 4 + 5 + 4 =
  // 13 bytes.
  for (const auto& [key, value] : req.headers)
    bytes += key.size() + value.size() + 4;
  if (bytes > MaxHeaderBytes || req.headers.size() > MaxHeaderCount) {
    res.set_header("Connection", "close");
    sendError(req, res, 431, reasonFor(431));
    return httplib::Server::HandlerResponse::Handled;
  }
  // HEAD is let through because the library answers it from the GET routes.
  if (req.method != "GET" && req.method != "HEAD" && req.method != "POST") {
    sendError(req, res, 405, reasonFor(405));
    return httplib::Server::HandlerResponse::Handled;
  }
  // A request with a body is being answered once its handler has the body whole.
  if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding"))
    noteAnswering(req.remote_addr, req.remote_port);
  return httplib::Server::HandlerResponse::Unhandled;
}

// The library calls this for any status of 400 or more. A route that has already written its
// reason keeps it; only refusals without a body, such as an unknown path, get the general text.
httplib::Server::HandlerResponse onError(const Request& req, Response& res) {
  if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
  sendError(req, res, res.status, reasonFor(res.status));
  return httplib::Server::HandlerResponse::Handled;
}

// The exception's own message is kept from the client.
void onException(const Request& req, Response& res, std::exception_ptr) {
  sendError(req, res, 500, "the board failed to answer this request");
}

} // namespace

// Limits, handlers and routes are all in place before the address is bound. On failure the server
// is dropped again, so serve and stopServer then find nothing to act on.
bool startServer(Store& store, const BoardOptions& o, int& port, std::string& why) {
  server = std::make_unique<httplib::Server>();
  const size_t threads = static_cast<size_t>(o.httpThreads);
  // The library calls this when it begins to listen, after startServer has returned, so the count
  // is captured by value. The library owns the pool and deletes it.
  server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server->set_tcp_nodelay(true);
  server->set_keep_alive_max_count(KeepAliveRequests);
  server->set_keep_alive_timeout(o.keepAliveSeconds);
  server->set_read_timeout(SocketTimeoutSeconds);
  server->set_write_timeout(SocketTimeoutSeconds);
  server->set_payload_max_length(MaxRecordingBytes);
  server->set_pre_routing_handler(beforeRouting);
  server->set_error_handler(httplib::Server::HandlerWithResponse(onError));
  server->set_exception_handler(onException);
  // The logger serves as a hook: it runs after the response was written, which is when the next
  // request's deadline should begin.
  server->set_logger(
      [](const Request& req, const Response&) { noteAnswered(req.remote_addr, req.remote_port); });
  setUploadLimits(o.uploadsAtOnce, o.uploadsPerMinute);
  addApiRoutes(*server, store);
  addPageRoutes(*server, store);
  if (o.port == 0) {
    port = server->bind_to_any_port(o.host);
  } else {
    port = server->bind_to_port(o.host, o.port) ? o.port : -1;
  }
  // Both ways of binding give -1 on failure.
  if (port <= 0) {
    why = "cannot listen on " + o.host + ":" + std::to_string(o.port);
    server.reset();
    return false;
  }
  // The watch recognises connections by their local port, so it has to wait until the real one is
  // known.
  startConnectionWatch(port, o.connectionSeconds * 1000);
  return true;
}

// Blocks until stopServer is called from another thread; the watch keeps running until the last
// connection has been served.
void serve() {
  if (server) server->listen_after_bind();
  stopConnectionWatch();
}

void stopServer() {
  if (server) server->stop();
}

} // namespace board
