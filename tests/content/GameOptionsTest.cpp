// The developer options as the binary reads them.
#include <algorithm>
#include <string>
#include <vector>

#include "game/play/LevelHandOff.h"
#include "support/EngineFixture.h"
#include "support/Process.h"

namespace velmora::test {
namespace {

using LevelOption = EngineTest;

TEST_F(LevelOption, OnlyLevelsTheChaptersHoldAreAccepted) {
  int last = -1;
  // The highest valid index is a chapter's start plus its size minus one: a chapter starting at 56
  // with 28 levels gives 83. Taking it from the loaded chapters keeps the expected messages right
  // when levels are added.
  for (const auto& c : LevelHandOff::Chapters()) last = std::max(last, c.startIndex + static_cast<int>(c.levels.size()) - 1);
  ASSERT_GT(last, 0);
  const std::string range = "levels 0 to " + std::to_string(last);
  struct Case {
    std::string value;
    int code;
    std::vector<std::string> named;  // in the one line on standard error
  } cases[] = {
      {"999", 2, {"--level", "999", range}},
      {std::to_string(last + 1), 2, {"--level", std::to_string(last + 1), range}},
      {"-1", 2, {"--level", "-1", range}},
      {"three", 2, {"--level", "'three'"}},
      {"0", 0, {}},
      {std::to_string(last), 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The frame limit ends the accepted runs, so they can exit with 0 without playing the level
    // out.
    ChildProcess p({"--headless", "--frames", "30", "--data-dir", DataDir() + "/d", "--log", DataDir() + "/run.log",
                    "--level", c.value},
                   DataDir(), {"XDG_STATE_HOME=" + DataDir() + "/state"});
    ASSERT_TRUE(p.Started());
    auto r = p.Wait(120);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.code == 2) {
      // Counting line breaks holds the refusal to one line, so a value that triggers a second
      // message fails even if the first names everything.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      for (const auto& n : c.named) EXPECT_NE(r.err.find(n), std::string::npos) << n << " in " << r.err;
    } else {
      EXPECT_EQ(r.err.find("Cannot start level"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
}  // namespace velmora::test
