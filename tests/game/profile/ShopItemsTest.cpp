// Shop rows in the real shop and powerup dialogs: when they can be bought, what they cost, the
// check mark, and what the variants change.
#include "engine/Assets.h"
#include "engine/Language.h"
#include "engine/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/play/EventDispatcher.h"
#include "game/profile/ExtraTime.h"
#include "game/profile/LifeRecharge.h"
#include "game/profile/PowerupSkipLevel.h"
#include "game/profile/ProfileFixture.h"

namespace velmora::test {
namespace {

// Gives the tests a profile and an overlay canvas on which to open dialogs. The profile is made
// first, because the rows read wallet, lives and level records from it when they draw.
class ShopItemsTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    pd = MakeProfile();
    overlay = GameObject::Create("CanvasOverlay");
    overlay->AddComponent<Canvas>();
  }
  // The row selling an item, in a freshly opened dialog.
  PowerupBuyable* Row(const char* dialog, const std::string& key) {
    GameObject* d = Assets::InstantiateUnder(dialog, overlay);
    // Runs a frame before the search, so callers get a row that has been through its first update.
    Step();
    for (PowerupBuyable* r : d->GetComponentsInChildren<PowerupBuyable>())
      if (r->powerup && r->powerup->prefsKey == key) return r;
    // Reached when no row in the dialog sells the key. Dialogs opened earlier stay open, so rows
    // returned before remain usable.
    return nullptr;
  }
  // The check mark takes the place of the buy button, so a row showing both, or neither, does not
  // count.
  static bool CheckShown(PowerupBuyable* r) { return r->checkMark->ActiveSelf() && !r->buyButton->ActiveSelf(); }
  PlayerData* pd = nullptr;
  GameObject* overlay = nullptr;
};

TEST_F(ShopItemsTest, AnUnaffordableRowIsDisabledUntilTheWalletCatchesUp) {
  PowerupBuyable* luck = Row("Dialogs/Powerups", "powerup_luck");
  ASSERT_NE(luck, nullptr);
  const int price = luck->powerup->price;
  // Keeps the wallet of price - 50 above zero, whatever price the item's asset holds.
  ASSERT_GT(price, 50);
  pd->SetCoins(price - 50);
  // Changing the coins does not redraw the row; this event does.
  EventDispatcher::EmitPurchaseMade();
  EXPECT_FALSE(luck->BuyEnabled());
  EXPECT_FLOAT_EQ(luck->buyButton->GetComponent<Image>()->color.a, 0.5f);
  EXPECT_EQ(luck->costText->text, Language::Number(price));
  luck->Buy();
  EXPECT_EQ(pd->coins(), price - 50) << "a refused purchase takes nothing";

  pd->SetCoins(price);
  EXPECT_FALSE(luck->BuyEnabled()) << "rows redraw on a granted reward or when enabled";
  EventDispatcher::EmitPurchaseMade();
  EXPECT_TRUE(luck->BuyEnabled());
  // Switching the row off and on is the other way to redraw it, here with too few coins again.
  luck->gameObject()->SetActive(false);
  pd->SetCoins(10);
  luck->gameObject()->SetActive(true);
  EXPECT_FALSE(luck->BuyEnabled());
}

TEST_F(ShopItemsTest, BuyingTakesThePriceAndOnlyASinglePurchaseItemTurnsIntoACheckMark) {
  pd->SetDiamonds(300);
  const int price = Powerup::Load("Powerups/Luck")->price;
  // Enough for two purchases: after the first, price + 700 is left, so the row must stay enabled.
  pd->SetCoins(2 * price + 700);
  PowerupBuyable* luck = Row("Dialogs/Powerups", "powerup_luck");
  luck->buyButton->GetComponent<Button>()->Press();
  EXPECT_EQ(pd->coins(), price + 700);
  EXPECT_TRUE(luck->purchased);
  EXPECT_TRUE(luck->BuyEnabled()) << "luck may be bought again";
  EXPECT_FALSE(CheckShown(luck));
  EXPECT_GT(Prefs::GetInt("powerup_luck", 0), 0) << "ready for the next level start";

  PowerupBuyable* hearts = Row("Dialogs/Shop", "shop_infinite_hearts");
  ASSERT_NE(hearts, nullptr);
  hearts->buyButton->GetComponent<Button>()->Press();
  // The hearts cost 250 of the 300 diamonds.
  EXPECT_EQ(pd->diamonds(), 50);
  EXPECT_TRUE(CheckShown(hearts));
  // Unlimited lives are held as -1.
  EXPECT_EQ(pd->lifes(), -1);
}

// Each row says what the player holds: the powerups of play count what waits for the next
// starts, the extra second the seconds bought, items that act at once nothing.
TEST_F(ShopItemsTest, RowsShowWhatThePlayerHolds) {
  // Both wallets are filled well beyond the prices, so no purchase below is refused and the
  // counters depend only on what was bought.
  pd->SetCoins(100000);
  pd->SetDiamonds(100);
  PowerupBuyable* luck = Row("Dialogs/Powerups", "powerup_luck");
  PowerupBuyable* second = Row("Dialogs/Powerups", "shop_1_second");
  PowerupBuyable* coins = Row("Dialogs/Shop", "shop_coins_10k");
  ASSERT_TRUE(luck && second && coins);
  EXPECT_EQ(luck->counterText->text, "\u00d70");
  EXPECT_EQ(second->counterText->text, "+0 s");
  EXPECT_EQ(coins->counterText->text, "");
  luck->Buy();
  luck->Buy();
  second->Buy();
  EXPECT_EQ(luck->counterText->text, "\u00d72");
  EXPECT_EQ(second->counterText->text, "+1 s");
  // Uses up one of the two stored powerups, as a level start would. The row still shows the old
  // count until it is redrawn.
  pd->UsePowerup("powerup_luck");
  // A row shown again after a level start counts what is left.
  luck->gameObject()->SetActive(false);
  luck->gameObject()->SetActive(true);
  EXPECT_EQ(luck->counterText->text, "\u00d71");
}

