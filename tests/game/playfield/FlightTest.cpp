/*
 * Drives the playfield's moving objects frame by frame and checks where they are after a given
 * time: flights to a display, falling diamonds, line blasts, tile turns and removal out of bounds.
 * SetUp builds a tagged camera and a canvas with a "Diamonds" display, which flights look up by
 * name and whose screen rectangle gives the expected world positions. The tests then step time and
 * compare positions, event counts and log lines. Objects that may be destroyed are held through
 * Ref, which turns false once its object is gone.
 */
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "game/playfield/DestroyOutOfBounds.h"
#include "game/playfield/FallingDiamond.h"
#include "game/playfield/FlyToUI.h"
#include "game/playfield/LineBlast.h"
#include "game/playfield/TileRotate.h"
#include "PlayfieldFixture.h"

namespace velmora::test {
namespace {

// Adds the camera and the display to the playfield fixture. Both must exist before a flight
// resolves a named target, because the target is the display's screen centre projected into the
// world.
class FlightTest : public PlayfieldTest {
 protected:
  void SetUp() override {
    PlayfieldTest::SetUp();
    // DiamondCatch is static and outlives a test, while subscribers capture a test's local
    // counters by reference. A subscriber left over from one test would write to a dead local in
    // the next, so the event is cleared before and after each test.
    FallingDiamond::DiamondCatch.Clear();
    GameObject* camObj = GameObject::Create("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform().SetPosition({3, 5, -12});
    cam = camObj->AddComponent<Camera>();
    GameObject* canvas = GameObject::Create("CanvasOverlay");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<UIRect>();
    display = GameObject::Create("Diamonds", canvas);
    displayRect = display->AddComponent<UIRect>();
    displayRect->anchorMin = displayRect->anchorMax = {1, 1};
    displayRect->anchoredPosition = {-100, -60};
    displayRect->sizeDelta = {80, 40};
  }
  void TearDown() override {
    FallingDiamond::DiamondCatch.Clear();
    PlayfieldTest::TearDown();
  }
  Camera* cam = nullptr;
  GameObject* display = nullptr;
  UIRect* displayRect = nullptr;
};

TEST_F(FlightTest, FlightRunsOnUnscaledTimeAlongTheCurve) {
  GameObject* coin = GameObject::Create("Coin");
  coin->transform().SetPosition({0, 0, 0});
  auto* fly = coin->AddComponent<FlyToUI>();
  fly->SetTargetPosition({4, 2, 0});
  int arrived = 0;
  fly->ReachedTarget.Subscribe(&arrived, [&] { ++arrived; });
  // Taken before arrival, because the coin destroys itself there and the raw pointer must not be
  // used afterwards.
  Ref<GameObject> ref(coin);
  // With scaled time stopped, any movement has to come from unscaled time. The flight lasts one
  // second, so half a second puts the coin at (2, 1), halfway to (4, 2).
  Time::timeScale = 0;
  Step();  // its start begins the flight
  StepSeconds(0.5);
  EXPECT_NEAR(coin->transform().Position().x, 2, 0.02f);
  EXPECT_NEAR(coin->transform().Position().y, 1, 0.01f);
  EXPECT_EQ(arrived, 0);
  StepSeconds(0.5);
  EXPECT_EQ(arrived, 1);
  EXPECT_FALSE(ref);
  // The time scale is a global, so it is put back to keep the stop from reaching later code.
  Time::timeScale = 1;
}

TEST_F(FlightTest, FlightWithoutDestroyOnArriveReportsEveryFrameAtTheTarget) {
  GameObject* tile = GameObject::Create("Tile");
  auto* fly = tile->AddComponent<FlyToUI>();
  fly->destroyOnArrive = false;
  fly->SetTargetPosition({1, 1, 1});
  int arrived = 0;
  fly->ReachedTarget.Subscribe(&arrived, [&] { ++arrived; });
  Step();  // its start begins the flight
  StepSeconds(1.0);
  Step(3);
  // One report on the frame of arrival plus one for each of the three further frames makes 4.
  EXPECT_EQ(arrived, 4);
  Vec3 p = tile->transform().Position();
  EXPECT_NEAR(Vec3::Distance(p, {1, 1, 1}), 0, 1e-4f);
}

TEST_F(FlightTest, NamedTargetIsTakenFromTheDisplayAtEachStart) {
  GameObject* coin = GameObject::Create("Coin");
  auto* fly = coin->AddComponent<FlyToUI>();
  fly->targetObjectName = "Diamonds";
  // Freezing holds the flight back, so SetPosition can be called by hand and its target examined
  // without the coin leaving.
  fly->freeze = true;
  Step();
  LogCapture log;
  fly->SetPosition();
  Rect screen = displayRect->ScreenRect();
  // The same projection the flight has to make: the centre of the display's screen rectangle,
  // taken at depth 20.
  Vec3 expected = cam->ScreenToWorldPoint({screen.x + screen.width / 2, screen.y + screen.height / 2, 20});
  EXPECT_NEAR(Vec3::Distance(fly->target, expected), 0, 1e-3f);
  EXPECT_TRUE(log.ContainsPrefix("Setting FlyTo target position: "));
  // The display moves: the next start follows it.
  displayRect->anchoredPosition = {-300, -200};
  // Unfreezing resolves the name again. A target kept from the earlier SetPosition would still
  // equal the old expected point and fail the distance check.
  fly->Unfreeze();
  EXPECT_FALSE(fly->freeze);
  EXPECT_GT(Vec3::Distance(fly->target, expected), 0.5f);
}

TEST_F(FlightTest, FlightWhoseTargetIsMissingWarnsAndEndsWhereItIs) {
  GameObject* coin = GameObject::Create("Coin");
  coin->transform().SetPosition({2, 3, 0});
  auto* fly = coin->AddComponent<FlyToUI>();
  fly->targetObjectName = "NoSuchDisplay";
  fly->destroyOnArrive = false;
  int arrived = 0;
  fly->ReachedTarget.Subscribe(&arrived, [&] { ++arrived; });
  LogCapture log;
  // The flight still has to report arrival, or whatever waits on ReachedTarget would hang. The
  // limit of 5 seconds turns such a hang into a failure.
  ASSERT_TRUE(StepUntil([&] { return arrived > 0; }, 5));
  bool warned = false;
  for (auto& line : log.Lines()) warned |= line.level == LogLevel::Warning && line.text.find("NoSuchDisplay") != std::string::npos;
  EXPECT_TRUE(warned);
  EXPECT_NEAR(Vec3::Distance(coin->transform().Position(), {2, 3, 0}), 0, 1e-4f);
}

TEST_F(FlightTest, DiamondIsCaughtOnceAndDocksBesideTheDisplay) {
  GameObject* d = Assets::Instantiate("FallingDiamond");
  auto* diamond = d->GetComponent<FallingDiamond>();
  // The spawn x is drawn from this range, so the test checks the bounds and not an exact place.
  diamond->minxcoord = 0;
  diamond->maxxcoord = 7;
  LogCapture log;
  Step();
  EXPECT_TRUE(log.ContainsPrefix("diamond spawn at "));
  EXPECT_GE(d->transform().Position().x, 0);
  EXPECT_LE(d->transform().Position().x, 7);
  EXPECT_FALSE(diamond->spotlight->ActiveSelf());
  StepSeconds(0.5);
  EXPECT_NEAR(d->transform().Position().y, 18, 1e-3f);  // hangs still before its release

  diamond->Release();
  EXPECT_TRUE(diamond->spotlight->ActiveSelf());
  StepSeconds(0.3);
  EXPECT_LT(d->transform().Position().y, 18);

  int diamonds = 0, catches = 0;
  EventDispatcher::ReceivedDiamonds.Subscribe(&diamonds, [&](int n) { diamonds += n; });
  FallingDiamond::DiamondCatch.Subscribe(&catches, [&] { ++catches; });
  // Entering and pressing are two separate ways to touch the diamond, and both happen here. The
  // counters must still read 1, so the second touch may not pay out again.
  diamond->OnPointerEnter();
  diamond->OnPointerDown();
  EXPECT_EQ(diamonds, 1);
  EXPECT_EQ(catches, 1);
  EXPECT_TRUE(log.Contains("DIAMOND CATCH!"));
  // The spotlight is destroyed during docking, so it is watched through a Ref taken while it still
  // exists.
  Ref<GameObject> light = diamond->spotlight;
  StepSeconds(1.1);
  EXPECT_TRUE(log.ContainsPrefix("Docking diamond to: "));
  EXPECT_FALSE(light);
  // A kinematic body no longer falls, and the frozen flight does not set off again, so the diamond
  // stays docked through the extra second below.
  EXPECT_TRUE(Body(d)->isKinematic);
  EXPECT_TRUE(d->GetComponent<FlyToUI>()->freeze);
  // On the plane z = 0, one and a half widths right of and one height below the display.
  Rect screen = displayRect->ScreenRect();
  Vec3 onScreen = cam->WorldToScreenPoint(d->transform().Position());
  Vec3 pivot = displayRect->position();
  EXPECT_NEAR(onScreen.x, pivot.x + 1.5f * screen.width, 0.5f);
  EXPECT_NEAR(onScreen.y, pivot.y - screen.height, 0.5f);
  EXPECT_NEAR(d->transform().Position().z, 0, 1e-3f);
  Vec3 docked = d->transform().Position();
  StepSeconds(1);
  EXPECT_NEAR(Vec3::Distance(d->transform().Position(), docked), 0, 1e-4f);
  EXPECT_EQ(diamonds, 1);
}

TEST_F(FlightTest, UncaughtDiamondIsRemovedBelowTheField) {
  GameObject* d = Assets::Instantiate("FallingDiamond");
  Ref<GameObject> ref(d);
  Step();
  d->GetComponent<FallingDiamond>()->Release();
  // The removal is bracketed: the diamond still exists after 2.5 seconds and is gone by 3.5.
  StepSeconds(2.5);  // 18 units of free fall take about 2 s
  EXPECT_TRUE(ref);
  StepSeconds(1);
  EXPECT_FALSE(ref);
}

TEST_F(FlightTest, DiamondKeepsSpinningWhilePaused) {
  GameObject* d = Assets::Instantiate("FallingDiamond");
  Step();
  Quat before = d->transform().Rotation();
  Time::timeScale = 0;
  StepSeconds(0.5);
  // 50 degrees in half a second is a spin of 100 degrees per second, measured on unscaled time
  // since the time scale is 0.
  EXPECT_NEAR(Quat::Angle(before, d->transform().Rotation()), 50, 1);
  Time::timeScale = 1;
}

TEST_F(FlightTest, LineBlastMovesAlongItsOwnAxesAndEndsAtTheTarget) {
  // Unrotated: straight to the target in 1 / speed seconds.
  GameObject* straight = GameObject::Create("Blast");
  auto* blast = straight->AddComponent<LineBlast>();
  blast->targetPosition = {4, 0, 0};
  Ref<GameObject> ref(straight);
  LogCapture log;
  // Half of the 4 units are covered in 0.25 seconds, so the whole way takes 0.5. The next 0.3
  // seconds bring the total to 0.55, just past the arrival.
  StepSeconds(0.25);
  EXPECT_NEAR(straight->transform().Position().x, 2, 0.1f);
  StepSeconds(0.3);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(log.ContainsPrefix("LineBlast destroyed, "));

  // Turned a quarter about z: its own x is world y, so it passes the target by and stays.
  GameObject* turned = GameObject::Create("Blast");
  turned->transform().SetEulerAngles({0, 0, 90});
  turned->AddComponent<LineBlast>()->targetPosition = {4, 0, 0};
  Ref<GameObject> turnedRef(turned);
  StepSeconds(0.5);
  ASSERT_TRUE(turnedRef);
  EXPECT_NEAR(turned->transform().Position().x, 0, 0.01f);
  EXPECT_NEAR(turned->transform().Position().y, 4, 0.1f);
}

TEST_F(FlightTest, RotateTileEndsOnAnExactHalfTurn) {
  GameObject* tile = GameObject::Create("Tile");
  // Starting 3 degrees off shows that the turn snaps: adding 180 would end at 183, but the tile
  // must end at exactly 180. The second turn then has to come out at 0.
  tile->transform().SetEulerAngles({0, 3, 0});
  auto* host = GameObject::Create("Host")->AddComponent<TileRotate>();
  host->delay = 100;
  host->StartRoutine(TileRotate::RotateTile(tile, 0.5f));
  StepSeconds(0.25);
  float mid = tile->transform().EulerAngles().y;
  EXPECT_GT(mid, 60);
  EXPECT_LT(mid, 120);
  StepSeconds(0.4);
  EXPECT_NEAR(Quat::Angle(tile->transform().Rotation(), Quat::Euler(0, 180, 0)), 0, 0.01f);
  host->StartRoutine(TileRotate::RotateTile(tile, 0.5f));
  StepSeconds(0.6);
  EXPECT_NEAR(Quat::Angle(tile->transform().Rotation(), Quat::Identity()), 0, 0.01f);
}

TEST_F(FlightTest, TileRotatePrefersTilesAlreadyTurned) {
  std::vector<GameObject*> tiles;
  for (int i = 0; i < 8; ++i) {
    GameObject* t = GameObject::Create("Tile");
    t->tag = "Tile";
    tiles.push_back(t);
  }
  tiles[5]->transform().SetEulerAngles({0, 180, 0});
  auto* rotate = GameObject::Create("GameManager")->AddComponent<TileRotate>();
  // The long delay keeps a second turn out of the test, which would otherwise turn the tile away
  // again.
  rotate->delay = 1000;
  rotate->retryFacing = 50;
  Step();  // the first turn, at start
  StepSeconds(0.6);
  // With many picks the turned tile is found and turned back.
  EXPECT_NEAR(Quat::Angle(tiles[5]->transform().Rotation(), Quat::Identity()), 0, 0.01f);
}

TEST_F(FlightTest, OutOfBoundsObjectIsDestroyedOneSecondLater) {
  GameObject* g = GameObject::Create("Falling");
  g->AddComponent<DestroyOutOfBounds>();
  g->transform().SetPosition({0, -5.5f, 0});
  Ref<GameObject> ref(g);
  // 0.9 seconds is just short of the one-second wait, and 0.9 + 0.2 = 1.1 is just past it.
  StepSeconds(0.9);
  EXPECT_TRUE(ref);
  StepSeconds(0.2);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace velmora::test
