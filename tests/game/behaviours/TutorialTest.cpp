#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BehaviourFixture.h"
#include "engine/App.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "game/behaviours/Level01.h"
#include "game/goals/RequirementCounter.h"
#include "game/goals/Timer.h"
#include "game/play/CameraFit.h"
#include "game/profile/PlayerData.h"

namespace velmora::test {
namespace {

using TState = Level01::State;

class TutorialTest : public BehaviourTest {
 protected:
  // Index 0 ties the level to the LevelDataFor(0) record the tests read, and scriptClass is what
  // puts a Level01 on the manager. The one dialog page makes the level open in StartDialog instead
  // of Playing.
  static Level FirstLevel() {
    Level l = MakeLevel();
    l.index = 0;
    l.scriptClass = "Level01";
    l.dialogs = {{nullptr, "Welcome"}};
    return l;
  }
  static Level01* Tutorial(GameManager* gm) { return gm->GetComponent<Level01>(); }
  // Press and release land in separate frames, so one tap also moves the game on by two frames.
  // Waits measured around a tap have to allow for that.
  static void Tap() {
    Input::InjectPointerDown({5, 5});
    Step(1);
    Input::InjectPointerUp({5, 5});
    Step(1);
  }
  // An absent label reads as an empty string, so a comparison fails cleanly instead of following
  // an empty reference.
  static std::string HintText(Level01* t) { return t->textLabel ? t->textLabel->text : std::string(); }
  // The marker shows over the sign a new player reads, in front of it and of the camera.
  static void ExpectRingOnTheSign(GameManager* gm, Level01* tut, const char* when) {
    SCOPED_TRACE(when);
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // line.
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    Transform* sign = gm->requirementCounters[0]->transform().Find("Counter");
    ASSERT_NE(sign, nullptr);
    // Both points are compared in screen space because marker and sign lie at different depths: x
    // and y must agree within a pixel, while z gives the distance in front of the camera.
    const Vec3 c = cam->WorldToScreenPoint(sign->Position());
    const Vec3 e = cam->WorldToScreenPoint(tut->effect->transform().Position());
    EXPECT_NEAR(e.x, c.x, 1);
    EXPECT_NEAR(e.y, c.y, 1);
    EXPECT_GT(e.z, 0) << "in front of the camera";
    EXPECT_LT(e.z, c.z) << "in front of the sign";
  }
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
  // The marker rings the counter's sign on screen while the camera moves back, and after.
  ExpectRingOnTheSign(gm, tut, "at once");
  EXPECT_EQ(HintText(tut), "Collect these required parts");
  StepSeconds(1);
  ExpectRingOnTheSign(gm, tut, "once the camera has moved back");
  Tap();  // turning a page
  EXPECT_EQ(tut->state, TState::RequirementHint) << "taps on the pages do not advance the hint";

  // This resume starts the half second during which taps are ignored. The tap 0.3 s later is too
  // early; after its two frames and another 0.3 s, about 0.63 s have passed and the next tap
  // counts.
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
  // The marker is sampled twice, half a second apart, since one position could not tell a sliding
  // marker from a resting one. Its depth must stay at -0.2 while it moves.
  const Vec3 m0 = tut->effect->transform().Position();
  StepSeconds(0.5);
  const Vec3 m1 = tut->effect->transform().Position();
  EXPECT_GT(Vec3::Distance(m0, m1), 0.05f) << "the marker slides";
  EXPECT_FLOAT_EQ(m1.z, -0.2f);

  EventDispatcher::EmitGamePaused();
  EventDispatcher::EmitGameResumed();
  EXPECT_EQ(tut->state, TState::SlidingHint) << "a pause changes nothing";
  EXPECT_EQ(HintText(tut), "Slide through matching tiles");

  // Only a collection of the required type may end the tutorial, so a blue one leaves both the
  // state and the profile flag untouched.
  EventDispatcher::EmitTilesCollected("gem-blue", 3);
  EXPECT_EQ(tut->state, TState::SlidingHint) << "another type keeps the hint";
  EXPECT_FALSE(pd->LevelDataFor(0)->tutorialShown);

