#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/net/HttpRequest.h"
#include "engine/net/LoopbackServer.h"

namespace velmora::test {
namespace {

// Names under this domain take as long to look up as the test wants: the lookup holds until the
// test lets it go, then answers with the loopback address.
constexpr std::string_view kHeldDomain = ".held-lookup.test";

struct HeldLookups {
  std::mutex mu;
  std::condition_variable cv;
  bool released = true;
  bool started = false;
  std::thread::id thread;
};
HeldLookups& Held() {
  static HeldLookups h;
  return h;
}

// Holds lookups of the held domain from construction until Release() or the end of the scope.
class HeldLookup {
 public:
  HeldLookup() {
    std::lock_guard<std::mutex> g(Held().mu);
    Held().released = false;
    Held().started = false;
  }
  ~HeldLookup() { Release(); }
  bool Started() const {
    std::lock_guard<std::mutex> g(Held().mu);
    return Held().started;
  }
  std::thread::id Thread() const {
    std::lock_guard<std::mutex> g(Held().mu);
    return Held().thread;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> g(Held().mu);
      Held().released = true;
    }
    Held().cv.notify_all();
  }
};

bool IsHeld(const char* name) {
  std::string_view n = name ? name : "";
  return n.size() > kHeldDomain.size() && n.substr(n.size() - kHeldDomain.size()) == kHeldDomain;
}

}  // namespace
}  // namespace velmora::test

// Stands in front of the C library's lookup for this test program only; every other name goes
// straight through.
extern "C" int getaddrinfo(const char* name, const char* service, const addrinfo* hints, addrinfo** result) {
  using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const Lookup real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
  if (velmora::test::IsHeld(name)) {
    auto& h = velmora::test::Held();
    std::unique_lock<std::mutex> lock(h.mu);
    h.started = true;
    h.thread = std::this_thread::get_id();
    h.cv.notify_all();
    // Bounded, so a lookup made on the test's own thread fails the test rather than hanging it.
    h.cv.wait_for(lock, std::chrono::seconds(10), [&] { return h.released; });
    name = "127.0.0.1";
  }
  return real(name, service, hints, result);
}

namespace velmora::test {
namespace {

// Polls like a frame loop would, bounded in wall time.
bool PollUntilDone(HttpRequest& r, int* polls = nullptr) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int n = 0;
  while (!r.Poll()) {
    if (std::chrono::steady_clock::now() > end) return false;
    ++n;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (polls) *polls = n;
  return true;
}

std::string Url(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

TEST(HttpRequest, PostsHeadersAndBodyUnchanged) {
  LoopbackServer server;
  std::string body(3000, 'a');
  body += "%7b\x01";
  auto r = HttpRequest::Post(Url(server.Port()), {"Content-Type: application/x-www-form-urlencoded"}, body, {});
  ASSERT_TRUE(PollUntilDone(*r));
  EXPECT_TRUE(r->Succeeded()) << r->Error();
  EXPECT_EQ(r->Status(), 200);
  auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].head.substr(0, 16), "POST / HTTP/1.1\r");
  EXPECT_NE(reqs[0].head.find("\r\nContent-Type: application/x-www-form-urlencoded"), std::string::npos);
  EXPECT_EQ(reqs[0].head.find("Expect:"), std::string::npos);
  EXPECT_EQ(reqs[0].body, body);
}

TEST(HttpRequest, FailuresCarryTheirErrorText) {
  LoopbackServer failing(500);
  auto r = HttpRequest::Post(Url(failing.Port()), {}, "x", {});
  ASSERT_TRUE(PollUntilDone(*r));
  EXPECT_FALSE(r->Succeeded());
  EXPECT_NE(r->Error().find("500"), std::string::npos) << r->Error();

  auto refused = HttpRequest::Post(Url(LoopbackServer::ClosedPort()), {}, "x", {});
  ASSERT_TRUE(PollUntilDone(*refused));
  EXPECT_FALSE(refused->Succeeded());
  EXPECT_FALSE(refused->Error().empty());

  auto badScheme = HttpRequest::Post("file:///etc/passwd", {}, "x", {});
  ASSERT_TRUE(PollUntilDone(*badScheme));
  EXPECT_FALSE(badScheme->Succeeded());
}

TEST(HttpRequest, SlowServerTimesOutWithoutBlockingPolls) {
  LoopbackServer slow(200, /*hold=*/true);
  HttpRequest::Options o;
  o.timeoutMs = 300;
  auto r = HttpRequest::Post(Url(slow.Port()), {}, "x", o);
  int polls = 0;
  ASSERT_TRUE(PollUntilDone(*r, &polls));
  EXPECT_FALSE(r->Succeeded());
  EXPECT_NE(r->Error().find("timed out"), std::string::npos) << r->Error();
  // Many short polls happened while the server sat on the answer: none of them waited it out.
  EXPECT_GT(polls, 10);
}

TEST(HttpRequest, DestroyingARunningRequestHangsUp) {
  LoopbackServer slow(200, /*hold=*/true);
  {
    auto r = HttpRequest::Post(Url(slow.Port()), {}, "x", {});
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (slow.Requests().empty() && std::chrono::steady_clock::now() < end) {
      r->Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(r->Done());
  }
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!slow.Requests()[0].clientClosed && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(slow.Requests()[0].clientClosed);
}

TEST(HttpRequest, PollsGoOnWhileTheHostNameIsLookedUp) {
  LoopbackServer server;
  HeldLookup lookup;
  // Every run looks up a name of its own, as an answer kept from an earlier run would skip the lookup.
  static int run = 0;
  std::string host = "run" + std::to_string(++run) + std::string(kHeldDomain);
  auto r = HttpRequest::Post("http://" + host + ":" + std::to_string(server.Port()) + "/", {}, "x", {});
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!lookup.Started() && !r->Done() && std::chrono::steady_clock::now() < end) {
    r->Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(lookup.Started()) << r->Error();
  EXPECT_NE(lookup.Thread(), std::this_thread::get_id()) << "the lookup ran on the caller's thread";
  // The lookup is still held: polls return at once, and the request waits for its address.
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(r->Poll());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  lookup.Release();
  ASSERT_TRUE(PollUntilDone(*r));
  EXPECT_TRUE(r->Succeeded()) << r->Error();
  auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_NE(reqs[0].head.find("\r\nHost: " + host), std::string::npos) << reqs[0].head;
}

}  // namespace
}  // namespace velmora::test
