// The fuzz checks on the seed corpus and on every input a fuzzer ever broke, so each of those
// faults stays mended.
#include <gtest/gtest.h>

#include <filesystem>

#include "FuzzChecks.h"
#include "engine/Files.h"

namespace velmora::test {
namespace {
namespace fs = std::filesystem;

using Check = std::string (*)(std::string_view);

struct Target {
  const char* name;
  Check check;
  std::vector<std::string> shipped;  // folders of shipped files that seed it too, from the source root
};

const Target kTargets[] = {
    {"savefile", fuzz::CheckSaveFile, {}},
    {"saverecord", fuzz::CheckSaveRecord, {}},
    {"prefs", fuzz::CheckPrefs, {}},
    {"level", fuzz::CheckLevel, {"assets/Levels"}},
    {"assets", fuzz::CheckAsset, {"assets/Powerups", "assets/Chapters", "assets/Rewards"}},
    {"replay", fuzz::CheckReplay, {"tests/replays"}},
};

class FuzzInputs : public ::testing::Test {
 protected:
  void SetUp() override { fuzz::Init(); }
};

TEST_F(FuzzInputs, SeedsAndRegressionInputsPassEveryCheck) {
  const std::string root = VELMORA_SOURCE_DIR;
  for (const Target& t : kTargets) {
    std::vector<fs::path> dirs = {root + "/fuzz/corpus/" + t.name, root + "/fuzz/regressions/" + t.name};
    for (const std::string& folder : t.shipped) dirs.push_back(root + "/" + folder);
    int seen = 0;
    for (const fs::path& dir : dirs) {
      if (!fs::is_directory(dir)) continue;
      for (auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        ++seen;
        SCOPED_TRACE(e.path().string());
        EXPECT_EQ(t.check(Files::ReadAll(e.path().string()).value_or("")), "");
      }
    }
    EXPECT_GT(seen, 0) << t.name << " has no seed";
  }
}

}  // namespace
}  // namespace velmora::test