  // Own references are taken before the tutorial ends. They turn false when their objects are
  // destroyed, which is checked one frame after the event.
  Ref<GameObject> marker = tut->effect, text = tut->text;
  EventDispatcher::EmitTilesCollected("gem-red", 2);
  EXPECT_EQ(tut->state, TState::Done);
  EXPECT_TRUE(pd->LevelDataFor(0)->tutorialShown);
  Step(1);
  EXPECT_FALSE(marker);
  EXPECT_FALSE(text);
  // Recorded once: a later collection does not write it again.
  pd->LevelDataFor(0)->tutorialShown = false;
  // The flag was cleared by hand just before, so it would turn true again if Done still reacted to
  // collections.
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
  // Red is the required type, but the player has not seen the sliding hint yet. Ending here would
  // skip half of the tutorial.
  EventDispatcher::EmitTilesCollected("gem-red", 4);
  EXPECT_EQ(Tutorial(gm)->state, TState::RequirementHint);
  SceneManager::LoadSceneImmediate("LevelSelect");
  Step(1);
  EXPECT_FALSE(pd->LevelDataFor(0)->tutorialShown);

  // The same profile is used again. As leaving early recorded nothing, the second start behaves
  // like a first one, pages included.
  gm = Play(FirstLevel());
  EXPECT_EQ(gm->GameState(), GameManager::State::StartDialog) << "the welcome pages come again";
  Step(1);
  EventDispatcher::EmitGameResumed();
  EXPECT_EQ(Tutorial(gm)->state, TState::RequirementHint);
}

// The first hint's text shows whole, next to the counter, clear of the marker's ring and of
// the overlay's coins and clock, in any window; where the window leaves room it stands off
// the field, and the label can draw no wider than its place nor stand anywhere else.
TEST_F(TutorialTest, TheFirstHintReadsWholeBesideTheFieldInAnyWindow) {
  struct Case {
    int w, h;
    bool offField;
  } cases[] = {{1280, 720, true}, {1920, 1080, true}, {560, 760, true}, {720, 1280, true},
               {1200, 400, true}, {480, 320, false}, {640, 360, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    World::Get().Reset();
    App::InitForTests(DataDir());
    Prefs::DeleteAll();
    Screen::width = c.w;
    Screen::height = c.h;
    Profile();
    GameManager* gm = Play(FirstLevel());
    Level01* tut = Tutorial(gm);
    ASSERT_NE(tut, nullptr);
    StepSeconds(1);
    ASSERT_TRUE(tut->effect && tut->text);
    ExpectRingOnTheSign(gm, tut, "settled");
    Camera* cam = Camera::Main();
    const Rect r = tut->hintRect;
    ASSERT_GT(r.width, 0);
    auto meets = [](const Rect& a, const Rect& b) {
      return a.x < b.x + b.width - 1 && b.x < a.x + a.width - 1 && a.y < b.y + b.height - 1 && b.y < a.y + a.height - 1;
    };
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + r.width, static_cast<float>(c.w));
    EXPECT_LE(r.y + r.height, static_cast<float>(c.h));
    EXPECT_GE(r.height, tut->minLinePixels) << "large enough to read";
    for (const Rect& hud : CameraFit::OverlayElements(gm->canvasOverlay.Get())) EXPECT_FALSE(meets(r, hud));
    const Vec3 ring = cam->WorldToScreenPoint(tut->effect->transform().Position());
    const float ringRadius = cam->WorldToScreenPoint(tut->effect->transform().Position() + Vec3{0.7f, 0, 0}).x - ring.x;
    EXPECT_FALSE(meets(r, {ring.x - ringRadius, ring.y - ringRadius, 2 * ringRadius, 2 * ringRadius})) << "clear of the ring";
    const float nearest = std::hypot(std::max({r.x - ring.x, 0.0f, ring.x - r.x - r.width}),
                                     std::max({r.y - ring.y, 0.0f, ring.y - r.y - r.height}));
    EXPECT_LE(nearest, 4 * ringRadius) << "next to the counter";
    // The label stands in the middle of its place (placed a frame before, while the sign
    // swings) and draws no wider than it.
    const Vec3 t = cam->WorldToScreenPoint(tut->text->transform().Position());
    EXPECT_NEAR(t.x, r.x + r.width * 0.5f, 6);
    EXPECT_NEAR(t.y, r.y + r.height * 0.5f, 6);
    const float zoom = tut->textZoomCurve.Evaluate(1);
    const float drawnWide = cam->WorldToScreenPoint(tut->text->transform().Position() +
                                                    Vec3{tut->textLabel->maxWidth * zoom, 0, 0}).x - t.x;
    EXPECT_GT(tut->textLabel->maxWidth, 0);
    EXPECT_LE(drawnWide, r.width + 1);
    // Off the field where the window leaves room: the top row stays in view.
    const float fieldTop = cam->WorldToScreenPoint({0, gm->FieldHeight(), 0}).y;
    EXPECT_EQ(tut->hintOverField, !c.offField);
    if (c.offField) {
      EXPECT_GE(r.y, fieldTop);
    }

    // The sliding hint over the field keeps inside the window too, on a plate.
    EventDispatcher::EmitGameResumed();
    StepSeconds(0.6);
    Tap();
    ASSERT_EQ(tut->state, TState::SlidingHint);
    Step(1);
    const Vec3 at = tut->text->transform().Position();
    const Vec3 s = cam->WorldToScreenPoint(at);
    const float half = cam->WorldToScreenPoint(at + Vec3{tut->textLabel->maxWidth * zoom * 0.5f, 0, 0}).x - s.x;
    EXPECT_GT(tut->textLabel->maxWidth, 0);
    EXPECT_GE(s.x - half, 0);
    EXPECT_LE(s.x + half, static_cast<float>(c.w));
    EXPECT_NE(tut->textLabel->plate, nullptr);
  }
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
  // Play began only a frame ago, so this tap falls inside the half second that ignores taps, just
  // as it does after a resume.
  Tap();
  EXPECT_EQ(tut->state, TState::RequirementHint);
  StepSeconds(0.6);
  Tap();
  EXPECT_EQ(tut->state, TState::SlidingHint);
}

TEST_F(TutorialTest, APlayerWhoHasSeenItNeverSeesItAgain) {
  PlayerData* pd = Profile();
  // The flag has to be set before Play, because the choice between pages and immediate play is
  // already visible when Play returns.
  pd->LevelDataFor(0)->tutorialShown = true;
  GameManager* gm = Play(FirstLevel());
  EXPECT_EQ(gm->GameState(), GameManager::State::Playing) << "no welcome pages either";
  Step(1);
  Level01* tut = Tutorial(gm);
  EXPECT_EQ(tut->state, TState::Done);
  // A resume, a long enough wait and a tap are what move an unfinished tutorial forward. Here they
  // must do nothing.
  EventDispatcher::EmitGamePaused();
  EventDispatcher::EmitGameResumed();
  StepSeconds(1);
  Tap();
  EXPECT_EQ(tut->state, TState::Done);
  EXPECT_FALSE(tut->text);
  // Searching by name also finds a text object that the component itself no longer refers to.
  EXPECT_EQ(GameObject::Find("TutorialText"), nullptr);
}


// The hints' text lies over the field: the clock waits while they are up and runs once the
// tutorial is done.
TEST_F(TutorialTest, TheClockWaitsWhileTheHintsAreUp) {
  Profile();
  GameManager* gm = Play(FirstLevel());
  Level01* tut = Tutorial(gm);
  ASSERT_NE(tut, nullptr);
  EventDispatcher::EmitGameResumed();  // the welcome pages close
  StepSeconds(1);
  ASSERT_TRUE(gm->timer && gm->timer->running);
  const float full = gm->timer->RemainingTime();
  StepSeconds(3);
  EXPECT_EQ(gm->timer->RemainingTime(), full) << "the first hint";
  StepSeconds(0.6);
  Tap();
  ASSERT_EQ(tut->state, TState::SlidingHint);
  StepSeconds(3);
  EXPECT_EQ(gm->timer->RemainingTime(), full) << "the sliding hint";
  EventDispatcher::EmitTilesCollected("gem-red", 2);
  ASSERT_EQ(tut->state, TState::Done);
  StepSeconds(2);
  EXPECT_NEAR(gm->timer->RemainingTime(), full - 2, 0.1f) << "the clock runs once the hints are gone";
}

}  // namespace
}  // namespace velmora::test
