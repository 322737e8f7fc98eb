#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Time.h"
#include "game/playfield/Fireworks.h"
#include "game/playfield/TileSpawner.h"
#include "PlayfieldFixture.h"

namespace velmora::test {
namespace {

class TileSpawnerTest : public PlayfieldTest {
 protected:
  TileSpawner* StartSpawner(std::shared_ptr<Level> level) {
    MakeFloor();
    GameObject* host = GameObject::Create("GameManager");
    auto* s = host->AddComponent<TileSpawner>();
    s->level = std::move(level);
    return s;
  }
  static std::vector<std::string> SpawnLines(const LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& t : log.Texts())
      if (t.starts_with("Spawn pos: ")) out.push_back(t);
    return out;
  }
  static int Column(GameObject* g) { return static_cast<int>(g->transform().Position().x); }
  // Runs until the field has been filled and come to rest.
  void FillAndSettle(double seconds = 6) { StepSeconds(seconds); }
};

TEST_F(TileSpawnerTest, FirstFillSpawnsColumnByColumnAndReportsRestOnce) {
  TileSpawner* s = StartSpawner(MakeLevel(7, 9, {"gem-red", "gem-blue", "gem-green", "gem-yellow"}));
  int stopped = 0;
  bool restWhenReported = false;
  EventDispatcher::MovementStopped.Subscribe(&stopped, [&] {
    ++stopped;
    restWhenReported = true;
    for (GameObject* t : Tiles()) {
      if (t->transform().Position().y >= 13) restWhenReported = false;
      if (Body(t)->velocity().SqrLength() > 0.01f) restWhenReported = false;
    }
  });
  StepSeconds(0.28);
  EXPECT_TRUE(Tiles().empty());
  EXPECT_FLOAT_EQ(s->spawnTopY, 13);
  EXPECT_EQ(s->totalTileCount, 63);
  StepSeconds(0.04);
  std::vector<GameObject*> tiles = Tiles();
  ASSERT_EQ(tiles.size(), 63u);
  // Creation order is spawn order: up column 0, then up column 1, …
  for (size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(Column(tiles[i]), static_cast<int>(i / 9)) << i;
    if (i % 9) {
      EXPECT_GT(tiles[i]->transform().Position().y, tiles[i - 1]->transform().Position().y) << i;
    }
    EXPECT_NEAR(tiles[i]->transform().Position().x, 1.05f * static_cast<float>(i / 9) + 0.01f, 1e-4f);
  }
  EXPECT_EQ(s->spawnCount, 63);
  EXPECT_TRUE(s->moving);

  StepSeconds(10);
  EXPECT_EQ(stopped, 1);
  EXPECT_TRUE(restWhenReported);
  EXPECT_FALSE(s->moving);
  EXPECT_EQ(Tiles().size(), 63u);
  // Stacked 1.0 apart from the floor up.
  std::vector<float> ys;
  for (GameObject* t : Tiles())
    if (Column(t) == 3) ys.push_back(t->transform().Position().y);
  std::sort(ys.begin(), ys.end());
  ASSERT_EQ(ys.size(), 9u);
  for (size_t r = 0; r < ys.size(); ++r) EXPECT_NEAR(ys[r], 0.5f + static_cast<float>(r), 0.05f);
}

TEST_F(TileSpawnerTest, RefillDropsNewTilesIntoTheColumnThatLacksThem) {
  TileSpawner* s = StartSpawner(MakeLevel(7, 9, {"gem-red", "gem-blue", "gem-green", "gem-yellow"}));
  FillAndSettle();
  ASSERT_EQ(Tiles().size(), 63u);
  int removed = 0;
  for (GameObject* t : Tiles())
    if (Column(t) == 2 && removed < 5) {
      Click(t)->Pull();
      ++removed;
    }
  LogCapture log;
  StepSeconds(0.31);
  std::vector<std::string> lines = SpawnLines(log);
  ASSERT_EQ(lines.size(), 5u);
  const float expectedY[] = {13, 14.2f, 15.4f, 16.6f, 17.8f};
  std::vector<GameObject*> tiles = Tiles();
  ASSERT_EQ(tiles.size(), 63u);
  for (int i = 0; i < 5; ++i) {
    const std::string& line = lines[static_cast<size_t>(i)];
    EXPECT_NE(line.find(" index: 2:" + std::to_string(i)), std::string::npos) << line;
    // "Spawn pos: (x, y, z) index: …": raised in 0.1 steps only where a shape is in the way.
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "Spawn pos: (%f, %f, %f)", &x, &y, &z), 3) << line;
    EXPECT_NEAR(x, 2.11f, 1e-3f);
    EXPECT_GE(y, expectedY[i] - 1e-3f) << line;
    EXPECT_NEAR(std::remainder(y - expectedY[i], 0.1f), 0.0f, 1e-3f) << line;
    EXPECT_EQ(Column(tiles[tiles.size() - 5 + static_cast<size_t>(i)]), 2);
  }
  EXPECT_EQ(s->spawnCount, 68);
}

