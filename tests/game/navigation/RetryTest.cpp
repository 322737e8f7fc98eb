// Around a level, played from the map with real clicks and keys: a restart from the pause
// menu, the next level after a win, a retry after a loss, and what the dialogs say on the way.
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/dialogs/ConfirmDialog.h"
#include "game/dialogs/DialogHandler.h"
#include "game/dialogs/Pause.h"
#include "game/dialogs/StarsDialog.h"
#include "game/goals/RequirementCounter.h"
#include "game/navigation/LevelBriefPanel.h"
#include "game/navigation/MapFixture.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameHooks.h"
#include "game/play/GameManager.h"
#include "game/play/LevelHandOff.h"

namespace velmora::test {
namespace {

class Retry : public MapTest {
 protected:
  void TearDown() override {
    LevelHandOff::offerOnMap = -1;
    MapTest::TearDown();
  }
  static bool Pressable(const char* name) {
    GameObject* g = Named(name);
    Button* b = g ? g->GetComponent<Button>() : nullptr;
    return b && b->IsInteractable() && g->ActiveInHierarchy();
  }
  // Clicks the control once it takes clicks (dialogs zoom in first).
  static bool Click(const char* name) {
    if (!StepUntil([&] { return Pressable(name); })) return false;
    Step(20);
    ClickControl(Named(name));
    return true;
  }
  static void Key(velmora::Key k) {
    Input::InjectKeyDown(k);
    Step();
    Input::InjectKeyUp(k);
    Step();
  }
  // From the dialog before a level open on the map: its play control, and the level's start
  // pages passed with their own control, until the level plays.
  static GameManager* PlayFromDialog() {
    if (!Click("Play")) return nullptr;
    if (!StepUntil([] { return GameManager::Instance() && GameManager::Instance()->GameState() != GameManager::State::Init; }))
      return nullptr;
    GameManager* gm = GameManager::Instance();
    PassStartPages(gm);
    return gm;
  }
  static bool PassStartPages(GameManager* gm) {
    // The loading screen stands over the level until it is through.
    StepUntil([] { return !LoadingScreen::Instance() || !LoadingScreen::Instance()->Loading(); });
    return StepUntil([&] {
      if (gm->GameState() == GameManager::State::StartDialog && Pressable("Next")) ClickControl(Named("Next"));
      return gm->GameState() == GameManager::State::Playing;
    });
  }
  GameManager* StartFromMap(int stone) {
    LevelSet* set = OpenMap();
    if (!StepUntil([&] { return set->canSelect; })) return nullptr;
    ClickStone(set->levelStones[static_cast<size_t>(stone)].Get());
    return PlayFromDialog();
  }
  static void WinNow(GameManager* gm) {
    for (int i = 0; i < 30; ++i) gm->CoinReachedTarget();
    for (auto& c : gm->requirementCounters) EventDispatcher::EmitTilesCollected(c->GetSprite()->name, c->remaining());
  }
  // The finish dialogs after the stars answered with their plain controls, until the map.
  static bool BackOnTheMap() {
    return StepUntil([] {
      if (Pressable("NoThanks")) ClickControl(Named("NoThanks"));
      return SceneManager::ActiveScene() == "LevelSelect" && LoadingScreen::Instance() && !LoadingScreen::Instance()->Loading();
    }, 60);
  }
  static LevelBriefPanel* OfferedDialog() {
    if (!StepUntil([] { return Named("PowerupDialog") && Named("PowerupDialog")->ActiveInHierarchy(); })) return nullptr;
    return Named("PowerupDialog")->GetComponent<LevelBriefPanel>();
  }
  // The map has opened the dialog before the level of this index on its own; its play control
  // starts that level.
  static void ExpectOfferedAndPlayed(int index) {
    LevelBriefPanel* brief = OfferedDialog();
    ASSERT_NE(brief, nullptr);
    Level level;
    ASSERT_TRUE(LevelHandOff::LoadLevel(index, level));
    EXPECT_EQ(brief->title->text, "Level " + std::to_string(index + 1) + ": " + level.levelName);
    GameManager* gm = PlayFromDialog();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->currentLevelIndex, index);
  }
  static std::string Question() {
    GameObject* c = Named("ConfirmDialog");
    return c && c->ActiveInHierarchy() ? c->GetComponent<ConfirmDialog>()->question->text : "";
  }
};

// A restart asks first, says what it costs, and costs one life: the one the abandoned start
// took; the new start takes one and a win gives it back.
TEST_F(Retry, ARestartFromThePauseMenuAsksAndCostsALifeOnce) {
  Boot();
  GameManager* gm = StartFromMap(0);
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(profile->lifes(), 2) << "the start took a life";

  Key(velmora::Key::Escape);
  ASSERT_TRUE(Click("Restart"));
  EXPECT_EQ(Question(), "Start this level again? It costs a life.");
  ASSERT_TRUE(Click("No"));
  EXPECT_EQ(GameManager::Instance(), gm) << "no is no restart";
  EXPECT_EQ(profile->lifes(), 2);

  ASSERT_TRUE(Click("Restart"));
  ASSERT_TRUE(Click("Yes"));
  ASSERT_TRUE(StepUntil([&] { return GameManager::Instance() && GameManager::Instance() != gm; }));
  gm = GameManager::Instance();
  ASSERT_TRUE(PassStartPages(gm));
  EXPECT_EQ(SceneManager::ActiveScene(), "GamePlay");
  EXPECT_EQ(gm->currentLevelIndex, 0);
  EXPECT_EQ(profile->lifes(), 1) << "the new start took one more";

  WinNow(gm);
  ASSERT_TRUE(Click("Continue"));
  ASSERT_TRUE(BackOnTheMap());
  EXPECT_EQ(profile->lifes(), 2) << "the restart cost one life in all";
}

TEST_F(Retry, LeavingAndRestartingSayWhatTheyCostByTheLivesLeft) {
  struct Case {
    int lives;
    const char* exit;
    const char* restart;
  } cases[] = {
      {2, "Leave this level? The life it took is lost.", "Start this level again? It costs a life."},
      {0, "Leave this level? The life it took is lost.", "No life left for a new start. Leave for the map?"},
      {-1, "Leave this level?", "Start this level again?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lives);
    EXPECT_EQ(Pause::ExitQuestion(c.lives), c.exit);
    EXPECT_EQ(Pause::RestartQuestion(c.lives), c.restart);
  }
  // Without a life the yes leads to the map, not to a start nobody paid for.
  Boot();
  profile->SetLifes(1);
  GameManager* gm = StartFromMap(0);
  ASSERT_NE(gm, nullptr);
  ASSERT_EQ(profile->lifes(), 0);
  Key(velmora::Key::Escape);
  ASSERT_TRUE(Click("Restart"));
  EXPECT_EQ(Question(), Pause::RestartQuestion(0));
  ASSERT_TRUE(Click("Yes"));
  ASSERT_TRUE(BackOnTheMap());
  EXPECT_EQ(profile->lifes(), 0);
}

// Next level on the win dialog: the finish runs as before (the result stored, the coins paid)
// and the map then offers the next level as its stone would.
TEST_F(Retry, NextLevelAfterAWinStartsTheNextLevelThroughItsDialog) {
  Boot();
  GameManager* gm = StartFromMap(0);
  ASSERT_NE(gm, nullptr);
  WinNow(gm);
  ASSERT_TRUE(StepUntil([] { return Pressable("NextLevel"); }));
  Step(2);
  auto* stars = Named("StarsDialog")->GetComponent<StarsDialog>();
  const int collected = GameHooks::GetCoins(gm->coins.Get());
  ASSERT_GT(collected, 0);
  EXPECT_EQ(stars->coinsText->text, "+" + std::to_string(collected) + " coins") << "a first win pays it all";
  EXPECT_EQ(stars->bestText->text, "Best: " + std::to_string(collected));
  ASSERT_TRUE(Click("NextLevel"));
  ASSERT_TRUE(BackOnTheMap());
  EXPECT_EQ(profile->LevelDataFor(0)->bestCoins, collected);

  ExpectOfferedAndPlayed(1);
}

// After a loss the failure pages end on Retry, and their other control says it leads to the
// map; Retry comes back through the dialog before the same level.
TEST_F(Retry, RetryAfterALossComesBackThroughTheDialogOfTheSameLevel) {
  Boot();
  Won(0, 50, 1);
  GameManager* gm = StartFromMap(1);
  ASSERT_NE(gm, nullptr);
  ASSERT_EQ(gm->currentLevelIndex, 1);
  EventDispatcher::EmitTimeOut();
  ASSERT_TRUE(Click("GiveUp"));
  ASSERT_TRUE(StepUntil([&] { return gm->GameState() == GameManager::State::FailedDialog && Pressable("Next"); }));
  auto* pages = Named("StoryDialog")->GetComponent<DialogHandler>();
  EXPECT_EQ(pages->nextLabel->text, "Retry") << "one failure page: its control says where it leads";
  EXPECT_EQ(pages->skipLabel->text, "To the map");
  ASSERT_TRUE(Click("Next"));
  ASSERT_TRUE(BackOnTheMap());
  ExpectOfferedAndPlayed(1);
}

}  // namespace
}  // namespace velmora::test
