// A level from outside the chapters, played through the real level scene: it never asks the
// profile for a life, a payment or a record, and its end leads back where it came from.
#include "game/play/LevelHandOff.h"

#include "engine/input/Input.h"
#include "game/play/EventDispatcher.h"
#include "game/play/LevelSceneFixture.h"
#include "engine/Log.h"

namespace velmora::test {
namespace {

using State = GameManager::State;

class OutsideRun : public LevelSceneTest {
 protected:
  void SetUp() override {
    LevelSceneTest::SetUp();
    if (!SceneManager::Has("EditorStub")) SceneManager::Register("EditorStub", [] {});
  }
  void TearDown() override {
    LevelHandOff::run = {};
    LevelSceneTest::TearDown();
  }
  GameManager* PlayOutside(Level l, LevelHandOff::Source source = LevelHandOff::Source::Trial) {
    l.index = 17;  // whatever the file says, it keys no record
    EXPECT_EQ(LevelHandOff::StartOutside(l, {source, "mine.json", "EditorStub"}), "GamePlay");
    Step(2);  // the load, then the controller's start
    return GameManager::Instance();
  }
};

TEST_F(OutsideRun, AWinAndALossLeaveTheProfileAsItWasAndLeadBack) {
  PlayerData* pd = Profile();
  pd->SetCoins(500);
  const PlayerData::Data before = pd->data;
  for (bool win : {true, false}) {
    SCOPED_TRACE(win ? "won" : "lost");
    GameManager* gm = PlayOutside(MakeLevel());
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(gm->outside);
    EXPECT_EQ(gm->currentLevelIndex, -1);
    EXPECT_EQ(gm->GameState(), State::Playing);
    EventDispatcher::EmitReceivedCoins(300);
    EventDispatcher::EmitReceivedDiamonds(1);  // a falling diamond caught
    if (win) {
      for (auto& r : gm->level->requirementList) EventDispatcher::EmitRequirementFulfilled(r.type);
      EXPECT_EQ(gm->GameState(), State::FinishDialog);
      EventDispatcher::EmitGameResumed();  // the stars dialog closed: no double coins follow
    } else {
      EventDispatcher::EmitTimeOut();
      EXPECT_EQ(gm->GameState(), State::FailedDialog) << "no paid continue is offered";
      EventDispatcher::EmitGameResumed();
    }
    EXPECT_EQ(gm->GameState(), State::Exiting);
    Step(1);
    EXPECT_EQ(SceneManager::ActiveScene(), "EditorStub");
    EXPECT_TRUE(pd->data == before) << "the profile changed";
  }
}

TEST_F(OutsideRun, EscInATrialGoesBackAtOnce_AnOwnLevelPausesAsAnyLevel) {
  PlayOutside(MakeLevel());
  Input::InjectKeyDown(Key::Escape);
  Step(2);
  EXPECT_EQ(SceneManager::ActiveScene(), "EditorStub");

  GameManager* gm = PlayOutside(MakeLevel(), LevelHandOff::Source::OwnLevel);
  Input::InjectKeyUp(Key::Escape);
  Input::InjectKeyDown(Key::Escape);
  Step(2);
  EXPECT_EQ(SceneManager::ActiveScene(), "GamePlay");
  EXPECT_EQ(Time::timeScale, 0.0f) << "paused";
  (void)gm;
}

TEST_F(OutsideRun, ALevelTheLoaderRefusesIsNotStarted) {
  Level l = MakeLevel();
  l.timeSeconds = -1;
  LogCapture log;
  EXPECT_EQ(LevelHandOff::StartOutside(l, {LevelHandOff::Source::Trial, "bad.json", "EditorStub"}), "");
  EXPECT_TRUE(log.Contains("Level bad.json cannot be played: member timeSeconds holds -1, below 0"));
}

}  // namespace
}  // namespace velmora::test
