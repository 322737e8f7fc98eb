/*
 * Checks how bought powerups are spent when a level starts and what they change in it. A purchase
 * is a count in Prefs under the powerup's key; Play hands a level over and steps one frame, in
 * which the controller takes one of each kind held and applies it to the bar, the spawner or the
 * level's tiles. The fixture's PlayerData has to exist before that, and its StartTimer
 * subscription records when the countdown begins and with how many seconds.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/play/EventDispatcher.h"
#include "game/play/PowerupBar.h"
#include "game/playfield/Spawner.h"
#include "game/profile/PlayerData.h"
#include "game/play/LevelSceneFixture.h"

namespace velmora::test {
namespace {

class Powerups : public LevelSceneTest {
 protected:
  // PlayerData is marked to outlive scene loads because Play loads a scene. Subscribing here,
  // before a level is loaded, means a timer start in its first frames is recorded too.
  void SetUp() override {
    LevelSceneTest::SetUp();
    GameObject* g = GameObject::Create("PlayerData");
    GameObject::DontDestroyOnLoad(g);
    g->AddComponent<PlayerData>();
    Step(1);
    EventDispatcher::StartTimer.Subscribe(this, [this](int s) {
      startedAt.push_back(Time::time);
      startedWith.push_back(s);
    });
  }
  static void Buy(const char* path, int count = 1) { Prefs::SetInt(Powerup::Load(path)->prefsKey, count); }
  static PowerupBar* Bar() {
    // Searches by name through the inactive objects too, since the bar is hidden when nothing was
    // bought, and skips destroyed ones that are still listed.
    for (GameObject* g : GameObject::AllObjects())
      if (!g->Destroyed() && g->name == "PowerupBar") return g->GetComponent<PowerupBar>();
    return nullptr;
  }
  std::vector<double> startedAt;
  std::vector<int> startedWith;
};

TEST_F(Powerups, NoneBought_BarHiddenAndTimerStartedTheNextFrame) {
  Prefs::SetString("currentlevel", MakeLevel().ToJsonString());
  SceneManager::LoadSceneImmediate("GamePlay");
  Step(1);  // the controller starts and sets up
  PowerupBar* bar = Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->gameObject()->ActiveSelf());
  EXPECT_TRUE(startedWith.empty());
  Step(1);
  EXPECT_EQ(startedWith, std::vector<int>{60});
}

TEST_F(Powerups, FreezeHoldsTheTimerBackAndIsUsedUp) {
  Buy("Powerups/Freeze", 2);
  GameManager* gm = Play(MakeLevel());
  const double setUpAt = Time::time;
  PowerupBar* bar = Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->gameObject()->ActiveSelf());
  EXPECT_EQ(bar->Count(), 1);
  EXPECT_EQ(Prefs::GetInt("powerup_freeze", -1), 1) << "one used, one left for the next start";
  // The steps straddle the ten seconds of the freeze: nothing has started at 9.9, and at 10.1 the
  // timer has.
  StepSeconds(9.9);
  EXPECT_TRUE(startedWith.empty());
  EXPECT_EQ(bar->Count(), 1);
  StepSeconds(0.2);
  ASSERT_EQ(startedWith, std::vector<int>{60});
  EXPECT_NEAR(startedAt[0] - setUpAt, 10.0, 0.05);
  EXPECT_EQ(bar->Count(), 0) << "the freeze icon goes when the timer starts";
  EXPECT_EQ(gm->GameState(), GameManager::State::Playing);
}

// Killed once the level plays, the files on disk must not hold the used item for another go.
TEST_F(Powerups, AUsedItemIsOffTheDiskBeforeTheLevelPlays) {
  for (const char* path : {"Powerups/Luck", "Powerups/Sweep", "Powerups/Freeze", "Powerups/Bombs"}) {
    SCOPED_TRACE(path);
    Buy(path);
    ASSERT_TRUE(Prefs::Save());
    ASSERT_NE(Play(MakeLevel()), nullptr);
    // Drops the values in memory so that the next read comes from the file. The default of -1
    // tells a missing key from a stored 0.
    Prefs::Unload();
    EXPECT_EQ(Prefs::GetInt(Powerup::Load(path)->prefsKey, -1), 0);
  }
}

TEST_F(Powerups, BombsSitOnTopOfEvenlySpreadColumns) {
  Buy("Powerups/Bombs");
  Level l = MakeLevel();
  l.fieldSize = {8, 6};
  l.positionedTiles = {{S("gem-blue"), 1}};
  GameManager* gm = Play(l);
  ASSERT_NE(gm, nullptr);
  const auto& pt = gm->level->positionedTiles;
  ASSERT_EQ(pt.size(), 4u);
  std::vector<int> bombs;
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pt[i].type, S("bomb"));
    bombs.push_back(pt[i].index);
  }
  std::sort(bombs.begin(), bombs.end());
  // Spawn numbers start at 1 and run column by column, and columns count from 0. With 6 rows,
  // column 1 holds 7 to 12, so its top is 12; columns 3 and 5 end at 24 and 36.
  EXPECT_EQ(bombs, (std::vector<int>{12, 24, 36})) << "tops of columns 1, 3 and 5";
  EXPECT_EQ(pt[3].index, 1) << "the level's own entries stay behind the bombs";
  EXPECT_EQ(gm->spawner()->level, gm->level) << "the spawner draws from the same copy";
}

// Each start takes one of every kind held, and what is left waits for the next start.
TEST_F(Powerups, EachStartUsesOneOfEveryKindHeld) {
  Buy("Powerups/Luck", 2);
  Buy("Powerups/Sweep", 1);
  const float luck = Powerup::Load("Powerups/Luck")->data;
  // With two Luck and one Sweep, the first start uses both kinds, the second just Luck, and the
  // third finds nothing and must show no luck left over from before.
  struct Start {
    float luck;
    bool sweep;
    int luckLeft, sweepLeft;
  } starts[] = {{luck, true, 1, 0}, {luck, false, 0, 0}, {0, false, 0, 0}};
  for (const Start& s : starts) {
    GameManager* gm = Play(MakeLevel());
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->spawner()->luck, s.luck);
    EXPECT_EQ(gm->spawner()->sweep, s.sweep);
    EXPECT_EQ(PlayerData::PowerupsHeld("powerup_luck"), s.luckLeft);
    EXPECT_EQ(PlayerData::PowerupsHeld("powerup_sweep"), s.sweepLeft);
  }
}

TEST_F(Powerups, BarAddsAndRemovesIconsByKey) {
  GameObject* g = GameObject::Create("PowerupBar");
  PowerupBar* bar = g->AddComponent<PowerupBar>();
  const Powerup* luck = Powerup::Load("Powerups/Luck");
  const Powerup* sweep = Powerup::Load("Powerups/Sweep");
  LogCapture log;
  bar->Add(luck);
  bar->Add(sweep);
  EXPECT_TRUE(log.Contains("ADD POWERUP Luck"));
  EXPECT_EQ(bar->Count(), 2);
  // Taken before the removal, because the bar's entry is gone afterwards; the reference turns
  // false once the icon is destroyed. The second Remove must do nothing and leave Sweep's icon in
  // place.
  Ref<GameObject> icon = bar->icons.at(luck->prefsKey);
  bar->Remove(luck);
  bar->Remove(luck);
  EXPECT_EQ(bar->Count(), 1);
  EXPECT_FALSE(icon);
}

}  // namespace
}  // namespace velmora::test
