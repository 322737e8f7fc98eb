/*
 * Drives the controller's selection calls over hand-placed tiles and checks which tiles are
 * selected, which are collected and what becomes of them. A gesture is a click on the pressed
 * tile, a slide for each further tile reached and a release; some tests skip it and call
 * CollectTiles directly. There is no spawner, so the tiles are those a test makes, and a step
 * after placing them lets their components start. Collections are observed through events that use
 * the address of a local as subscriber key, which is why the tests unsubscribe before that local
 * goes away.
 */
#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/play/EventDispatcher.h"
#include "game/goals/RequirementCounter.h"
#include "game/goals/Timer.h"
#include "game/playfield/Bomb.h"
#include "game/playfield/Fireworks.h"
#include "game/playfield/FlyToUI.h"
#include "engine/ui/Canvas.h"
#include "game/play/LevelSceneFixture.h"

namespace velmora::test {
namespace {

using Selection = LevelSceneTest;

struct SlideCase {
  const char* name;
  std::vector<Vec3> selected;  // gem-red tiles selected first, in order
  Vec3 candidate;
  const char* candidateType;
  bool joins;
};

// The reach lies between a diagonal neighbour, about 1.45 away, and a tile two columns off at 2.1.
// It is not measured from the first tile alone: in the fourth case the candidate is 2.1 from the
// first but 1.05 from the second, and joins.
TEST_F(Selection, NeighbourSlideJoinsOnlyNearTheSelection) {
  const SlideCase cases[] = {
      {"next in the row", {{0, 0.5f, 0}}, {1.05f, 0.5f, 0}, "gem-red", true},
      {"diagonal", {{0, 0.5f, 0}}, {1.05f, 1.5f, 0}, "gem-red", true},
      {"two columns away", {{0, 0.5f, 0}}, {2.1f, 0.5f, 0}, "gem-red", false},
      {"two columns from the first, next to the second", {{0, 0.5f, 0}, {1.05f, 0.5f, 0}}, {2.1f, 0.5f, 0}, "gem-red", true},
      {"joker joins a gem selection", {{0, 0.5f, 0}}, {1.05f, 0.5f, 0}, "gem-joker", true},
      {"other type", {{0, 0.5f, 0}}, {1.05f, 0.5f, 0}, "gem-blue", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from a clean engine keeps the tiles and the selection of the previous case from
    // taking part in this one.
    GameManager* gm = BareAfresh(MakeLevel());
    std::vector<GameObject*> sel;
    for (Vec3 p : c.selected) sel.push_back(MakeTile(p, "gem-red"));
    GameObject* cand = MakeTile(c.candidate, c.candidateType);
    Step(1);
    gm->AddToSelected(sel[0]);
    for (size_t i = 1; i < sel.size(); ++i) gm->TileSelectionSlide(sel[i]);
    // Guards the set-up: if one of the earlier slides had not joined, the result for the candidate
    // would mean nothing.
    ASSERT_EQ(Selected(gm).size(), sel.size());
    LogCapture log;
    gm->TileSelectionSlide(cand);
    auto now = Selected(gm);
    // Joining means being appended at the end, so both the size and the last entry are checked.
    EXPECT_EQ(now.size() == sel.size() + 1 && now.back() == cand, c.joins);
    // The message belongs to a type mismatch only; a tile refused for its distance must not log
    // it.
    EXPECT_EQ(log.Contains("Different type than selection, skipping"), std::string(c.candidateType) == "gem-blue");
  }
}

struct JokerCase {
  const char* name;
  std::vector<const char*> types;
  std::string counted;
  int jokers;
};

// The amount raised is the size of the whole list, jokers included: 4 in the first case. The
// logged joker count is not a plain count of jokers, as a gem followed by two jokers logs 0.
TEST_F(Selection, JokersCountAsTheGemTypeOfTheOtherTiles) {
  const JokerCase cases[] = {
      {"jokers lead", {"gem-joker", "gem-joker", "gem-green", "gem-green"}, "gem-green", 2},
      {"gem leads", {"gem-green", "gem-joker", "gem-joker"}, "gem-green", 0},
      {"only jokers", {"gem-joker", "gem-joker"}, "gem-joker", 2},
      {"the last other tile wins", {"gem-joker", "gem-red", "gem-joker", "gem-green"}, "gem-green", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameManager* gm = BareAfresh(MakeLevel());
    std::vector<GameObject*> tiles;
    float x = 0;
    // The position advances inside the initializer, so the first tile stands at 1.05 and each
    // later one a column further.
    for (const char* t : c.types) tiles.push_back(MakeTile({x += 1.05f, 0.5f, 0}, t));
    Step(1);
    std::vector<std::pair<std::string, int>> raised;
    EventDispatcher::TilesCollected.Subscribe(&raised, [&](const std::string& n, int a) { raised.emplace_back(n, a); });
    LogCapture log;
    gm->CollectTiles(tiles);
    EXPECT_TRUE(log.Contains("Collecting: " + c.counted + " jokercount: " + std::to_string(c.jokers)));
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].first, c.counted);
    EXPECT_EQ(raised[0].second, static_cast<int>(c.types.size()));
    EventDispatcher::TilesCollected.Unsubscribe(&raised);
  }
}

// One selected tile is too few to collect, so its release merely clears the selection; two are
// enough.
TEST_F(Selection, NeighbourTapSelectsAndReleaseDeselects_ReleaseCollectsAPair) {
  GameManager* gm = Bare(MakeLevel());
  GameObject* a = MakeTile({0, 0.5f, 0}, "gem-red");
  GameObject* b = MakeTile({1.05f, 0.5f, 0}, "gem-red");
  Step(1);
  gm->TileSelectionClick(a);
  EXPECT_EQ(Selected(gm), std::vector<GameObject*>{a});
  gm->TileSelectionRelease(a);
  EXPECT_TRUE(Selected(gm).empty());

  int collected = 0;
  EventDispatcher::TilesCollected.Subscribe(&collected, [&](const std::string&, int n) { collected += n; });
  gm->TileSelectionClick(a);
  gm->TileSelectionSlide(b);
  // The release is given the tile that was pressed, not the one the slide ended on, and still
  // collects both.
  gm->TileSelectionRelease(a);
  EXPECT_EQ(collected, 2);
  EXPECT_TRUE(Click(a)->beingCollected);
  EXPECT_TRUE(Click(b)->beingCollected);
  EventDispatcher::TilesCollected.Unsubscribe(&collected);
}

// Being unselectable keeps a tile out of the selection but does not make the touch void:
// AddToSelected sets off a bomb instead of adding it. A chain on the bomb holds that back, so the
// second one stays whole.
TEST_F(Selection, UnselectableTilesNeverJoin_BombExplodesOnTouch) {
  GameManager* gm = Bare(MakeLevel());
  GameObject* rock = MakeTile({0, 0.5f, 0}, "rock");
  Click(rock)->SetSelectable(false);
  GameObject* bomb = MakeTile({3, 0.5f, 0}, "bomb");
  Click(bomb)->SetSelectable(false);
  Bomb* b = bomb->AddComponent<Bomb>();
  GameObject* chainedBomb = MakeTile({5, 0.5f, 0}, "bomb");
  Click(chainedBomb)->SetSelectable(false);
  Click(chainedBomb)->chains = 1;
  Bomb* cb = chainedBomb->AddComponent<Bomb>();
  Step(1);
  gm->AddToSelected(rock);
  EXPECT_TRUE(Selected(gm).empty());
  gm->AddToSelected(bomb);
  gm->AddToSelected(chainedBomb);
  EXPECT_TRUE(Selected(gm).empty());
  EXPECT_TRUE(b->isExploding);
  EXPECT_FALSE(cb->isExploding);
}

// The numbers in press and slides are positions in the row of five, and an empty collected list
// means that no event may be raised at all.
struct GestureCase {
  const char* name;
  int press;
  std::vector<int> slides;
  std::vector<int> collected;  // amounts raised by the second gesture
};

// Tiles 0, 1 and 2 of a row are collected and wait for their pulls (0, 0.2 and 0.4 s) while a
// second gesture runs over them and the fresh tiles 3 and 4.
TEST_F(Selection, TilesWaitingForTheirPullAreNeitherSelectableNorCollectedAgain) {
  // In the third case the slides over tiles 2 and 1 add nothing, which leaves tile 3 alone, and a
  // single tile is not collected on release. In the last case tiles 3 and 4 form a pair of their
  // own, so the one event carries 2 and not 5.
  const GestureCase cases[] = {
      {"tap on a waiting tile", 2, {}, {}},
      {"from a waiting tile onto a fresh one", 2, {3}, {}},
      {"from a fresh tile over waiting ones", 3, {2, 1}, {}},
      {"a fresh pair beside the waiting tiles", 3, {4}, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameManager* gm = BareAfresh(MakeLevel());
    std::vector<GameObject*> row = Row(5, "gem-red");
    Step(1);
    // No step runs between this gesture and the second one, so the pulls are still pending when
    // the waiting tiles are touched again.
    gm->TileSelectionClick(row[0]);
    gm->TileSelectionSlide(row[1]);
    gm->TileSelectionSlide(row[2]);
    gm->TileSelectionRelease(row[0]);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(Click(row[static_cast<size_t>(i)])->beingCollected);
      EXPECT_FALSE(Click(row[static_cast<size_t>(i)])->isSelectable()) << i;
    }

    std::vector<int> raised;
    // Subscribed after the first gesture, so its collection of three does not appear in the list.
    EventDispatcher::TilesCollected.Subscribe(&raised, [&](const std::string&, int n) { raised.push_back(n); });
    GameObject* pressed = row[static_cast<size_t>(c.press)];
    gm->TileSelectionClick(pressed);
    for (int i : c.slides) gm->TileSelectionSlide(row[static_cast<size_t>(i)]);
    gm->TileSelectionRelease(pressed);
    EXPECT_EQ(raised, c.collected);
    EventDispatcher::TilesCollected.Unsubscribe(&raised);
  }
}

// A tap reaches the tile twice, once as pointer down and once as pointer up, and only one of the
// two may launch. The second round repeats this with a gem already selected, when the press meets
// a selection in progress.
TEST_F(Selection, OneTapOnARocketLaunchesItOnce) {
  for (bool withSelection : {false, true}) {
    SCOPED_TRACE(withSelection ? "with a selection" : "alone");
    GameManager* gm = BareAfresh(MakeLevel());
    GameObject* red = MakeTile({0, 0.5f, 0}, "gem-red");
    GameObject* rocket = MakeTile({1.05f, 0.5f, 0}, "fireworks-up");
    Click(rocket)->SetSelectable(false);
    rocket->AddComponent<Fireworks>();
    Step(1);
    int launches = 0;
    EventDispatcher::FireworksLaunched.Subscribe(&launches, [&](GameObject*) { ++launches; });
    if (withSelection) gm->TileSelectionClick(red);
    Click(rocket)->OnPointerDown();
    Click(rocket)->OnPointerUp();
    EXPECT_EQ(launches, 1);
    EventDispatcher::FireworksLaunched.Unsubscribe(&launches);
  }
}

// The entry to take out has to be found by its tile. With a dead entry in front the list is stale,
// a, b, c, and a position worked out over the living tiles alone would be one too low and remove a
// in place of b.
TEST_F(Selection, ATileLeavingTheSelectionTakesOnlyItsOwnEntry) {
  GameManager* gm = Bare(MakeLevel());
  std::vector<GameObject*> row = Row(3, "gem-red");
  GameObject *a = row[0], *b = row[1], *c = row[2];
  GameObject* gone = MakeTile({0, 1.5f, 0}, "gem-red");
  Step(1);
  gm->TileSelectionClick(a);
  gm->TileSelectionSlide(b);
  gm->TileSelectionSlide(c);
  // An entry whose tile has gone, ahead of the one that leaves.
  Ref<GameObject> stale(gone);
  // The reference is made before the object is destroyed, so it becomes an entry that reads as
  // empty.
  Destroy(gone);
  gm->selectedTiles.insert(gm->selectedTiles.begin(), stale);
  Click(b)->Deselect();
  // Selected skips empty references, so the result is the same whether or not the dead entry is
  // still in the list.
  EXPECT_EQ(Selected(gm), (std::vector<GameObject*>{a, c}));
}

TEST_F(Selection, AnyModelPressingASelectedTileCollects) {
  Level l = MakeLevel();
  l.selectionModel = SelectionModel::Any;
  GameManager* gm = Bare(l);
  // The release callback is left unset under this model, so pressing has to do the deselecting and
  // collecting that a release does under the neighbour model.
  EXPECT_FALSE(gm->TileSelectionRelease);
  GameObject* a = MakeTile({0, 0.5f, 0}, "gem-red");
  GameObject* b = MakeTile({4.2f, 0.5f, 0}, "gem-red");
  GameObject* c = MakeTile({8.4f, 0.5f, 0}, "gem-red");
  Step(1);
  gm->TileSelectionClick(a);
  gm->TileSelectionClick(a);
  EXPECT_TRUE(Selected(gm).empty()) << "pressing the only selected tile deselects it";

  int collected = 0;
  EventDispatcher::TilesCollected.Subscribe(&collected, [&](const std::string&, int n) { collected += n; });
  gm->TileSelectionClick(a);
  gm->TileSelectionSlide(b);  // far away, but the Any model has no distance limit
  gm->TileSelectionClick(c);
  ASSERT_EQ(Selected(gm).size(), 3u);
  // Pressing any member of a larger selection collects all of it: b is the middle tile, and the
  // amount is 3.
  gm->TileSelectionClick(b);
  EXPECT_EQ(collected, 3);
  EXPECT_TRUE(Selected(gm).empty());
  EventDispatcher::TilesCollected.Unsubscribe(&collected);
}

// Coins in the field's rows; the counters pay their own coins up at the counter row.
int CoinsInField() {
  int n = 0;
  for (GameObject* g : GameObject::AllObjects())
    if (!g->Destroyed() && g->name == "Coin" && g->transform().Position().y < 3) ++n;
  return n;
}

// Tile i, counted from 0, has its turn 0.2 * i seconds after the collection. The fourth is
// therefore pulled at 0.6 s and the bombs appear at 0.8 and 1.0 s, which is why the checks stop
// the clock at 0.75, 0.85 and 1.05 s.
TEST_F(Selection, CollectionOfSixPaysThirtySixCoinsFliesFourAndTurnsTwoIntoBombs) {
  Level l = MakeLevel();
  // A counter that wants this type gives the tiles somewhere to fly. Its amount of 10 is more than
  // the six collected, so the requirement is still open afterwards.
  l.requirementList = {{S("gem-blue"), 10}};
  GameManager* gm = Bare(l);
  ASSERT_EQ(gm->requirementCounters.size(), 1u);
  std::vector<GameObject*> tiles;
  for (int i = 0; i < 6; ++i) tiles.push_back(MakeTile({1.05f * static_cast<float>(i), 0.5f, 0}, "gem-blue"));
  Step(1);
  const int coinsBefore = CoinsInField();
  const double t0 = Time::time;
  // The first four leave the field and may be destroyed during the later steps. References notice
  // that, whereas the raw pointers in tiles are used later only for the two that stay.
  std::vector<Ref<GameObject>> pulled(tiles.begin(), tiles.begin() + 4);
  gm->CollectTiles(tiles);
  EXPECT_EQ(CoinsInField() - coinsBefore, 36);

  auto bombAt = [&](int i) { return tiles[static_cast<size_t>(i)]->GetComponent<Bomb>() != nullptr; };
  while (Time::time - t0 < 0.75) Step(1);
  EXPECT_FALSE(bombAt(4));
  const Vec3 counterPos = gm->requirementCounters[0]->transform().Position();
  for (int i = 0; i < 4; ++i) {
    GameObject* g = pulled[static_cast<size_t>(i)].Get();
    ASSERT_NE(g, nullptr);
    FlyToUI* fly = g->GetComponent<FlyToUI>();
    ASSERT_NE(fly, nullptr) << "tile " << i << " flies to its counter";
    EXPECT_EQ(fly->target, counterPos);
    EXPECT_EQ(g->layer, 11);
  }
  for (int i : {4, 5}) EXPECT_EQ(tiles[static_cast<size_t>(i)]->GetComponent<FlyToUI>(), nullptr);
  while (Time::time - t0 < 0.85) Step(1);
  EXPECT_TRUE(bombAt(4)) << "the fifth tile turns at 0.4 + 0.4 s";
  EXPECT_FALSE(bombAt(5));
  while (Time::time - t0 < 1.05) Step(1);
  EXPECT_TRUE(bombAt(5)) << "the sixth at 0.5 + 0.5 s";
  for (int i : {4, 5}) {
    ClickHandler* c = Click(tiles[static_cast<size_t>(i)]);
    EXPECT_EQ(c->type(), S("bomb"));
    EXPECT_FALSE(c->isSelectable());
    // Turning into a bomb ends the tile's collection, so the flag set by CollectTiles has to be
    // cleared again.
    EXPECT_FALSE(c->beingCollected);
    EXPECT_EQ(tiles[static_cast<size_t>(i)]->tag, "Tile") << "a bomb stays in the field";
  }
  for (int i = 0; i < 4; ++i) {
    GameObject* g = pulled[static_cast<size_t>(i)].Get();
    // A pulled tile may have reached its counter and be gone, or still be in flight; in flight it
    // must no longer carry the field's tag.
    EXPECT_TRUE(!g || g->tag != "Tile") << "pulled out of the field";
  }
}

TEST_F(Selection, CollectedFreezeTilesFlyToTheTimerAndAddASecondEach_OthersJustLeave) {
  GameObject* canvas = GameObject::Create("CanvasOverlay");
  canvas->AddComponent<Canvas>();
  // Freeze tiles look for their target by the object name "StopWatch", so the timer has to exist
  // before they are collected.
  Timer* timer = Assets::InstantiateUnder("StopWatch", canvas)->GetComponent<Timer>();
  ASSERT_NE(timer, nullptr);
  GameManager* gm = Bare(MakeLevel());
  EventDispatcher::EmitStartTimer(60);
  std::vector<GameObject*> freeze, green;
  for (int i = 0; i < 2; ++i) freeze.push_back(MakeTile({1.05f * static_cast<float>(i), 0.5f, 0}, "freeze"));
  for (int i = 0; i < 2; ++i) green.push_back(MakeTile({4 + 1.05f * static_cast<float>(i), 0.5f, 0}, "gem-green"));
  Step(1);
  const float before = timer->time;
  const double t0 = Time::time;
  // Green tiles have no counter here and may disappear within the next steps, so they are watched
  // through references and checked only while they exist.
  std::vector<Ref<GameObject>> watch(green.begin(), green.end());
  gm->CollectTiles(freeze);
  gm->CollectTiles(green);
  Step(2);
  // The first tile of a collection is pulled without delay, so two steps are enough for its flight
  // to have begun.
  GameObject* flying = freeze[0];
  ASSERT_NE(flying->GetComponent<FlyToUI>(), nullptr);
  EXPECT_EQ(flying->GetComponent<FlyToUI>()->targetObjectName, "StopWatch");
  for (auto& g : watch) {
    if (g) {
      EXPECT_EQ(g->GetComponent<FlyToUI>(), nullptr) << "no counter wants green: no flight";
    }
  }
  StepSeconds(2);
  const double elapsed = Time::time - t0;
  // The clock keeps running during the flights, so the elapsed time is taken off before the two
  // seconds are added: after 2.03 s the timer should stand 0.03 s below its earlier reading.
  EXPECT_NEAR(timer->time, before - elapsed + 2, 0.05) << "one second per freeze tile";
}

}  // namespace
}  // namespace velmora::test
