// The playfield's calls into the level controller: the selection slots behind the tile's
// pointer events, the controller's selection list, and the still-required types of the draw.
#include <algorithm>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "game/goals/RequirementCounterChained.h"
#include "game/play/GameManager.h"
#include "game/playfield/TileSpawner.h"
#include "PlayfieldFixture.h"

namespace velmora::test {
namespace {

class ControllerLinkTest : public PlayfieldTest {
 protected:
  void SetUp() override {
    PlayfieldTest::SetUp();
    GameObject* host = GameObject::Create("GameManager");
    gm = host->AddComponent<GameManager>();
    // Its own start (level set-up) is not what is under test here.
    gm->SetEnabled(false);
    // Tiles reach the controller through Instance, so slots set on any other object would never be
    // called. No step has run yet: the instance is registered as soon as the component is added.
    ASSERT_EQ(GameManager::Instance(), gm);
  }
  GameManager* gm = nullptr;
};

TEST_F(ControllerLinkTest, PointerEventsCallTheSlotsOnlyWhenAllowed) {
  GameObject* canvas = GameObject::Create("CanvasOverlay");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<UIRect>()->Stretch();
  GameObject* panel = GameObject::Create("Panel", canvas);
  // Stretched over the whole canvas, the panel covers the pointer at (200, 200), so switching it
  // on or off decides whether the pointer is over the UI.
  panel->AddComponent<UIRect>()->Stretch();
  panel->AddComponent<Image>();
  Input::InjectPointerMove({200, 200});

  GameObject* tile = MakeTile({0.01f, 0.5f, 0}, "gem-red");
  Step();
  std::vector<std::string> calls;
  // A call with the wrong object is recorded as "?", so the comparison below checks the argument
  // as well as the order.
  gm->TileSelectionSlide = [&](GameObject* g) { calls.push_back(g == tile ? "slide" : "?"); };
  gm->TileSelectionClick = [&](GameObject* g) { calls.push_back(g == tile ? "click" : "?"); };
  gm->TileSelectionRelease = [&](GameObject* g) { calls.push_back(g == tile ? "release" : "?"); };

  struct Case {
    int chains;
    GameManager::State state;
    bool overUI;
    bool called;
  };
  // An unchained tile needs the Playing state and a pointer clear of the UI. A chained one is
  // passed on regardless: with one chain, the call goes through even when paused and under the
  // panel.
  for (Case c : {Case{0, GameManager::State::Playing, false, true}, Case{0, GameManager::State::Paused, false, false},
                 Case{0, GameManager::State::Playing, true, false}, Case{1, GameManager::State::Paused, true, true},
                 Case{2, GameManager::State::FinishDialog, false, true}}) {
    panel->SetActive(c.overUI);
    // The pointer's UI state is brought up to date by a step, so it is confirmed before the events
    // are sent.
    Step();
    ASSERT_EQ(Input::IsPointerOverUI(), c.overUI);
    Click(tile)->chains = c.chains;
    gm->state = c.state;
    calls.clear();
    Click(tile)->OnPointerEnter();
    Click(tile)->OnPointerDown();
    Click(tile)->OnPointerUp();
    std::vector<std::string> want;
    if (c.called) want = {"slide", "click", "release"};
    EXPECT_EQ(calls, want) << c.chains << " " << GameManager::StateName(c.state) << " " << c.overUI;
  }
  // An empty slot is not called.
  gm->TileSelectionRelease = nullptr;
  gm->state = GameManager::State::Playing;
  panel->SetActive(false);
  Step();
  // Every condition for a call is met again, so the event gets as far as the empty slot.
  Click(tile)->chains = 0;
  calls.clear();
  Click(tile)->OnPointerUp();
  EXPECT_TRUE(calls.empty());
}

TEST_F(ControllerLinkTest, LeavingTheFieldDropsTheTileFromTheSelection) {
  GameObject* a = MakeTile({0.01f, 0.5f, 0}, "gem-red");
  GameObject* b = MakeTile({1.06f, 0.5f, 0}, "gem-red");
  Step();
  gm->selectedTiles = {Ref<GameObject>(a), Ref<GameObject>(b)};
  // Two ways out of the field are covered: a push, which drops only the pushed tile from the list,
  // and destruction. Neither needs a step before the list is right.
  Click(a)->Push();
  ASSERT_EQ(gm->selectedTiles.size(), 1u);
  EXPECT_EQ(gm->selectedTiles[0].Get(), b);
  Destroy(b);
  EXPECT_TRUE(gm->selectedTiles.empty());
}

TEST_F(ControllerLinkTest, LuckDrawsOnlyTypesStillRequired) {
  auto level = MakeLevel(5, 5, {"gem-red"});
  // The rock is the only extra tile, so any other type drawn below must have come from luck.
  level->extraTiles = {{S("rock"), 100}};
  auto* spawner = GameObject::Create("Spawner")->AddComponent<TileSpawner>();
  spawner->level = level;
  // Luck is a percentage: at 100 every draw takes a required type and the extra tiles are never
  // reached.
  spawner->luck = 100;
  struct Need {
    const char* type;
    int remaining;
  };
  for (Need n : {Need{"gem-blue", 3}, Need{"gem-green", 0}, Need{"gem-yellow", 1}}) {
    auto* counter = GameObject::Create("Counter")->AddComponent<RequirementCounterChained>();
    counter->SetSprite(S(n.type));
    counter->remaining = n.remaining;
    gm->requirementCounters.emplace_back(counter);
  }
  std::vector<const Sprite*> required = spawner->RequiredSprites();
  // Green has 0 remaining and is left out; the others keep the order of their counters.
  EXPECT_EQ(required, (std::vector<const Sprite*>{S("gem-blue"), S("gem-yellow")}));

  int blue = 0, yellow = 0;
  for (int i = 0; i < 60; ++i) {
    GameObject* tile = Assets::Instantiate("Tile");
    spawner->AddRandomSprite(tile);
    const Sprite* t = Click(tile)->type();
    blue += t == S("gem-blue");
    yellow += t == S("gem-yellow");
    Destroy(tile);
  }
  EXPECT_EQ(blue + yellow, 60);
  // An even split would give about 30 each, so the limit of 10 is loose. Yellow passes it with
  // only 1 remaining, so drawing a type does not use up its need.
  EXPECT_GT(blue, 10);
  EXPECT_GT(yellow, 10);

  // Luck 25: about a quarter of the draws, the rest goes on to the extra tiles.
  spawner->luck = 25;
  int lucky = 0;
  for (int i = 0; i < 400; ++i) {
    GameObject* tile = Assets::Instantiate("Tile");
    spawner->AddRandomSprite(tile);
    lucky += Click(tile)->type() != S("rock");
    Destroy(tile);
  }
  // A quarter of 400 is 100, with a standard deviation of about 8.7. The limits lie 40 to either
  // side, more than four deviations, so chance alone hardly ever breaks them.
  EXPECT_GT(lucky, 60);
  EXPECT_LT(lucky, 140);
}

}  // namespace
}  // namespace velmora::test
