/*
 * Sends the profile's statistics to a server on the loopback address and checks the request, the
 * log line that ends each upload and the settings that are refused. A test sets the stats_host
 * build setting and PlayerData's port, then calls UploadStats() and runs frames, during which the
 * transfer goes on. The log capture starts before the upload so that its last line is not missed.
 * The JSON and its escaping are also tested directly, without a server.
 */
#include <chrono>
#include <thread>

#include "engine/BuildSettings.h"
#include "engine/Time.h"
#include "engine/net/LoopbackServer.h"
#include "game/profile/ProfileFixture.h"

namespace velmora::test {
namespace {

class UploadTest : public ProfileTest {
 protected:
  // Frames until the upload has written its last line, bounded in wall time.
  static bool StepUntilLogged(const LogCapture& log) {
    // An upload ends in one of two lines, success or error, and either stops the wait. The result
    // is false when the time runs out first, so callers assert on it before they look at which
    // line came.
    return StepUntilInRealTime([&] { return log.Contains("Statistics upload complete!") || log.ContainsPrefix("Stat upload error: "); });
  }
};

// The default record as JSON with its punctuation escaped in lower-case hex, so the opening
// {"age":2, becomes %7b%22age%22%3a2%2c. The zero lastLogin is written as 0.0 because it is a
// float.
constexpr const char* kFreshBody =
    "%7b%22age%22%3a2%2c%22coins%22%3a0%2c%22diamonds%22%3a0%2c%22lifes%22%3a3%2c%22maxLifes%22%3a3"
    "%2c%22lastLogin%22%3a0.0%2c%22lastLiveEvent%22%3a0%2c%22deviceId%22%3a%22test-device%22"
    "%2c%22powerupBuysKeys%22%3a%5b%5d%2c%22powerupBuysCounts%22%3a%5b%5d%2c%22levels%22%3a%5b%5d%7d";

TEST_F(UploadTest, FreshProfileIsPostedAsEscapedJson) {
  LoopbackServer server;
  BuildSettings::Set("stats_host", "127.0.0.1");
  // The server picks its port at run time, so it must be running before the port can be passed on.
  PlayerData::statsPort = server.Port();
  PlayerData* pd = MakeProfile();
  LogCapture log;
  pd->UploadStats();
  ASSERT_TRUE(StepUntilLogged(log));
  EXPECT_TRUE(log.Contains("Statistics upload complete!"));
  auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].head.substr(0, 16), "POST / HTTP/1.1\r");
  // The leading line break ties the match to the start of a header line.
  EXPECT_NE(reqs[0].head.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port())), std::string::npos);
  EXPECT_NE(reqs[0].head.find("\r\nContent-Type: application/x-www-form-urlencoded"), std::string::npos);
  EXPECT_EQ(reqs[0].body, kFreshBody);
  // The body never reaches the log.
  for (const std::string& line : log.Texts()) EXPECT_EQ(line.find("test-device"), std::string::npos) << line;
}

// Every field with a value of its own, so that a field written from another shows.
TEST_F(UploadTest, JsonFollowsTheRecordOrderFieldByField) {
  PlayerData::Data d;
  d.age = 11;
  d.coins = 123456;
  d.diamonds = 17;
  d.lifes = 1;
  d.maxLifes = 5;
  d.lastLogin = 1.25f;
  d.lastLiveEvent = 1'699'999'000;
  d.deviceId = "d";
  d.powerupBuysKeys = {"powerup_luck", "shop_coins_500"};
  d.powerupBuysCounts = {2, 3};
  // The fields left out keep their defaults and must still be written. The two records set
  // different flags, so a flag written under another's name shows.
  d.levels = {{.tutorialShown = true, .index = 4, .bestCoins = 5, .stars = 2, .failedCount = 6, .winCount = 7,
               .lastStartedTime = 8, .totalPlayTime = 9},
              {.index = 10, .bestCoins = 12, .stars = 1, .failedCount = 13, .winCount = 14, .lastStartedTime = 15,
               .totalPlayTime = 16, .diamondCaught = true}};
  EXPECT_EQ(PlayerData::StatsJson(d),
            R"({"age":11,"coins":123456,"diamonds":17,"lifes":1,"maxLifes":5,"lastLogin":1.25,"lastLiveEvent":1699999000,)"
            R"("deviceId":"d","powerupBuysKeys":["powerup_luck","shop_coins_500"],"powerupBuysCounts":[2,3],"levels":[)"
            R"({"tutorialShown":true,"index":4,"bestCoins":5,"stars":2,"failedCount":6,"winCount":7,"lastStartedTime":8,)"
            R"("totalPlayTime":9,"diamondCaught":false,"seenWelcome":false},)"
            R"({"tutorialShown":false,"index":10,"bestCoins":12,"stars":1,"failedCount":13,"winCount":14,"lastStartedTime":15,)"
            R"("totalPlayTime":16,"diamondCaught":true,"seenWelcome":false}]})");
}

// Letters, digits and -._~()* pass unchanged, and other bytes become a percent sign with two
// lower-case hex digits. A space becomes %20, not a plus, and a two-byte UTF-8 letter becomes two
// escapes.
TEST_F(UploadTest, EscapingIsByteByByte) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a b", "a%20b"},
      {"@&;:<=>?\"'/\\!#%+$,{}|^[]`", "%40%26%3b%3a%3c%3d%3e%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60"},
      {"AZaz09-._~()*", "AZaz09-._~()*"},
      {std::string("\n\x1f\x7f", 3), "%0a%1f%7f"},
      {"\xc3\xa9", "%c3%a9"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayerData::EscapeBody(c.in), c.out) << c.in;
}

