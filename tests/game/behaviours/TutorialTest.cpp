#include <string>
#include <vector>

#include "BehaviourFixture.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "game/behaviours/Level01.h"
#include "game/goals/RequirementCounter.h"
#include "game/profile/PlayerData.h"

namespace velmora::test {
namespace {

using TState = Level01::State;

class TutorialTest : public BehaviourTest {
 protected:
  static Level FirstLevel() {
    Level l = MakeLevel();
    l.index = 0;
    l.scriptClass = "Level01";
    l.dialogs = {{nullptr, "Welcome"}};
    return l;
  }
  static Level01* Tutorial(GameManager* gm) { return gm->GetComponent<Level01>(); }
  static void Tap() {
    Input::InjectPointerDown({5, 5});
    Step(1);
    Input::InjectPointerUp({5, 5});
    Step(1);
  }
  static std::string HintText(Level01* t) { return t->textLabel ? t->textLabel->text : std::string(); }
};

TEST_F(TutorialTest, HintsAtTheCounterThenSlidesAndEndsOnTheFirstRequiredCollection) {
  PlayerData* pd = Profile();
  GameManager* gm = Play(FirstLevel());
  Level01* tut = Tutorial(gm);
  ASSERT_NE(tut, nullptr);
  Step(1);
  // The first hint stands beside the welcome pages, so a new player sees it at once.
  ASSERT_EQ(gm->GameState(), GameManager::State::StartDialog);
  ASSERT_EQ(tut->state, TState::RequirementHint);
  ASSERT_TRUE(tut->effect && tut->text);
  // On screen the marker rings the counter's sign and the text stands above the counter, both
  // in front of it, while the camera moves back at the start and after.
  auto pointsAtTheCounter = [&](const char* when) {
    SCOPED_TRACE(when);
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    const Transform& hook = gm->requirementCounters[0]->transform();
    const Vec3 counter = hook.Position();
    Transform* sign = hook.Find("Counter");
    ASSERT_NE(sign, nullptr);
    const Vec3 c = cam->WorldToScreenPoint(sign->Position()), e = cam->WorldToScreenPoint(tut->effect->transform().Position());
    const Vec3 above = cam->WorldToScreenPoint(counter + Vec3{0, 1, 0});
    const Vec3 t = cam->WorldToScreenPoint(tut->text->transform().Position());
    EXPECT_NEAR(e.x, c.x, 1);
    EXPECT_NEAR(e.y, c.y, 1);
    EXPECT_NEAR(t.x, above.x, 1);
    EXPECT_NEAR(t.y, above.y, 1);
    EXPECT_GT(e.z, 0) << "in front of the camera";
    EXPECT_LT(e.z, c.z) << "in front of the counter";
    EXPECT_LT(t.z, c.z);
  };
  pointsAtTheCounter("at once");
  EXPECT_EQ(HintText(tut), "Collect these required parts");
  StepSeconds(1);
  pointsAtTheCounter("once the camera has moved back");
  Tap();  // turning a page
  EXPECT_EQ(tut->state, TState::RequirementHint) << "taps on the pages do not advance the hint";

  EventDispatcher::EmitGameResumed();  // the welcome pages close
  EXPECT_EQ(tut->state, TState::RequirementHint) << "closing the pages keeps the first hint";
  EXPECT_EQ(HintText(tut), "Collect these required parts");
  StepSeconds(0.3);
  Tap();
  EXPECT_EQ(tut->state, TState::RequirementHint) << "a tap within half a second of play does not count";
  StepSeconds(0.3);
  Tap();
  ASSERT_EQ(tut->state, TState::SlidingHint);
  EXPECT_EQ(HintText(tut), "Slide through matching tiles");
  EXPECT_NEAR(Vec3::Distance(tut->text->transform().Position(), {2, 2, -1}), 0, 1e-4f);
  const Vec3 m0 = tut->effect->transform().Position();
  StepSeconds(0.5);
  const Vec3 m1 = tut->effect->transform().Position();
  EXPECT_GT(Vec3::Distance(m0, m1), 0.05f) << "the marker slides";
  EXPECT_FLOAT_EQ(m1.z, -0.2f);

  EventDispatcher::EmitGamePaused();
  EventDispatcher::EmitGameResumed();
  EXPECT_EQ(tut->state, TState::SlidingHint) << "a pause changes nothing";
  EXPECT_EQ(HintText(tut), "Slide through matching tiles");

  EventDispatcher::EmitTilesCollected("gem-blue", 3);
  EXPECT_EQ(tut->state, TState::SlidingHint) << "another type keeps the hint";
  EXPECT_FALSE(pd->LevelDataFor(0)->tutorialShown);

  Ref<GameObject> marker = tut->effect, text = tut->text;
  EventDispatcher::EmitTilesCollected("gem-red", 2);
  EXPECT_EQ(tut->state, TState::Done);
  EXPECT_TRUE(pd->LevelDataFor(0)->tutorialShown);
  Step(1);
  EXPECT_FALSE(marker);
  EXPECT_FALSE(text);
  // Recorded once: a later collection does not write it again.
  pd->LevelDataFor(0)->tutorialShown = false;
  EventDispatcher::EmitTilesCollected("gem-red", 2);
  EXPECT_FALSE(pd->LevelDataFor(0)->tutorialShown);
}

TEST_F(TutorialTest, ACollectionBeforeTheSlidingHintDoesNotEndIt_LeavingEarlyShowsItAgain) {
  PlayerData* pd = Profile();
  GameManager* gm = Play(FirstLevel());
  Step(1);
  EventDispatcher::EmitGameResumed();
  ASSERT_EQ(Tutorial(gm)->state, TState::RequirementHint);
  ASSERT_EQ(gm->GameState(), GameManager::State::Playing);
  EventDispatcher::EmitTilesCollected("gem-red", 4);
  EXPECT_EQ(Tutorial(gm)->state, TState::RequirementHint);
  SceneManager::LoadSceneImmediate("LevelSelect");
  Step(1);
  EXPECT_FALSE(pd->LevelDataFor(0)->tutorialShown);

  gm = Play(FirstLevel());
  EXPECT_EQ(gm->GameState(), GameManager::State::StartDialog) << "the welcome pages come again";
  Step(1);
  EventDispatcher::EmitGameResumed();
  EXPECT_EQ(Tutorial(gm)->state, TState::RequirementHint);
}

TEST_F(TutorialTest, AFirstLevelWithoutStartPagesStartsTheHintWithPlay) {
  Profile();
  Level l = FirstLevel();
  l.dialogs.clear();
  GameManager* gm = Play(l);
  ASSERT_EQ(gm->GameState(), GameManager::State::Playing);
  Step(1);
  Level01* tut = Tutorial(gm);
  ASSERT_EQ(tut->state, TState::RequirementHint) << "no resume comes, so the hint must not wait for one";
  Tap();
  EXPECT_EQ(tut->state, TState::RequirementHint);
  StepSeconds(0.6);
  Tap();
  EXPECT_EQ(tut->state, TState::SlidingHint);
}

TEST_F(TutorialTest, APlayerWhoHasSeenItNeverSeesItAgain) {
  PlayerData* pd = Profile();
  pd->LevelDataFor(0)->tutorialShown = true;
  GameManager* gm = Play(FirstLevel());
  EXPECT_EQ(gm->GameState(), GameManager::State::Playing) << "no welcome pages either";
  Step(1);
  Level01* tut = Tutorial(gm);
  EXPECT_EQ(tut->state, TState::Done);
  EventDispatcher::EmitGamePaused();
  EventDispatcher::EmitGameResumed();
  StepSeconds(1);
  Tap();
  EXPECT_EQ(tut->state, TState::Done);
  EXPECT_FALSE(tut->text);
  EXPECT_EQ(GameObject::Find("TutorialText"), nullptr);
}

}  // namespace
}  // namespace velmora::test
