/*
 * Plays the real level scene, leaves it alone and checks when the idle hint starts, what it shows
 * and what ends it. PlayUntilSettled brings a level to rest and hands back the scene's HintPulse,
 * and MovePointer then marks a known start of the quiet time. From there the tests wait on
 * unscaled time and read the pulsing state, the chosen pair and the sprites' sizes. The quiet time
 * is about ten seconds, which sets the lengths of the waits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "game/dialogs/DialogHandler.h"
#include "game/dialogs/Motion.h"
#include "game/dialogs/Pause.h"
#include "game/play/LevelSceneFixture.h"
#include "game/playfield/HintPulse.h"
#include "game/playfield/TileSpawner.h"

namespace velmora::test {
namespace {

// The real "GamePlay" scene, two kinds of stone on a small field, left alone once it rests.
class IdleHint : public LevelSceneTest {
 protected:
  // The 120 seconds of play leave room for the waits of up to 30 seconds, so the level does not
  // run out before a hint can come.
  static Level HintLevel() {
    Level l = MakeLevel();
    l.fieldSize = {4, 4};
    l.timeSeconds = 120;
    return l;
  }
  // Returns null when the scene does not start or has no HintPulse, so callers must check the
  // result. A field that fails to settle is reported with EXPECT, since ASSERT cannot be used in a
  // function that returns a value.
  HintPulse* PlayUntilSettled(const Level& l) {
    GameManager* gm = Play(l);
    if (!gm) return nullptr;
    auto* s = gm->GetComponent<TileSpawner>();
    EXPECT_TRUE(StepUntil([&] {
      // The spawn count is checked too, because a field that has not been filled yet also has
      // nothing moving.
      return gm->GameState() == GameManager::State::Playing && s->spawnCount > 0 && !s->moving;
    })) << "the field never came to rest in play";
    return GameObject::FindObjectOfType<HintPulse>();
  }
  static SpriteRenderer* Stone(GameObject* tile) {
    return tile->transform().Find("Image")->gameObject()->GetComponent<SpriteRenderer>();
  }
  static void MovePointer() {
    // Static, so x grows by 7 on every call, across tests as well: 17, 24, 31. Each call is thus a
    // real change of position and not a repeat of the last one.
    static float x = 10;
    x += 7;
    Input::InjectPointerMove({x, 12});
    Step();
  }
};

TEST_F(IdleHint, TenQuietSecondsPulseTwoMatchingNeighboursAndThePointerStopsIt) {
  HintPulse* hint = PlayUntilSettled(HintLevel());
  ASSERT_NE(hint, nullptr);
  MovePointer();
  ASSERT_FALSE(hint->pulsing());
  const double quietFrom = Time::unscaledTime;
  ASSERT_TRUE(StepUntil([&] { return hint->pulsing(); }, 30)) << "no hint after a long quiet";
  const double waited = Time::unscaledTime - quietFrom;
  EXPECT_GE(waited, 9.9);
  EXPECT_LE(waited, 10.5);

  GameObject *a = hint->first(), *b = hint->second();
  ASSERT_TRUE(a && b);
  ASSERT_NE(a, b);
  EXPECT_EQ(a->GetComponent<ClickHandler>()->type(), b->GetComponent<ClickHandler>()->type());
  // Columns lie 1.05 apart and rows 1.0, so direct neighbours pass, while a diagonal pair at about
  // 1.45 does not.
  const Vec3 d = b->transform().Position() - a->transform().Position();
  EXPECT_LT(std::sqrt(d.x * d.x + d.y * d.y), 1.3f) << "the pair is not side by side";

  // Sizes before any visible growth. They are compared exactly at the end, so the hint has to
  // restore the stored size and not merely shrink back close to it.
  const Vec2 restA = Stone(a)->size, restB = Stone(b)->size;
  const Vec3 placeA = a->transform().Position();
  // Both stones must be over 3 percent larger in the same frame, which shows that they pulse
  // together.
  EXPECT_TRUE(StepUntil([&] { return Stone(a)->size.x > restA.x * 1.03f && Stone(b)->size.x > restB.x * 1.03f; }, 3))
      << "the stones never grew";
  EXPECT_LE(Stone(a)->size.x, restA.x * (1 + hint->amplitude) + 1e-4f);
  EXPECT_EQ(a->transform().Position().y, placeA.y) << "the hint moved the stone itself";

  MovePointer();
  EXPECT_FALSE(hint->pulsing());
  EXPECT_EQ(Stone(a)->size.x, restA.x) << "a stopped hint leaves the stone grown";
  EXPECT_EQ(Stone(b)->size.x, restB.x);
}

TEST_F(IdleHint, WithLessMotionThePairGetsAStillHaloAndNeverGrows) {
  Motion::SetReduced(true);
  HintPulse* hint = PlayUntilSettled(HintLevel());
  ASSERT_NE(hint, nullptr);
  MovePointer();
  ASSERT_TRUE(StepUntil([&] { return hint->pulsing(); }, 30)) << "no hint after a long quiet";
  GameObject *a = hint->first(), *b = hint->second();
  ASSERT_TRUE(a && b);
  const Vec2 restA = Stone(a)->size, restB = Stone(b)->size;
  const double from = Time::unscaledTime;
  // One and a half periods cover a full swing from whatever phase the hint begins in, so growth
  // could not slip by between samples.
  while (Time::unscaledTime - from < hint->period * 1.5) {
    Step();
    ASSERT_EQ(Stone(a)->size.x, restA.x) << "the stone breathes although motion is reduced";
    ASSERT_EQ(Stone(b)->size.x, restB.x);
  }
  for (int i = 0; i < 2; ++i) {
    const SpriteRenderer* h = hint->halo(i);
    ASSERT_NE(h, nullptr) << i;
    EXPECT_TRUE(h->enabled()) << i;
    // Depth is left out of the distance, since the halo sits behind its stone.
    const Vec3 d = h->transform().Position() - (i == 0 ? a : b)->transform().Position();
    EXPECT_LT(std::sqrt(d.x * d.x + d.y * d.y), 0.01f) << "halo " << i << " is not behind its stone";
  }
  MovePointer();
  EXPECT_FALSE(hint->pulsing());
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(hint->halo(i)->enabled()) << i;
}

TEST_F(IdleHint, AnyInputStartsTheQuietAgain) {
  struct Case {
    const char* what;
    std::function<void()> press, release;
  };
  const std::vector<Case> cases = {
      {"a key", [] { Input::InjectKeyDown(Key::Shift); }, [] { Input::InjectKeyUp(Key::Shift); }},
      {"a gamepad button", [] { Input::InjectGamepadButton(GamepadButton::DpadLeft, true); },
       [] { Input::InjectGamepadButton(GamepadButton::DpadLeft, false); }},
      {"a pointer press", [] { Input::InjectPointerDown({3, 3}); }, [] { Input::InjectPointerUp({3, 3}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HintPulse* hint = PlayUntilSettled(HintLevel());
    ASSERT_NE(hint, nullptr);
    MovePointer();
    // 7 + 7 seconds is 14, beyond the ten-second wait, so a hint would show here if the input had
    // not restarted the count. After that about 3 more seconds are needed, within the limit of 5.
    StepSeconds(7);
    c.press();
    Step();
    c.release();
    Step();
    StepSeconds(7);
    EXPECT_FALSE(hint->pulsing()) << "the input did not reset the quiet";
    EXPECT_TRUE(StepUntil([&] { return hint->pulsing(); }, 5)) << "no hint once quiet again";
  }
}

TEST_F(IdleHint, NoHintUnderTheStoryPagesOrThePausePanel) {
  Level l = HintLevel();
  l.dialogs = {{nullptr, "Hello."}};
  // Play is called directly, because PlayUntilSettled waits for the playing state, which the story
  // page holds back.
  GameManager* gm = Play(l);
  ASSERT_NE(gm, nullptr);
  HintPulse* hint = GameObject::FindObjectOfType<HintPulse>();
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(StepUntil([] { return DialogHandler::AnyOpen(); }, 10)) << "the story page never opened";
  StepSeconds(15);
  EXPECT_FALSE(hint->pulsing()) << "a hint under the story page";

  ASSERT_TRUE(StepUntil([&] {
    if (gm->GameState() == GameManager::State::Playing) return true;
    // Each poll presses and releases Return with a frame between, so the next poll counts as a new
    // press and can turn a further page.
    Input::InjectKeyDown(Key::Return);
    Step();
    Input::InjectKeyUp(Key::Return);
    return false;
  }, 20));
  Pause* pause = GameObject::FindObjectOfType<Pause>();
  ASSERT_NE(pause, nullptr);
  pause->Open();
  Step();
  ASSERT_TRUE(pause->pauseDialog->ActiveInHierarchy());
  StepSeconds(15);
  EXPECT_FALSE(hint->pulsing()) << "a hint under the pause panel";

  // An open panel does not count towards the quiet: back in play the full wait starts over.
  pause->Resume();
  Step();
  const double back = Time::unscaledTime;
  ASSERT_TRUE(StepUntil([&] { return hint->pulsing(); }, 30));
  // The panel was open for 15 seconds. Had that time counted, the hint would come almost at once
  // instead of after the full wait.
  EXPECT_GE(Time::unscaledTime - back, 9.9);
}

}  // namespace
}  // namespace velmora::test
