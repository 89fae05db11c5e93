// The real board over HTTP, on each kind of store: bad requests answered with a 4xx and a
// reason, caps on bodies and time, one session for the same bytes from many clients, and the
// upload limits.
#include "board_process.h"
#include "pg_test_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using nlohmann::json;

// The board's own SQLite file, or a database of this test's own on the suite's PostgreSQL.
struct ServerTest : ::testing::TestWithParam<const char*> {
  BoardProcess board;
  // Stays empty on the SQLite run, which start() takes as the sign to pass no --store option.
  std::string database;
  void SetUp() override {
    if (std::string(GetParam()) == "postgresql") database = freshDatabase();
  }
  // Not part of SetUp, since each test needs options of its own: a test calls this once, before it
  // uses board, and TearDown stops what was started.
  void start(std::vector<std::string> options) {
    if (!database.empty()) options.insert(options.end(), {"--store", database});
    board = startBoard(options);
    ASSERT_GT(board.port, 0);
  }
  void TearDown() override {
    // TearDown runs even when SetUp skipped the test, and then the body never called start() and
    // there is no board to stop.
    if (IsSkipped()) return;
    EXPECT_EQ(stopBoard(board), 0) << boardErrors(board);
    removeBoardHome(board);
  }
};

TEST_P(ServerTest, BadRequestsGetA4xxWithTheirReason) {
  start({"--workers", "0"});
  const std::string unknown(64, 'a');
  struct Case {
    const char* method;
    std::string path;
    std::string body;
    int status;
    // Searched for anywhere in the body, so the board may reword the rest of its message without
    // breaking the case.
    const char* reason; // a piece of it
  } cases[] = {
      {"GET", "/api/top?period=year", "", 400, "period"},
      {"GET", "/api/top?limit=101", "", 400, "limit"},
      {"GET", "/api/top?limit=0", "", 400, "limit"},
      {"GET", "/api/top?limit=ten", "", 400, "limit"},
      {"GET", "/api/top?skips=some", "", 400, "skips"},
      {"GET", "/api/sessions/" + unknown, "", 404, "no session"},
      {"GET", "/api/sessions/" + unknown + "/recording", "", 404, "no session"},
      {"GET", "/api/nothing", "", 404, "nothing"},
      {"GET", "/?show=best", "", 400, "show"},
      {"POST", "/api/sessions", "", 400, "empty"},
      {"POST", "/api/sessions", "GIF89a not a recording", 400, "not a recording"},
      {"POST", "/api/sessions?player=", "FHREC\r\n\x1a", 400, "empty"},
      {"POST", "/api/sessions?player=%1B%5B2J", "FHREC\r\n\x1a", 400, "control"},
      {"POST", "/api/sessions?player=" + std::string(33, 'x'), "FHREC\r\n\x1a", 400, "longer"},
      {"POST", "/api/sessions?player=%E9t%E9", "FHREC\r\n\x1a", 400, "UTF-8"},
      {"DELETE", "/api/sessions/" + unknown, "", 405, "method"},
  };
  httplib::Client client = clientOf(board);
  for (const Case& c : cases) {
    // A method other than GET and POST falls through to Delete, so a case with a fourth method
    // needs a branch here.
    httplib::Result res = std::string(c.method) == "GET" ? client.Get(c.path.c_str())
                          : std::string(c.method) == "POST"
                              ? client.Post(c.path.c_str(), c.body, "application/octet-stream")
                              : client.Delete(c.path.c_str());
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.method << " " << c.path;
    EXPECT_NE(res->body.find(c.reason), std::string::npos) << c.path << ": " << res->body;
    // rfind from position 0 matches a prefix only. The case on "/?show=best" is outside the API,
    // so its status and reason are checked but not a JSON body.
    if (c.path.rfind("/api/", 0) == 0) {
      EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
      // With exceptions turned off, a body that isn't JSON comes back as a discarded value and
      // fails this check, where a throw would end the whole test.
      EXPECT_FALSE(json::parse(res->body, nullptr, false).is_discarded()) << res->body;
    }
  }
}

