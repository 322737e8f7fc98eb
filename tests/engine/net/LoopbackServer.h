#pragma once
// A one-connection-at-a-time HTTP server on 127.0.0.1 and an ephemeral port, for tests. It
// records each request whole and answers with the set status, or holds the answer back until
// Release(). Every wait is bounded, so a broken client cannot hang a test.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {

class LoopbackServer {
 public:
  struct Request {
    std::string head;  // request line and header lines
    std::string body;
    bool clientClosed = false;  // the client hung up before an answer was sent
  };

  explicit LoopbackServer(int status = 200, bool hold = false) : status_(status), hold_(hold) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 4);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }

  int Port() const { return port_; }
  void Release() { hold_ = false; }
  std::vector<Request> Requests() const {
    std::lock_guard<std::mutex> g(mu_);
    return requests_;
  }
  // Waits (bounded) until n requests have been recorded.
  bool WaitForRequests(size_t n, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) const {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard<std::mutex> g(mu_);
        if (requests_.size() >= n) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // A port on which nothing listens.
  static int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
  }

 private:
  bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
  }
  void Serve() {
    while (!stop_) {
      if (!Readable(fd_, 20)) continue;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      Handle(c);
      ::close(c);
    }
  }
  void Handle(int c) {
    Request r;
    std::string in;
    size_t headEnd = std::string::npos, want = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
      if (headEnd != std::string::npos && in.size() >= headEnd + 4 + want) break;
      if (!Readable(c, 20)) continue;
      char buf[4096];
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      in.append(buf, static_cast<size_t>(n));
      if (headEnd == std::string::npos && (headEnd = in.find("\r\n\r\n")) != std::string::npos) {
        r.head = in.substr(0, headEnd);
        auto at = r.head.find("Content-Length: ");
        if (at != std::string::npos) want = std::stoul(r.head.substr(at + 16));
      }
    }
    if (headEnd != std::string::npos) r.body = in.substr(headEnd + 4, want);
    size_t slot;
    {
      std::lock_guard<std::mutex> g(mu_);
      requests_.push_back(r);
      slot = requests_.size() - 1;
    }
    while (hold_ && !stop_) {
      // A client that gives up closes its end: readable with nothing to read.
      if (Readable(c, 20)) {
        char b;
        if (::recv(c, &b, 1, MSG_PEEK) <= 0) {
          std::lock_guard<std::mutex> g(mu_);
          requests_[slot].clientClosed = true;
          return;
        }
      }
    }
    std::string answer = "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
  }

  int fd_ = -1;
  int port_ = 0;
  int status_;
  std::atomic<bool> hold_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace velmora::test
