// The dialog before a level, played with real clicks on the map: what it sells and what the
// player holds, and what a start takes.
#include "engine/ui/Text.h"
#include "game/play/GameManager.h"
#include "game/play/PowerupBar.h"
#include "game/playfield/Spawner.h"
#include "game/profile/PowerupBuyable.h"
#include "game/navigation/MapFixture.h"

namespace velmora::test {
namespace {

class ReadyDialog : public MapTest {
 protected:
  // Opens the map and the dialog of the stone, zoomed in.
  GameObject* Open(int stone) {
    set = OpenMap();
    EXPECT_TRUE(StepUntil([&] { return set->canSelect; }));
    ClickStone(set->levelStones[static_cast<size_t>(stone)].Get());
    GameObject* d = Named("PowerupDialog");
    Step(30);
    return d;
  }
  static PowerupBuyable* RowOf(GameObject* dialog, const std::string& key) {
    for (PowerupBuyable* r : dialog->GetComponentsInChildren<PowerupBuyable>())
      if (r->powerup && r->powerup->prefsKey == key) return r;
    return nullptr;
  }
  GameManager* PlayFrom(GameObject* dialog) {
    ClickControl(dialog->transform().Find("Panel/Play")->gameObject());
    // Set up: the level has been read and its powerups taken.
    if (!StepUntil([] { return GameManager::Instance() && GameManager::Instance()->GameState() != GameManager::State::Init; }))
      return nullptr;
    return GameManager::Instance();
  }
  LevelSet* set = nullptr;
};

TEST_F(ReadyDialog, PowerupsBoughtBeforeAStartWaitAndEachStartUsesOne) {
  Boot();
  profile->SetCoins(100000);
  GameObject* d = Open(0);
  ASSERT_NE(d, nullptr);
  PowerupBuyable* luck = RowOf(d, "powerup_luck");
  ASSERT_NE(luck, nullptr);
  EXPECT_EQ(luck->counterText->text, "\u00d70");
  ClickControl(luck->buyButton.Get());
  ClickControl(luck->buyButton.Get());
  EXPECT_EQ(luck->counterText->text, "\u00d72") << "both bought, none used yet";
  EXPECT_EQ(PlayerData::PowerupsHeld("powerup_luck"), 2);

  GameManager* gm = PlayFrom(d);
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->spawner()->luck, luck->powerup->data);
  EXPECT_EQ(PlayerData::PowerupsHeld("powerup_luck"), 1) << "one taken by this start, one kept";
  GameObject* bar = Named("PowerupBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetComponent<PowerupBar>()->Count(), 1);
}

}  // namespace
}  // namespace velmora::test