TEST_F(TileSpawnerTest, FixedTileCountsTheCellsBelowItAsFilled) {
  TileSpawner* s = StartSpawner(MakeLevel(1, 9, {"gem-red"}));
  Step();  // start: spawnTopY, total count
  GameObject* fixed = MakeTile({0.01f, 3.5f, 0}, "gem-blue");
  MakeTile({0.01f, 4.5f, 0}, "gem-red");
  MakeTile({0.01f, 5.5f, 0}, "gem-red");
  Click(fixed)->isFixed = true;
  LogCapture log;
  s->Fill();
  EXPECT_EQ(SpawnLines(log).size(), 3u);
  EXPECT_EQ(Tiles().size(), 6u);
}

TEST_F(TileSpawnerTest, FixedTileIndicesMarkTilesBySpawnNumber) {
  auto level = MakeLevel(2, 3, {"gem-red"});
  level->fixedTileIndices = {2};
  level->frozenTileIndices = {2, 5};
  level->chainedTileIndices = {5, 5, 6};
  StartSpawner(level);
  StepSeconds(0.32);
  std::vector<GameObject*> t = Tiles();
  ASSERT_EQ(t.size(), 6u);
  struct Want {
    bool fixed, frozen;
    int chains;
  };
  const Want want[] = {{false, false, 0}, {true, true, 0}, {false, false, 0},
                       {false, false, 0}, {false, true, 2}, {false, false, 1}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Click(t[i])->isFixed, want[i].fixed) << i;
    EXPECT_EQ(Click(t[i])->isFrozen, want[i].frozen) << i;
    EXPECT_EQ(Click(t[i])->chains, want[i].chains) << i;
  }
}

TEST_F(TileSpawnerTest, LaunchedRocketInsideTheFieldHoldsBackRefills) {
  auto level = MakeLevel(7, 9, {"gem-red", "gem-blue", "gem-green", "gem-yellow"});
  TileSpawner* s = StartSpawner(level);
  FillAndSettle();
  ASSERT_EQ(Tiles().size(), 63u);
  // Row 6: below the rockets' fixed ceiling at y = 7.
  GameObject* rocketTile = nullptr;
  for (GameObject* t : Tiles())
    if (Column(t) == 3 && std::fabs(t->transform().Position().y - 6.5f) < 0.1f) rocketTile = t;
  ASSERT_NE(rocketTile, nullptr);
  auto* rocket = rocketTile->AddComponent<Fireworks>();
  Step();
  // Down its own column: inside the field for the next cycle, out below it well within 3 s.
  rocketTile->transform().SetLocalEulerAngles({0, 0, 180});
  rocket->Launch();
  ASSERT_EQ(s->spawnBlockers.size(), 1u);
  LogCapture log;
  StepSeconds(0.31);
  EXPECT_TRUE(log.Contains("spawnblocker not null, returning"));
  EXPECT_TRUE(SpawnLines(log).empty());
  // It flies out within its 3 s fuse and the field is refilled in the next cycle.
  Ref<GameObject> ref(rocketTile);
  StepSeconds(4.5);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(s->spawnBlockers.empty());
  EXPECT_FALSE(SpawnLines(log).empty());
}

TEST_F(TileSpawnerTest, SpawnBlockersAreDroppedWhenGoneOrOutside) {
  TileSpawner* s = StartSpawner(MakeLevel(2, 2, {"gem-red"}));
  Step();
  GameObject* inside = GameObject::Create("inside");
  inside->transform().SetPosition({1, 1, 0});
  GameObject* outside = GameObject::Create("outside");
  outside->transform().SetPosition({1, 2.5f, 0});
  GameObject* gone = GameObject::Create("gone");
  s->BlockSpawn(gone);
  s->BlockSpawn(outside);
  s->BlockSpawn(inside);
  Destroy(gone);
  LogCapture log;
  s->Fill();
  EXPECT_TRUE(log.Contains("spawnblocker NULL, removing"));
  EXPECT_TRUE(log.Contains("spawnblocker not null, returning"));
  EXPECT_EQ(s->spawnBlockers.size(), 1u);
  EXPECT_TRUE(SpawnLines(log).empty());
  // The edges count as inside.
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{2.1f, 2, 0}}) EXPECT_FALSE(s->OutOfPlayfield(p));
  for (Vec3 p : {Vec3{-0.01f, 1, 0}, Vec3{1, -0.01f, 0}, Vec3{2.11f, 1, 0}, Vec3{1, 2.01f, 0}})
    EXPECT_TRUE(s->OutOfPlayfield(p));
  EXPECT_FLOAT_EQ(TileSpawner::ManhattanDistance({0, 0, 5}, {1.05f, -1, -5}), 2.05f);
}