TEST_F(ShopItemsTest, EachExtraSecondCostsOneMoreThanTheLast) {
  // Reward() grants the item named under prefsRewardKey without charging for it. Four grants bring
  // the buy count to 4, and the next second then costs 4 + 1 = 5.
  for (int i = 0; i < 4; ++i) {
    Prefs::SetString(PlayerData::prefsRewardKey, "shop_1_second");
    pd->Reward();
  }
  pd->SetCoins(100);
  pd->SetDiamonds(100);
  PowerupBuyable* second = Row("Dialogs/Powerups", "shop_1_second");
  // The row must be the ExtraTime variant, since a plain row would keep the fixed price of its
  // item.
  ASSERT_NE(dynamic_cast<ExtraTime*>(second), nullptr);
  ASSERT_EQ(second->powerup->currency, Powerup::Currency::Diamond) << "seconds for every level are sold for diamonds";
  EXPECT_EQ(second->powerup->price, 5);
  EXPECT_EQ(second->costText->text, "5");
  second->Buy();
  EXPECT_EQ(pd->diamonds(), 95) << "the purchase charges the shown price";
  EXPECT_EQ(pd->coins(), 100);
  EXPECT_EQ(pd->GetPowerupBuyCount("shop_1_second"), 5);
  // The count is now 5, so the price has already moved on to 6.
  EXPECT_EQ(second->powerup->price, 6);
}

TEST_F(ShopItemsTest, TheLifeRefillIsOfferedOnlyWhileLivesAreMissing) {
  pd->SetDiamonds(100);
  struct Case {
    int lives, max;
    bool enabled;
  } cases[] = {{3, 3, false}, {-1, -1, false}, {1, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lives);
    pd->data.lifes = c.lives;
    pd->data.maxLifes = c.max;
    // Opens a new dialog for each case, so the row is drawn from the lives just set.
    PowerupBuyable* refill = Row("Dialogs/Shop", "shop_all_life_recharge");
    ASSERT_NE(dynamic_cast<LifeRecharge*>(refill), nullptr);
    EXPECT_EQ(refill->BuyEnabled(), c.enabled);
    if (c.enabled) {
      refill->Buy();
      EXPECT_EQ(pd->lifes(), 3);
      EXPECT_FALSE(refill->BuyEnabled()) << "full again";
    }
  }
}

TEST_F(ShopItemsTest, SkippingALevelIsOfferedOnlyBeforeItIsPassedAndMarksItPassed) {
  pd->SetDiamonds(50);
  // A best result above zero is what marks a level as passed, so level 2 cannot be skipped.
  pd->LevelDataFor(2)->bestCoins = 30;
  // The row takes the level to skip from this preference, so it is set before the dialog opens.
  Prefs::SetInt("currentlevelindex", 2);
  PowerupBuyable* skipWon = Row("Dialogs/Powerups", "powerup_skip_level");
  ASSERT_NE(dynamic_cast<PowerupSkipLevel*>(skipWon), nullptr);
  EXPECT_FALSE(skipWon->BuyEnabled());

  Prefs::SetInt("currentlevelindex", 3);
  int skipped = 0;
  PlayerData::LevelSkipped.Subscribe(this, [&] { ++skipped; });
  PowerupBuyable* skip = Row("Dialogs/Powerups", "powerup_skip_level");
  ASSERT_TRUE(skip->BuyEnabled());
  skip->Buy();
  // The skip costs 10 of the 50 diamonds.
  EXPECT_EQ(pd->diamonds(), 40);
  EXPECT_GT(pd->LevelDataFor(3)->bestCoins, 0) << "the level counts as passed";
  EXPECT_EQ(skipped, 1);
  // The skip gave level 3 a best result, so the same row now refuses it.
  EXPECT_FALSE(skip->BuyEnabled());
}

TEST_F(ShopItemsTest, ASkipForALevelOutsideTheChaptersIsNotOfferedAndMakesNoRecord) {
  pd->SetDiamonds(50);
  for (int index : {-3, PlayerData::LevelCount(), 2000000000}) {
    SCOPED_TRACE(index);
    Prefs::SetInt("currentlevelindex", index);
    PowerupBuyable* skip = Row("Dialogs/Powerups", "powerup_skip_level");
    ASSERT_NE(skip, nullptr);
    EXPECT_FALSE(skip->BuyEnabled());
    // BuyNow is called directly because the button is disabled. The purchase itself must also
    // refuse, before it takes diamonds or makes a level record.
    skip->BuyNow();
    EXPECT_EQ(pd->diamonds(), 50) << "refused before the payment";
    EXPECT_TRUE(pd->data.levels.empty());
  }
}

TEST_F(ShopItemsTest, ARowWithoutAnItemWarnsAndBuysNothing) {
  PowerupBuyable* luck = Row("Dialogs/Powerups", "powerup_luck");
  // Takes the item away from a working row, so Buy() has neither a price nor a key to work with
  // and must stop at the warning.
  luck->powerup = nullptr;
  pd->SetCoins(1000);
  LogCapture log;
  luck->Buy();
  EXPECT_TRUE(log.ContainsPrefix("Tried to buy NULL powerup from "));
  EXPECT_EQ(pd->coins(), 1000);
}

}  // namespace
}  // namespace velmora::test
