// The behaviours that act on the whole field: rain, low gravity and meteors.
#include <string>
#include <vector>

#include "BehaviourFixture.h"
#include "engine/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/behaviours/FreeFall.h"
#include "game/behaviours/MeteorShower.h"
#include "engine/audio/AudioSource.h"
#include "game/behaviours/RainCloud.h"
#include "game/behaviours/TileRain.h"
#include "game/playfield/Bomb.h"

namespace velmora::test {
namespace {

using WholeField = BehaviourTest;

// A frozen tile, a bomb and a rock stand beside the gems to mark the limits of the rain. They are
// placed and stepped once before the rain component exists, so whatever changes in the next step
// is the rain's doing.
TEST_F(WholeField, RainBlastsEverySelectableTileAndSetsOffBombs) {
  GameManager* gm = Bare(MakeLevel());
  std::vector<GameObject*> gems = Row(3, "gem-blue");
  GameObject* frozen = MakeTile({0, 1.5f, 0}, "gem-red");
  Click(frozen)->SetFrozen(true);
  GameObject* bomb = MakeTile({4.2f, 0.5f, 0}, "bomb");
  bomb->AddComponent<Bomb>();
  // With selection off, the bomb would be left alone like the frozen tile if selectability were
  // all that counted. The check of isExploding below shows that the rain reaches a bomb all the
  // same.
  Click(bomb)->SetSelectable(false);
  // Out of the bomb's reach: a rock is neither pushed by the rain nor set off.
  GameObject* rock = MakeTile({8.4f, 0.5f, 0}, "rock");
  Click(rock)->SetSelectable(false);
  Step(1);

  int removed = 0;
  // Subscribed before the rain is added, so no removal in the step that follows is missed.
  for (GameObject* t : gems) Click(t)->Removed.Subscribe(&removed, [&] { ++removed; });
  auto* rain = gm->gameObject()->AddComponent<TileRain>();
  Step(1);
  EXPECT_EQ(removed, 3);
  for (GameObject* t : gems) EXPECT_NE(t->tag, "Tile");
  EXPECT_TRUE(bomb->GetComponent<Bomb>()->isExploding);
  EXPECT_TRUE(Click(frozen)->isFrozen) << "a frozen tile is not selectable: the rain leaves it";
  EXPECT_EQ(rock->tag, "Tile");

  // Switched off, it lets a new tile be.
  rain->SetEnabled(false);
  GameObject* fresh = MakeTile({2.1f, 3, 0}, "gem-green");
  Step(2);
  EXPECT_EQ(fresh->tag, "Tile");
  // The tile that lasted two steps must now go, which shows that the switch and not the tile
  // itself made the difference.
  rain->SetEnabled(true);
  Step(2);
  EXPECT_NE(fresh->tag, "Tile");
}

TEST_F(WholeField, RainComesAfterTheSkyDarkensWashesTheFieldAndStops) {
  Level l = BehaviourLevel("RainCloud");
  auto* cloud = PlayBehaviour<RainCloud>(l);
  ASSERT_NE(cloud, nullptr);
  ASSERT_TRUE(cloud->rain);
  EXPECT_FALSE(cloud->Raining());
  ASSERT_TRUE(cloud->cloud) << "the cloud stands over the field";

  LogCapture log;
  // The clock starts once the cloud already exists, so the measured wait can come out a little
  // short. The bounds below allow 0.1 seconds either way.
  const double start = Time::time;
  AudioSource* rumble = cloud->cloud->GetComponent<AudioSource>();
  ASSERT_NE(rumble, nullptr);
  // The darkening has to be caught on its own first: the rumble and the absence of rain can be
  // checked together only between the message and the first drop.
  ASSERT_TRUE(StepUntil([&] { return log.Contains("RainCloud: the sky darkens"); }, 40));
  EXPECT_TRUE(rumble->isPlaying()) << "the rain's warning is heard as the sky darkens";
  EXPECT_FALSE(cloud->Raining());
  ASSERT_TRUE(StepUntil([&] { return cloud->Raining(); }, 40));
  const double rainAt = Time::time - start;
  EXPECT_GE(rainAt, cloud->showerWaitMin + cloud->warningSec - 0.1);
  EXPECT_LE(rainAt, cloud->showerWaitMax + cloud->warningSec + 0.1);
  EXPECT_TRUE(log.Contains("RainCloud: the sky darkens"));
  Step(1);
  // Tiles still listed must have lost their selectability; an empty field passes as well.
  for (GameObject* t : Tiles()) EXPECT_FALSE(Click(t)->isSelectable()) << "washed away";

  const double rainStart = Time::time;
  ASSERT_TRUE(StepUntil([&] { return !cloud->Raining(); }, 2));
  // The start was read one step after the rain was first seen, which the tolerance of 0.05 seconds
  // has to cover.
  EXPECT_NEAR(Time::time - rainStart, cloud->showerSec, 0.05);
  EXPECT_TRUE(StepUntil([&] { return FieldAtRest(l); }, 6)) << "the field fills again";
}

// However the level ends, its scene goes and the world's gravity comes back.
TEST_F(WholeField, LowGravityLastsTheLevelAndIsRestoredAfterAWinALossAndAQuit) {
  struct Case {
    const char* name;
    void (*end)(GameManager*);
  } cases[] = {
      {"win",
       [](GameManager* gm) {
         for (auto& r : gm->level->requirementList) EventDispatcher::EmitRequirementFulfilled(r.type);
         // At most four resumes, so a win that never leaves the level fails in the wait for
         // LevelSelect instead of looping here for ever.
         for (int i = 0; i < 4 && gm->GameState() != GameManager::State::Exiting; ++i)
           EventDispatcher::EmitGameResumed();
       }},
      {"loss",
       [](GameManager*) {
         EventDispatcher::EmitTimeOut();
         EventDispatcher::EmitTimeOut();
         EventDispatcher::EmitGameResumed();
       }},
      {"quit", [](GameManager*) { EventDispatcher::EmitGameExit(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World::Get().Reset();
    App::InitForTests(DataDir());
    // Read before the level plays, because the level itself changes the gravity.
    const Vec3 before = Physics::gravity();
    GameManager* gm = Play(BehaviourLevel("FreeFall"));
    Step(1);
    EXPECT_FLOAT_EQ(Physics::gravity().y, -0.75f);
    EXPECT_FLOAT_EQ(gm->selectionNeighbourDistanceLimit, 3);
    c.end(gm);
    // The gravity is compared only after the next scene is active; earlier it could still be the
    // level's own -0.75.
    ASSERT_TRUE(StepUntil([] { return SceneManager::ActiveScene() == "LevelSelect"; }, 2));
    EXPECT_FLOAT_EQ(Physics::gravity().x, before.x);
    EXPECT_FLOAT_EQ(Physics::gravity().y, before.y);
    EXPECT_FLOAT_EQ(Physics::gravity().z, before.z);
  }
}

TEST_F(WholeField, TilesSinkSlowlyUnderLowGravity) {
  // How far the first tile of the field falls in its first half second.
  auto drop = [this](const char* scriptClass) {
    World::Get().Reset();
    App::InitForTests(DataDir());
    Play(BehaviourLevel(scriptClass));
    Step(1);
    EXPECT_TRUE(StepUntil([] { return !Tiles().empty(); }, 1));
    // Held as a Ref because the tile may be gone after the half second. The drop then counts as 0,
    // which fails the check that it sinks at all.
    Ref<GameObject> t(Tiles().front());
    const float y0 = t->transform().Position().y;
    StepSeconds(0.5);
    return t ? y0 - t->transform().Position().y : 0.0f;
  };
  const float normal = drop("");
  const float low = drop("FreeFall");
  EXPECT_GT(low, 0.0f);
  // From rest, half a second gives about 1.23 units at 9.81 and 0.09 at 0.75, a ratio of 13.
  // Asking for a factor of 5 leaves room for tiles that were already moving or that land early.
  EXPECT_LT(low * 5, normal) << "0.75 units per second squared against 9.81";

  // Slowly, but all the way: every stone comes down into the field and rests there, none
  // falls asleep in the air above it.
  World::Get().Reset();
  App::InitForTests(DataDir());
  const Level l = BehaviourLevel("FreeFall");
  Play(l);
  // The limit is long because the fall is: 10 units take about 5.2 seconds at 0.75, against 1.4 at
  // 9.81.
  EXPECT_TRUE(StepUntil([&] { return FieldAtRest(l); }, 40)) << "stones hang above the field";
}

TEST_F(WholeField, MeteorsComeFromTheFolderAndAreThrownIntoTheField) {
  LogCapture log;
  Level l = BehaviourLevel("MeteorShower");
  auto* shower = PlayBehaviour<MeteorShower>(l);
  ASSERT_NE(shower, nullptr);
  EXPECT_EQ(shower->rocks, Assets::TemplatesUnder("Meteors"));
  ASSERT_GE(shower->rocks.size(), 2u) << "several rock shapes";
  for (const auto& r : shower->rocks) EXPECT_TRUE(log.Contains("Loaded meteor: " + r));
  // The time of the next meteor is on the same clock as Time::time. The 0.05 makes up for the
  // steps already run since it was set.
  EXPECT_GE(shower->next - Time::time, 2.5 - 0.05);
  EXPECT_LE(shower->next - Time::time, 10);

  ASSERT_TRUE(StepUntil([&] { return FieldAtRest(l); }, 4));
  std::vector<Ref<GameObject>> field;
  for (GameObject* t : Tiles()) field.emplace_back(t);
  const Vec3 camera = Camera::Main()->transform().Position();
  // Making the meteor due now brings it in the next step, without a wait of up to 10 seconds.
  shower->next = static_cast<float>(Time::time);
  Step(1);
  GameObject* meteor = nullptr;
  for (GameObject* g : GameObject::AllObjects())
    if (!g->Destroyed() && g->CompareTag("Demolish") && g->GetComponent<RigidBody>()) meteor = g;
  ASSERT_NE(meteor, nullptr);
  EXPECT_TRUE(log.ContainsPrefix("Added meteor " + meteor->name + " at "));
  const Vec3 s = camera + Vec3{0, 5, 0};
  EXPECT_NEAR(Vec3::Distance(meteor->transform().Position(), s), 0, 0.8f) << "launched above the camera";

  // It crosses the field's plane inside the field, and knocks out what it hits.
  Ref<GameObject> rock(meteor);
  // The meteor comes from negative z, so -0.5 catches it just before the field's plane. A rock
  // destroyed on the way also ends the wait, hence the check that follows.
  ASSERT_TRUE(StepUntil([&] { return !rock || rock->transform().Position().z > -0.5f; }, 3));
  ASSERT_TRUE(rock);
  const Vec3 p = rock->transform().Position();
  EXPECT_GT(p.x, -1);
  // Columns stand 1.05 apart, so the eighth is at 7.35, and one unit of margin makes the limit
  // 8.35.
  EXPECT_LT(p.x, 1.05f * 7 + 1);
  EXPECT_GT(p.y, -1);
  EXPECT_LT(p.y, 9);
  Step(10);
  int knocked = 0;
  for (auto& t : field)
    if (t && t->tag != "Tile") ++knocked;
  EXPECT_GE(knocked, 1);
}

}  // namespace
}  // namespace velmora::test
