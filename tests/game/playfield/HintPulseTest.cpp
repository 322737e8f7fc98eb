/*
 * Plays the real level scene and checks the idle hint, which marks two matching neighbouring
 * stones after about ten seconds without input. The tests let the field come to rest, send an
 * input to fix the start of the quiet, then step until the hint pulses and look at the chosen
 * pair. They cover the swelling sprites, the still halos used when motion is reduced, the inputs
 * and panels that hold the hint back, and the preference for kinds the level still asks for. Waits
 * are measured in unscaled time.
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
#include "game/playfield/FieldQuery.h"
#include "game/playfield/HintPulse.h"
#include "game/playfield/Spawner.h"
#include "game/playfield/TileSpawner.h"

namespace velmora::test {
namespace {

// The real "GamePlay" scene, two kinds of stone on a small field, left alone once it rests.
class IdleHint : public LevelSceneTest {
 protected:
  static Level HintLevel() {
    Level l = MakeLevel();
    l.fieldSize = {4, 4};
    l.timeSeconds = 120;
    return l;
  }
  HintPulse* PlayUntilSettled(const Level& l) {
    GameManager* gm = Play(l);
    if (!gm) return nullptr;
    auto* s = gm->GetComponent<TileSpawner>();
    // A positive spawnCount rules out the moment before the first fill, when nothing has dropped
    // yet. A field that fails to rest is recorded but the hint is still returned; null means that
    // the level did not start or has no hint.
    EXPECT_TRUE(StepUntil([&] {
      return gm->GameState() == GameManager::State::Playing && s->spawnCount > 0 && !s->moving;
    })) << "the field never came to rest in play";
    return GameObject::FindObjectOfType<HintPulse>();
  }
  static SpriteRenderer* Stone(GameObject* tile) {
    return tile->transform().Find("Image")->gameObject()->GetComponent<SpriteRenderer>();
  }
  static void MovePointer() {
    // Kept between calls so that each move lands on a new position: 17, then 24, then 31.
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
  // The pointer move is handled inside the Step that runs before quietFrom is read, so the
  // measured wait may fall slightly short of 10 s.
  EXPECT_GE(waited, 9.9);
  EXPECT_LE(waited, 10.5);

  GameObject *a = hint->first(), *b = hint->second();
  ASSERT_TRUE(a && b);
  ASSERT_NE(a, b);
  EXPECT_EQ(a->GetComponent<ClickHandler>()->type(), b->GetComponent<ClickHandler>()->type());
  const Vec3 d = b->transform().Position() - a->transform().Position();
  // Side by side or corner to corner: a slide can join them.
  EXPECT_LT(std::sqrt(d.x * d.x + d.y * d.y), GameManager::Instance()->selectionNeighbourDistanceLimit)
      << "the pair is too far apart for a slide";

  const Vec2 restA = Stone(a)->size, restB = Stone(b)->size;
  const Vec3 placeA = a->transform().Position();
  // Both stones must be over 3% larger in the same frame, so the pair has to swell together.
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
  // One and a half periods take in a whole swell cycle wherever it starts, and checking every
  // frame catches even a brief change.
  while (Time::unscaledTime - from < hint->period * 1.5) {
    Step();
    ASSERT_EQ(Stone(a)->size.x, restA.x) << "the stone breathes although motion is reduced";
    ASSERT_EQ(Stone(b)->size.x, restB.x);
  }
  for (int i = 0; i < 2; ++i) {
    const SpriteRenderer* h = hint->halo(i);
    ASSERT_NE(h, nullptr) << i;
    EXPECT_TRUE(h->enabled()) << i;
    // Only x and y are compared, which leaves the halo free to sit at another depth than the
    // stone.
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
    StepSeconds(7);
    c.press();
    Step();
    c.release();
    Step();
    // By now 14 s have passed since the pointer moved but only 7 since the release, so an input
    // that went unnoticed would show as a pulse. The remaining 3 s fit in the 5 allowed next.
    StepSeconds(7);
    EXPECT_FALSE(hint->pulsing()) << "the input did not reset the quiet";
    EXPECT_TRUE(StepUntil([&] { return hint->pulsing(); }, 5)) << "no hint once quiet again";
  }
}

TEST_F(IdleHint, NoHintUnderTheStoryPagesOrThePausePanel) {
  Level l = HintLevel();
  l.dialogs = {{nullptr, "Hello."}};
  // PlayUntilSettled waits for the Playing state, but this test needs the scene while the story
  // page is still open.
  GameManager* gm = Play(l);
  ASSERT_NE(gm, nullptr);
  HintPulse* hint = GameObject::FindObjectOfType<HintPulse>();
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(StepUntil([] { return DialogHandler::AnyOpen(); }, 10)) << "the story page never opened";
  StepSeconds(15);
  EXPECT_FALSE(hint->pulsing()) << "a hint under the story page";

  // Each poll that finds the level not yet playing presses Return for one frame, so any number of
  // pages is worked through within the limit.
  ASSERT_TRUE(StepUntil([&] {
    if (gm->GameState() == GameManager::State::Playing) return true;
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
  // The panel was open for 15 s, so if that time counted the hint would come at once instead of
  // after a full wait.
  const double back = Time::unscaledTime;
  ASSERT_TRUE(StepUntil([&] { return hint->pulsing(); }, 30));
  EXPECT_GE(Time::unscaledTime - back, 9.9);
}


// The hint shows a pair of a kind the level still asks for over any other pair (three kinds
// of stone, green and blue asked for, red not); once green is met, blue.
TEST_F(IdleHint, ThePairHintedIsOfAKindTheLevelStillAsksFor) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    // Each seed gets a fresh world, and seeding comes before the level is played so that it
    // decides the field.
    World::Get().Reset();
    App::InitForTests(DataDir());
    Random::Seed(seed);
    Level l = HintLevel();
    l.fieldSize = {5, 5};
    l.enabledTiles = {S("gem-red"), S("gem-blue"), S("gem-green")};
    l.requirementList = {{S("gem-green"), 30}, {S("gem-blue"), 30}};
    HintPulse* hint = PlayUntilSettled(l);
    ASSERT_NE(hint, nullptr);
    // Whether the field holds a pair of a kind, by the spawner's own rule.
    auto pairOf = [](const char* kind) {
      std::vector<GameObject*> field, ofKind;
      FieldQuery::TaggedTiles(field);
      for (GameObject* g : field)
        if (auto* t = g->GetComponent<ClickHandler>(); t && t->type() == S(kind)) ofKind.push_back(g);
      return GameManager::Instance()->spawner()->NeighbourPair(ofKind).first != nullptr;
    };
    auto hinted = [&] {
      // The move ends a running hint, so a second call waits for a new choice instead of reading
      // the old pair.
      MovePointer();
      EXPECT_TRUE(StepUntil([&] { return hint->pulsing(); }, 30));
      // The cast gives both returns of the lambda the same type, which its deduced return type
      // requires.
      if (!hint->pulsing()) return static_cast<const Sprite*>(nullptr);
      EXPECT_EQ(hint->first()->GetComponent<ClickHandler>()->type(), hint->second()->GetComponent<ClickHandler>()->type());
      return hint->first()->GetComponent<ClickHandler>()->type();
    };
    // Without a red pair on the field, a hint that avoids red would prove nothing about the
    // preference.
    ASSERT_TRUE(pairOf("gem-red")) << "the field this case needs has a pair not asked for";
    if (pairOf("gem-green") || pairOf("gem-blue")) {
      EXPECT_NE(hinted(), S("gem-red"));
    }
    // Reports 30 green as collected, exactly the amount required, without taking a stone off the
    // field; a green pair may still lie there and has to be passed over for blue.
    EventDispatcher::EmitTilesCollected("gem-green", 30);
    if (pairOf("gem-blue")) {
      EXPECT_EQ(hinted(), S("gem-blue")) << "green is met: only blue is still asked for";
    }
  }
}

}  // namespace
}  // namespace velmora::test