TEST_F(TileSpawnerTest, NoMatchAfterARefillPushesTheOldTilesAndKeepsTheNew) {
  auto level = MakeLevel(2, 1, {"gem-red"});
  level->positionedTiles = {{S("gem-blue"), 1}};
  TileSpawner* s = StartSpawner(level);
  Step();
  GameObject* old = MakeTile({0.01f, 0.5f, 0}, "gem-green");
  Step();
  LogCapture log;
  s->Fill();
  EXPECT_TRUE(log.Contains("No matches!"));
  EXPECT_EQ(old->tag, "Untagged");
  std::vector<GameObject*> left = Tiles();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(Column(left[0]), 1);
  EXPECT_EQ(s->spawnCount, 0);
}

TEST_F(TileSpawnerTest, RemoveMatchesPushesRestingPairs) {
  auto level = MakeLevel(3, 1, {"gem-red"});
  level->positionedTiles = {{S("gem-red"), 1}, {S("gem-red"), 2}, {S("gem-blue"), 3}};
  level->removeMatches = true;
  TileSpawner* s = StartSpawner(level);
  StepSeconds(0.32);
  ASSERT_EQ(Tiles().size(), 3u);
  std::vector<Ref<GameObject>> first;
  for (GameObject* t : Tiles()) first.emplace_back(t);
  StepSeconds(3);
  // The two reds were pushed once at rest; the blue stays.
  ASSERT_TRUE(first[2]);
  EXPECT_EQ(first[2]->tag, "Tile");
  for (int i : {0, 1}) {
    if (first[static_cast<size_t>(i)]) {
      EXPECT_EQ(first[static_cast<size_t>(i)]->tag, "Untagged");
    }
  }
  EXPECT_GT(s->spawnCount, 3);
}

// Every pair of one type closer than 1.1 (Manhattan) is pushed once, each tile once per pair, in
// creation order of the first tile, then of the second: pushes draw from the random source and
// take chains off one at a time, so the order and the count both show in play.
TEST_F(TileSpawnerTest, PairCheckPushesEveryCloseSameTypePairOnceInCreationOrder) {
  TileSpawner* s = StartSpawner(MakeLevel(12, 3, {"gem-red", "gem-blue"}));
  struct Placed {
    const char* type;
    Vec3 at;
  };
  const Placed placed[] = {
      {"gem-red", {1.06f, 1.5f, 0}},   // 0: under 4, over 2, beside 10
      {"gem-red", {0.01f, 0.5f, 0}},   // 1: beside 2
      {"gem-red", {1.06f, 0.5f, 0}},   // 2
      {"gem-blue", {2.11f, 0.5f, 0}},  // 3: next to a red only
      {"gem-red", {1.06f, 2.55f, 0}},  // 4: 1.05 above 0
      {"gem-red", {5.0f, 0.5f, 0}},    // 5: 1.09 from 6, across a cell border
      {"gem-red", {6.09f, 0.5f, 0}},   // 6
      {"gem-red", {8.0f, 0.5f, 0}},    // 7: 1.11 from 8, too far
      {"gem-red", {9.11f, 0.5f, 0}},   // 8
      {"gem-red", {-40, 0.5f, 0}},     // 9: alone, far off the field
      {"gem-red", {0.56f, 0.99f, 0}},  // 10: within reach of 0, 1 and 2
  };
  for (size_t k = 0; k < std::size(placed); ++k)
    MakeTile(placed[k].at, placed[k].type)->GetComponent<ClickHandler>()->SetChains(100 + 10 * static_cast<int>(k));
  LogCapture log;
  s->CheckMatches();
  std::vector<std::string> pushes;
  for (const auto& t : log.Texts())
    if (t.starts_with("PUSH, chains: ")) pushes.push_back(t.substr(14));
  // Chains each tile had when pushed: tile k starts at 100 + 10 k.
  const std::vector<std::string> expected{"100", "120", "99",  "140", "98",  "200", "110",
                                          "119", "109", "199", "118", "198", "150", "160"};
  EXPECT_EQ(pushes, expected);
}

TEST_F(TileSpawnerTest, MissingLevelIsReported) {
  MakeFloor();
  GameObject* host = GameObject::Create("GameManager");
  host->AddComponent<TileSpawner>();
  LogCapture log;
  StepSeconds(1);
  EXPECT_TRUE(log.Contains("LEVEL is NULL!"));
  EXPECT_TRUE(Tiles().empty());
}

}  // namespace
}  // namespace velmora::test
