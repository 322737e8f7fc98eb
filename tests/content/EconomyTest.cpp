// Chapter one played through from the first scene by the automatic player, on the map and in
// the levels: what it holds at the end must buy about one powerup for every two or three
// levels (assets/ECONOMY.md).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "game/play/Level.h"
#include "game/play/LevelHandOff.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using Economy = EngineTest;

TEST_F(Economy, ChapterOnePlayedThroughAffordsAPowerupEveryTwoOrThreeLevels) {
  namespace fs = std::filesystem;
  const int levels = static_cast<int>(LevelHandOff::Chapters().at(0).levels.size());
  const fs::path dir = fs::path(DataDir()) / "run";
  fs::create_directories(dir);
  const fs::path log = dir / "run.log";
  std::ostringstream cmd;
  cmd << "timeout 900 " << VELMORA_BINARY << " --headless --autoplay --until-won " << levels - 1
      << " --seed 1 --seconds 100000 --data-dir " << dir << " --log " << log << " > /dev/null 2>&1";
  const int rc = std::system(cmd.str().c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  ASSERT_EQ(WEXITSTATUS(rc), 0);

  // The last word of the run: the map after the chapter's last level was first won.
  std::ifstream in(log);
  const std::regex held("Autoplay: on the map with ([0-9]+) coins, [0-9]+ diamonds and [0-9]+ stars; levels 1 to ([0-9]+) won");
  long coins = -1;
  int won = 0;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, held)) {
      coins = std::stol(m[1]);
      won = std::stoi(m[2]);
    }
  }
  ASSERT_EQ(won, levels) << "the run ends once the chapter is through";

  double prices = 0;
  int kinds = 0;
  for (const char* p : {"Powerups/Luck", "Powerups/Sweep", "Powerups/Freeze", "Powerups/Bombs"}) {
    const Powerup* item = Powerup::Load(p);
    ASSERT_NE(item, nullptr) << p;
    ASSERT_EQ(item->currency, Powerup::Currency::Coin) << p;
    prices += item->price;
    ++kinds;
  }
  const double affordable = static_cast<double>(coins) / (prices / kinds);
  EXPECT_GE(affordable, levels / 3.0) << coins << " coins buy fewer than one powerup every three levels";
  EXPECT_LE(affordable, levels / 2.0) << coins << " coins buy more than one powerup every two levels";
}

}  // namespace
}  // namespace velmora::test
