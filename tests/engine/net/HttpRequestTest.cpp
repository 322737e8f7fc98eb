#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/HttpRequest.h"
#include "engine/net/LoopbackServer.h"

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

TEST(HttpRequest, ResolverDoesNotBlock) { EXPECT_TRUE(HttpRequest::AsyncResolver()); }

}  // namespace
}  // namespace velmora::test