TEST_F(UploadTest, NoHostEndsAtOnce) {
  PlayerData* pd = MakeProfile();
  LogCapture log;
  pd->UploadStats();
  // No frame has run, so the line must come from within the call itself.
  EXPECT_TRUE(log.Contains("Stat upload error: no statistics host is set"));
}

TEST_F(UploadTest, HostThatWouldChangeTheAddressIsRefused) {
  PlayerData* pd = MakeProfile();
  // Each value holds something that is not part of a plain host name: a path, a user part, a blank
  // or control character, a port, a query, a fragment or a leading dash. The port belongs in
  // statsPort.
  for (const char* host : {"evil.example/x", "user@127.0.0.1", "127.0.0.1 ", "a\tb", "ho\x01st", "127.0.0.1:80",
                           "127.0.0.1?x", "127.0.0.1#x", "-oops"}) {
    // A new capture for each host keeps the line of the one before from counting for this one.
    LogCapture log;
    BuildSettings::Set("stats_host", host);
    pd->UploadStats();
    EXPECT_TRUE(log.Contains("Stat upload error: the statistics host setting is not a valid host name")) << host;
  }
}

TEST_F(UploadTest, NothingListeningEndsInTheErrorLine) {
  BuildSettings::Set("stats_host", "127.0.0.1");
  // A port on which nothing listens makes the connection fail, so the error comes from the
  // transfer and not from an answer.
  PlayerData::statsPort = LoopbackServer::ClosedPort();
  PlayerData* pd = MakeProfile();
  LogCapture log;
  pd->UploadStats();
  ASSERT_TRUE(StepUntilLogged(log));
  EXPECT_TRUE(log.ContainsPrefix("Stat upload error: "));
  EXPECT_FALSE(log.Contains("Statistics upload complete!"));
}

TEST_F(UploadTest, ErrorStatusEndsInTheErrorLine) {
  LoopbackServer server(503);
  BuildSettings::Set("stats_host", "127.0.0.1");
  PlayerData::statsPort = server.Port();
  PlayerData* pd = MakeProfile();
  LogCapture log;
  pd->UploadStats();
  ASSERT_TRUE(StepUntilLogged(log));
  EXPECT_TRUE(log.ContainsPrefix("Stat upload error: "));
  // The server does answer here, so the exchange itself completes; the status alone must turn it
  // into an error.
  EXPECT_TRUE(log.Contains("Stat upload error: The requested URL returned error: 503"));
}

TEST_F(UploadTest, FramesRunWhileASlowServerStalls) {
  // With hold set, the server takes the request but keeps its answer back until Release().
  LoopbackServer server(200, /*hold=*/true);
  BuildSettings::Set("stats_host", "127.0.0.1");
  PlayerData::statsPort = server.Port();
  PlayerData* pd = MakeProfile();
  LogCapture log;
  pd->UploadStats();
  // Waits at most five seconds for the request to arrive, so the frames counted below run while
  // the upload is really waiting for its answer.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (server.Requests().empty() && std::chrono::steady_clock::now() < end) Step();
  ASSERT_EQ(server.Requests().size(), 1u);
  long before = Time::frameCount;
  Step(120);
  // The answer is still held, so an upload that blocked the frame could not get through these 120
  // steps.
  EXPECT_EQ(Time::frameCount - before, 120);
  EXPECT_FALSE(log.Contains("Statistics upload complete!"));
  EXPECT_FALSE(log.ContainsPrefix("Stat upload error: "));
  server.Release();
  ASSERT_TRUE(StepUntilLogged(log));
  EXPECT_TRUE(log.Contains("Statistics upload complete!"));
}

TEST_F(UploadTest, StalledUploadTimesOut) {
  LoopbackServer server(200, /*hold=*/true);
  BuildSettings::Set("stats_host", "127.0.0.1");
  PlayerData::statsPort = server.Port();
  // Nothing releases the server in this test, so only this 200 millisecond limit can end the
  // upload.
  PlayerData::statsTimeoutMs = 200;
  PlayerData* pd = MakeProfile();
  LogCapture log;
  pd->UploadStats();
  ASSERT_TRUE(StepUntilLogged(log));
  EXPECT_TRUE(log.ContainsPrefix("Stat upload error: "));
}

TEST_F(UploadTest, DestroyingTheProfileCancelsARunningUpload) {
  LoopbackServer server(200, /*hold=*/true);
  BuildSettings::Set("stats_host", "127.0.0.1");
  PlayerData::statsPort = server.Port();
  PlayerData* pd = MakeProfile();
  LogCapture log;
  pd->UploadStats();
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (server.Requests().empty() && std::chrono::steady_clock::now() < end) Step();
  // The request must have reached the server before the profile goes; otherwise there would be no
  // running upload to cancel.
  ASSERT_EQ(server.Requests().size(), 1u);
  DestroyProfile(pd);
  Step(2);
  end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The server notices the closed connection in its own time, so this polls with short sleeps for
  // up to five seconds.
  while (!server.Requests()[0].clientClosed && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(server.Requests()[0].clientClosed);
  // The answer was never released, and a cancelled upload must not report success.
  EXPECT_FALSE(log.Contains("Statistics upload complete!"));
}

}  // namespace
}  // namespace velmora::test