TEST_P(ServerTest, TheSameRecordingFromTenClientsAtOnceIsOneSession) {
  // Sixteen uploads at once leaves room for all ten clients, so none is turned away for that
  // limit. With no workers the session is still pending when it is read back below.
  start({"--workers", "0", "--uploads-at-once", "16"});
  const std::string recording = goldenRecording("deep_water");
  std::vector<std::thread> clients;
  std::atomic<int> created{0}, again{0};
  // Sized before the threads start, and each thread writes only its own slot, so the ids need no
  // lock. The two counters are shared and therefore atomic.
  std::vector<std::string> ids(10);
  for (int i = 0; i < 10; ++i)
    clients.emplace_back([&, i] {
      httplib::Client client = clientOf(board);
      auto res = client.Post(("/api/sessions?player=p" + std::to_string(i)).c_str(), recording,
                             "application/octet-stream");
      // A client without an answer is counted in neither total, so the 1 and 9 expected below also
      // prove that all ten were answered.
      if (!res) return;
      if (res->status == 202) ++created;
      if (res->status == 200) ++again;
      ids[i] = json::parse(res->body).value("id", "");
    });
  for (std::thread& t : clients)
    t.join();
  // 202 answers the one upload that made the session, 200 the nine that found it there.
  EXPECT_EQ(created, 1);
  EXPECT_EQ(again, 9);
  for (const std::string& id : ids)
    EXPECT_EQ(id, ids[0]);
  auto res = clientOf(board).Get(("/api/sessions/" + ids[0]).c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(json::parse(res->body).value("status", ""), "pending");
  auto back = clientOf(board).Get(("/api/sessions/" + ids[0] + "/recording").c_str());
  ASSERT_TRUE(back);
  // Compared inside EXPECT_TRUE so that a mismatch doesn't print two binary recordings.
  EXPECT_TRUE(back->body == recording);
}

TEST_P(ServerTest, ABodyOverTheCapIsRefusedAndUploadsAreLimitedPerAddress) {
  start({"--workers", "0", "--uploads-per-minute", "3"});
  httplib::Client client = clientOf(board);
  // 5 << 20 is 5,242,880 bytes.
  auto huge = client.Post("/api/sessions", std::string(5 << 20, 'x'), "application/octet-stream");
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->status, 413);
  std::vector<int> statuses;
  for (int i = 0; i < 3; ++i) {
    // The digit at the end makes each body different: equal bytes would be the same session and
    // answer 200 instead of 202.
    auto res = clientOf(board).Post("/api/sessions", "FHREC\r\n\x1a" + std::to_string(i),
                                    "application/octet-stream");
    statuses.push_back(res ? res->status : 0);
  }
  // The refused body has used one of the three uploads a minute. Two more are taken, 1 + 2 = 3,
  // and the fourth request gets 429.
  EXPECT_EQ(statuses, (std::vector<int>{202, 202, 429}));
}

// A bare socket lets the test decide when each byte leaves, which the HTTP client doesn't. Returns
// -1 when the connection fails; otherwise the caller closes the descriptor.
int connectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends a byte a second until the board closes the connection; the seconds that took.
double tricklesFor(int fd, const std::string& opening, const std::string& rest) {
  auto start = std::chrono::steady_clock::now();
  // MSG_NOSIGNAL turns a send to a closed connection into an error return; without it SIGPIPE
  // would end the test program.
  send(fd, opening.data(), opening.size(), MSG_NOSIGNAL);
  for (size_t i = 0; i < rest.size(); ++i) {
    pollfd p{fd, POLLIN, 0};
    // The wait is also the pacing: a quiet second times out and lets the next byte go, while an
    // answer or a close wakes it early. A close makes recv return 0 or less, which ends the loop.
    if (poll(&p, 1, 1000) > 0) {
      char c;
      if (recv(fd, &c, 1, 0) <= 0) break;
      continue; // an answer: the board gave up on it, which the next read shows
    }
    if (send(fd, &rest[i], 1, MSG_NOSIGNAL) != 1) break;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_P(ServerTest, SlowClientsAreDroppedAndTheBoardGoesOnServing) {
  // The bytes come about a second apart, so neither connection is silent for two seconds. Only a
  // limit on the connection's whole time can end them before their thirty or more bytes are sent.
  start({"--workers", "0", "--connection-seconds", "2"});
  std::vector<std::thread> slow;
  std::vector<double> took(2);
  const std::string body(30, 'x');
  // This client finishes its headers and is slow in the body, whose 30 bytes match its
  // Content-Length. The next one is slow inside a header's name, so its headers never end in time.
  slow.emplace_back([&] {
    int fd = connectTo(board.port);
    took[0] = tricklesFor(
        fd, "POST /api/sessions HTTP/1.1\r\nHost: a\r\nContent-Length: 30\r\n\r\n", body);
    close(fd);
  });
  slow.emplace_back([&] {
    int fd = connectTo(board.port);
    took[1] = tricklesFor(fd, "GET / HTTP/1.1\r\n", std::string(30, 'X') + ": y\r\n\r\n");
    close(fd);
  });
  // Gives both slow connections time to open, so that the request below is served while they are
  // held.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto res = clientOf(board).Get("/api/top");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  for (std::thread& t : slow)
    t.join();
  for (double seconds : took) {
    // Above 1.5 shows that the board waited for its limit and didn't drop them at once; below 5
    // leaves slack over the 2 seconds and is far from the 30 a full trickle takes.
    EXPECT_GT(seconds, 1.5);
    EXPECT_LT(seconds, 5.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
