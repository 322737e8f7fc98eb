/*
 * Checks the spawner's decisions without running its spawn cycle: how many tiles a field holds,
 * which type is drawn next, and whether the field still has a match. Tests build a Level, attach
 * it to a spawner and call the draw or HasMatches directly, placing tiles by hand where a match
 * matters. HasMatches does more than answer: with no match it can log, reset the spawn count or
 * push the tiles off the field, so the tests check those effects as well as the result.
 */
#include "engine/Log.h"
#include "game/playfield/Bomb.h"
#include "game/playfield/Fireworks.h"
#include "game/playfield/TileSpawner.h"
#include "PlayfieldFixture.h"

namespace velmora::test {
namespace {

// Tests keep their own pointer to the Level they pass in. The spawner shares that object, so later
// edits to the level take effect on the next draw.
class SpawnerTest : public PlayfieldTest {
 protected:
  // A spawner that is not started: the draw and the match check are called directly.
  TileSpawner* MakeSpawner(std::shared_ptr<Level> level) {
    GameObject* host = GameObject::Create("GameManager");
    auto* s = host->AddComponent<TileSpawner>();
    s->level = std::move(level);
    return s;
  }
  // Draws onto a throwaway tile and returns the sprite it was given. The sprite belongs to the
  // assets and not to the tile, so the pointer stays good after the Destroy. Each call advances
  // the spawn count by one.
  const Sprite* Draw(Spawner* s) {
    GameObject* tile = Assets::Instantiate("Tile");
    s->AddRandomSprite(tile);
    const Sprite* shown = tile->transform().Find("Image")->gameObject()->GetComponent<SpriteRenderer>()->sprite;
    Destroy(tile);
    return shown;
  }
};

TEST_F(SpawnerTest, FullFieldSize) {
  struct Case {
    int w, h;
    std::vector<int> columns, rows;
    int expected;
  };
  // Columns and rows describe the same field. For 7x9 with a first column of 7, the columns give 7
  // + 6 * 9 = 61 and the rows 7 * 7 + 2 * 6 = 61. For the 3x3 case both ways give 8.
  for (const Case& c : {Case{7, 9, {}, {}, 63}, Case{7, 9, {7}, {7, 7, 7, 7, 7, 7, 7, 6, 6}, 61},
                        Case{9, 11, {}, {}, 99}, Case{3, 3, {3, 2}, {3, 3, 2}, 8}}) {
    auto level = MakeLevel(c.w, c.h);
    level->columnHeights = c.columns;
    level->rowWidths = c.rows;
    Spawner* s = MakeSpawner(level);
    EXPECT_EQ(s->ComputeTotalTileCount(), c.expected) << c.w << "x" << c.h;
    EXPECT_EQ(s->TileCountinColumn(0), c.columns.empty() ? c.h : c.columns[0]);
    // The last column is not listed in any case, and an unlisted column has the full height.
    EXPECT_EQ(s->TileCountinColumn(c.w - 1), c.h);
  }
}

TEST_F(SpawnerTest, PositionedTilesWinAndTheLaterEntryCounts) {
  auto level = MakeLevel(3, 3, {"gem-red"});
  // Positions count from 1. The first draw has no entry and falls to the enabled red, the second
  // has two entries and takes the later green, and the third takes the rock.
  level->positionedTiles = {{S("gem-blue"), 2}, {S("gem-green"), 2}, {S("rock"), 3}};
  Spawner* s = MakeSpawner(level);
  EXPECT_EQ(Draw(s), S("gem-red"));
  EXPECT_EQ(Draw(s), S("gem-green"));
  EXPECT_EQ(Draw(s), S("rock"));
  EXPECT_EQ(s->spawnCount, 3);
  // Positions follow the spawn count, so after the reset one draw is used up before position 2
  // comes round again.
  s->ResetSpawnCount();
  Draw(s);
  EXPECT_EQ(Draw(s), S("gem-green"));
}

TEST_F(SpawnerTest, ExtraTilesAreTriedInOrderBeforeTheEnabledTiles) {
  auto level = MakeLevel(3, 3, {"gem-red", "gem-blue"});
  // The bomb's chance of 100 always succeeds and it stands first, so the rock behind it is never
  // reached.
  level->extraTiles = {{S("bomb"), 100}, {S("rock"), 50}};
  Spawner* s = MakeSpawner(level);
  for (int i = 0; i < 30; ++i) ASSERT_EQ(Draw(s), S("bomb"));

  level->extraTiles = {{S("rock"), 0}};
  int red = 0, blue = 0;
  for (int i = 0; i < 200; ++i) {
    const Sprite* t = Draw(s);
    red += t == S("gem-red");
    blue += t == S("gem-blue");
  }
  EXPECT_EQ(red + blue, 200);
  // An even split would give about 100 of each. The bound of 60 is far enough below that to allow
  // for chance while still catching a lopsided draw.
  EXPECT_GT(red, 60);
  EXPECT_GT(blue, 60);
}

TEST_F(SpawnerTest, LuckWithoutRequirementsFallsThroughToTheDraw) {
  auto level = MakeLevel(3, 3, {"gem-red"});
  level->extraTiles = {{S("gem-blue"), 100}};
  Spawner* s = MakeSpawner(level);
  // Luck of 100 enters the lucky branch every time, but with nothing required there is no type to
  // select. The draw must carry on to the extra tiles, hence the first log line without the
  // second.
  s->luck = 100;
  LogCapture log;
  EXPECT_EQ(Draw(s), S("gem-blue"));
  EXPECT_TRUE(log.Contains("Lucky draw!"));
  EXPECT_FALSE(log.ContainsPrefix("Lucky draw selected: "));
  s->luck = 0;
  log.Clear();
  for (int i = 0; i < 20; ++i) Draw(s);
  EXPECT_FALSE(log.Contains("Lucky draw!"));
}

TEST_F(SpawnerTest, SpecialTypesGetTheirBehaviour) {
  struct Case {
    const char* type;
    bool selectable, fixed, bomb, rocket;
  };
  // The rocket type carries a Bomb as well as Fireworks, but with its sparks off. The out-of-order
  // tile is the one type here that is fixed in place.
  for (Case c : {Case{"outoforder", false, true, false, false}, Case{"bomb", false, false, true, false},
                 Case{"fireworks-up", false, false, true, true}, Case{"rock", false, false, false, false},
                 Case{"freeze", true, false, false, false}, Case{"fairydust_1", true, false, false, false},
                 Case{"gem-red", true, false, false, false}}) {
    auto level = MakeLevel(3, 3, {c.type});
    Spawner* s = MakeSpawner(level);
    GameObject* tile = Assets::Instantiate("Tile");
    s->AddRandomSprite(tile);
    ClickHandler* h = Click(tile);
    // Read before any frame has run, so these settings must come from AddRandomSprite itself and
    // not from the tile's start.
    EXPECT_EQ(h->isSelectable(), c.selectable) << c.type;
    EXPECT_EQ(h->isFixed, c.fixed) << c.type;
    Bomb* bomb = tile->GetComponent<Bomb>();
    EXPECT_EQ(bomb != nullptr, c.bomb) << c.type;
    EXPECT_EQ(tile->GetComponent<Fireworks>() != nullptr, c.rocket) << c.type;
    if (bomb) {
      EXPECT_EQ(bomb->showSparks, !c.rocket) << c.type;
    }
    Step();
    // The tile reads its type from its image in its own start.
    EXPECT_EQ(h->type(), S(c.type));
    Destroy(tile);
  }
}

TEST_F(SpawnerTest, NeighboursMatchNeedsAShapeWithinTheMatchDistance) {
  struct Case {
    float dx, dy;
    const char* other;
    bool match;
  };
  // Tile shapes are 1.0 wide: centres 1.05 apart leave shapes 0.55 from the other centre,
  // 1.35 apart leave 0.85, outside the default 0.8.
  for (Case c : {Case{1.05f, 0, "gem-red", true}, Case{0, 1.0f, "gem-red", true}, Case{1.05f, 1.0f, "gem-red", true},
                 Case{1.35f, 0, "gem-red", false}, Case{1.05f, 0, "gem-blue", false}}) {
    auto level = MakeLevel(5, 5);
    TileSpawner* s = MakeSpawner(level);
    GameObject* a = MakeTile({1, 1, 0}, "gem-red");
    GameObject* b = MakeTile({1 + c.dx, 1 + c.dy, 0}, c.other);
    // Any value other than 0 will do: a failed check resets the count to 0, and a successful one
    // must leave it alone.
    s->spawnCount = 7;
    LogCapture log;
    EXPECT_EQ(s->HasMatches(), c.match) << c.dx << "," << c.dy << " " << c.other;
    EXPECT_EQ(log.Contains("No matches!"), !c.match);
    EXPECT_EQ(s->spawnCount, c.match ? 7 : 0);
    Destroy(a);
    Destroy(b);
    Destroy(s->gameObject());
    // Lets the destroyed tiles leave the scene, so they cannot match those of the next case.
    Step();
  }
}

TEST_F(SpawnerTest, UnselectableTilesNeverMatch) {
  auto level = MakeLevel(5, 5);
  TileSpawner* s = MakeSpawner(level);
  struct Case {
    const char* name;
    void (*spoil)(ClickHandler*);
  };
  for (Case c : {Case{"frozen", [](ClickHandler* h) { h->SetFrozen(true); }},
                 Case{"chained", [](ClickHandler* h) { h->SetChains(1); }},
                 Case{"unselectable", [](ClickHandler* h) { h->SetSelectable(false); }}}) {
    GameObject* a = MakeTile({1, 1, 0}, "gem-red");
    GameObject* b = MakeTile({2.05f, 1, 0}, "gem-red");
    // Shows that the pair matches beforehand, so the change made next is the sole reason for the
    // match to vanish.
    ASSERT_TRUE(s->HasMatches()) << c.name;
    c.spoil(Click(b));
    EXPECT_FALSE(s->HasMatches()) << c.name;
    Destroy(a);
    Destroy(b);
    Step();
  }
}

TEST_F(SpawnerTest, AnyModelCountsPairsAnywhere) {
  auto level = MakeLevel(5, 5);
  level->selectionModel = SelectionModel::Any;
  TileSpawner* s = MakeSpawner(level);
  GameObject* a = MakeTile({0, 1, 0}, "gem-red");
  MakeTile({4, 4, 0}, "gem-blue");
  // Far from the first tile, so the match found below can come from type alone and not from
  // distance.
  GameObject* c = MakeTile({8, 8, 0}, "gem-green");
  LogCapture log;
  EXPECT_FALSE(s->HasMatches());
  EXPECT_TRUE(log.Contains("Spawner CheckForNoMatches, 3 tiles total"));
  EXPECT_TRUE(log.Contains("No matches!"));
  // Changes the handler's type along with the picture, since the tile's start, which reads the
  // type from the image, is not relied on here.
  SetImage(c, S("gem-red"));
  EXPECT_TRUE(s->HasMatches());
  Click(a)->SetFrozen(true);
  EXPECT_FALSE(s->HasMatches());
}

TEST_F(SpawnerTest, SweepPushesAFieldWithoutRequiredTypes) {
  auto level = MakeLevel(5, 5);
  level->selectionModel = SelectionModel::Any;
  TileSpawner* s = MakeSpawner(level);
  s->sweep = true;
  s->spawnCount = 12;
  std::vector<GameObject*> tiles;
  for (int i = 0; i < 3; ++i) {
    tiles.push_back(MakeTile({static_cast<float>(i), 1, 0}, "gem-red"));
    tiles.push_back(MakeTile({static_cast<float>(i), 2, 0}, "gem-blue"));
  }
  tiles.push_back(MakeTile({4, 1, 0}, "rock"));
  // The rock cannot be selected, yet the sweep has to push it off with the rest.
  Click(tiles.back())->SetSelectable(false);
  LogCapture log;
  // No requirement counter needs anything here, so no counted type is a required one.
  EXPECT_FALSE(s->HasMatches());
  EXPECT_TRUE(log.Contains("SWEEP cleanes up"));
  EXPECT_FALSE(log.Contains("No matches!"));
  EXPECT_EQ(s->spawnCount, 12);
  // A pushed tile loses its "Tile" tag, which is how it stops counting as part of the field.
  for (GameObject* t : tiles) EXPECT_EQ(t->tag, "Untagged");
}

TEST_F(SpawnerTest, FinishedLevelStopsSpawningAndAlwaysMatches) {
  auto level = MakeLevel(5, 5);
  TileSpawner* s = MakeSpawner(level);
  // Runs the spawner's start before the event is raised.
  Step();
  LogCapture log;
  EventDispatcher::EmitLevelFinished(0, 10, 3);
  EXPECT_TRUE(log.Contains("SPAWNER: level finished"));
  EXPECT_FALSE(s->spawning);
  // The field is empty, so this true result comes from the finished level and not from a pair. It
  // keeps the end of a level from being taken for a dead field.
  EXPECT_TRUE(s->HasMatches());
  EXPECT_FALSE(log.Contains("No matches!"));
}

}  // namespace
}  // namespace velmora::test
