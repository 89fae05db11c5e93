// The connection deadline. The HTTP library hands accepted sockets straight to its threads, so
// the watch finds them itself: every socket of this process whose local port is the board's and
// that is not the listening one. Sockets are told apart by their inode, which is never reused
// while one is open, so a number handed on to a new connection is never taken for the old.
#include "board/connection_watch.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace board {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto WatchPeriod = std::chrono::milliseconds(100);
constexpr auto StaleAfter = std::chrono::seconds(10);

struct Tracked {
  bool ours = false;
  bool dropped = false;
  bool seen = false;
  int fd = -1;
  Clock::time_point since;
  std::string peer;
};

struct PeerState {
  bool answering = false;
  Clock::time_point answered{};
};

struct Watch {
  int port = 0;
  Clock::duration deadline{};
  std::thread thread;
  std::mutex lock;
  std::condition_variable wake;
  bool stopping = false;
  std::map<ino_t, Tracked> sockets; // the watch's thread alone
  std::mutex peerLock;
  std::unordered_map<std::string, PeerState> peers;
  std::atomic<long> dropped{0};
};

Watch w;

std::string peerKey(const std::string& address, int port) {
  return address + " " + std::to_string(port);
}

bool socketPort(const sockaddr_storage& a, int& port) {
  if (a.ss_family == AF_INET)
    port = ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
  else if (a.ss_family == AF_INET6)
    port = ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
  else
    return false;
  return true;
}

// Whether the socket is a connection accepted by the board, and from whom, as the HTTP library
// names its peers.
bool acceptedHere(int fd, std::string& peer) {
  sockaddr_storage local{};
  socklen_t size = sizeof local;
  int port = 0;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 ||
      !socketPort(local, port) || port != w.port)
    return false;
  int listening = 0;
  socklen_t flagSize = sizeof listening;
  if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flagSize) != 0 || listening)
    return false;
  sockaddr_storage remote{};
  size = sizeof remote;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &size) != 0) return false;
  char host[NI_MAXHOST];
  int remotePort = 0;
  if (getnameinfo(reinterpret_cast<sockaddr*>(&remote), size, host, sizeof host, nullptr, 0,
                  NI_NUMERICHOST) != 0 ||
      !socketPort(remote, remotePort))
    return false;
  peer = peerKey(host, remotePort);
  return true;
}

void look() {
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return;
  const Clock::time_point now = Clock::now();
  for (auto& [inode, t] : w.sockets)
    t.seen = false;
  while (dirent* entry = readdir(folder)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == dirfd(folder)) continue;
    struct stat info {};
    if (fstat(static_cast<int>(fd), &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
    auto [at, added] = w.sockets.try_emplace(info.st_ino);
    Tracked& t = at->second;
    t.seen = true;
    if (!added) continue;
    t.fd = static_cast<int>(fd);
    t.since = now;
    t.ours = acceptedHere(t.fd, t.peer);
  }
  closedir(folder);
  std::lock_guard<std::mutex> hold(w.peerLock);
  for (auto at = w.sockets.begin(); at != w.sockets.end();) {
    Tracked& t = at->second;
    if (!t.seen) {
      if (t.ours) w.peers.erase(t.peer);
      at = w.sockets.erase(at);
      continue;
    }
    Clock::time_point since = t.since;
    if (auto peer = w.peers.find(t.peer); t.ours && peer != w.peers.end()) {
      if (peer->second.answering)
        since = now;
      else if (peer->second.answered > since)
        since = peer->second.answered;
    }
    struct stat info {};
    if (t.ours && !t.dropped && now - since > w.deadline && fstat(t.fd, &info) == 0 &&
        info.st_ino == at->first) {
      // The library's thread sees its connection end and closes it; the number stays its own.
      shutdown(t.fd, SHUT_RDWR);
      t.dropped = true;
      ++w.dropped;
    }
    ++at;
  }
  // Peers whose connections came and went between two looks.
  for (auto at = w.peers.begin(); at != w.peers.end();) {
    bool stale = !at->second.answering && now - at->second.answered > 2 * w.deadline + StaleAfter;
    at = stale ? w.peers.erase(at) : std::next(at);
  }
}

void watchLoop() {
  std::unique_lock<std::mutex> hold(w.lock);
  while (!w.stopping) {
    hold.unlock();
    look();
    hold.lock();
    w.wake.wait_for(hold, WatchPeriod, [] { return w.stopping; });
  }
}

} // namespace

void startConnectionWatch(int port, int deadlineMs) {
  w.port = port;
  w.deadline = std::chrono::milliseconds(deadlineMs);
  w.stopping = false;
  w.thread = std::thread(watchLoop);
}

void stopConnectionWatch() {
  {
    std::lock_guard<std::mutex> hold(w.lock);
    w.stopping = true;
  }
  w.wake.notify_all();
  if (w.thread.joinable()) w.thread.join();
  w.sockets.clear();
  w.peers.clear();
}

void noteAnswering(const std::string& address, int port) {
  std::lock_guard<std::mutex> hold(w.peerLock);
  w.peers[peerKey(address, port)].answering = true;
}

void noteAnswered(const std::string& address, int port) {
  std::lock_guard<std::mutex> hold(w.peerLock);
  PeerState& p = w.peers[peerKey(address, port)];
  p.answering = false;
  p.answered = Clock::now();
}

long connectionsDropped() {
  return w.dropped;
}

} // namespace board
