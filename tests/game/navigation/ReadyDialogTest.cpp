// The dialog before a level, played with real clicks on the map: what it sells and what the
// player holds, and what a start takes.
#include "engine/Language.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/play/GameManager.h"
#include "game/play/PowerupBar.h"
#include "game/playfield/Spawner.h"
#include "game/profile/PowerupBuyable.h"
#include "game/profile/PurchaseAsk.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UI.h"
#include "game/dialogs/NoLifeDialog.h"
#include "game/navigation/LevelBriefPanel.h"
#include "game/navigation/MapFixture.h"
#include "game/navigation/StoneCursor.h"
#include "game/play/LevelHandOff.h"

namespace velmora::test {
namespace {

class ReadyDialog : public MapTest {
 protected:
  // Opens the map and the dialog of the stone, zoomed in.
  GameObject* Open(int stone) {
    set = OpenMap();
    EXPECT_TRUE(StepUntil([&] { return set->canSelect; }));
    ClickStone(set->levelStones[static_cast<size_t>(stone)].Get());
    GameObject* dialog = Named("PowerupDialog");
    Step(30);
    return dialog;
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
  // The question a row asked, zoomed in; null when none is open.
  static PurchaseAsk* Asked() {
    Step(30);
    GameObject* ask = Named("PurchaseAskDialog");
    return ask && ask->ActiveInHierarchy() ? ask->GetComponent<PurchaseAsk>() : nullptr;
  }
  // A press on one of its controls, and the wait while it shrinks away.
  static void Press(Ref<Button>& b) {
    ClickControl(b->gameObject());
    Step(30);
  }
  // A returning player with this many coins in the dialog of the first stone: the item's row.
  PowerupBuyable* RowWith(int coins, const std::string& key) {
    Boot();
    profile->SetCoins(coins);
    d = Open(0);
    return d ? RowOf(d, key) : nullptr;
  }
  LevelSet* set = nullptr;
  GameObject* d = nullptr;  // the dialog before the level
};

TEST_F(ReadyDialog, PowerupsBoughtBeforeAStartWaitAndEachStartUsesOne) {
  PowerupBuyable* luck = RowWith(100000, "powerup_luck");
  ASSERT_NE(luck, nullptr);
  EXPECT_EQ(luck->counterText->text, "\u00d70");
  for (int i = 0; i < 2; ++i) {
    ClickControl(luck->buyButton.Get());
    if (PurchaseAsk* ask = Asked()) Press(ask->answer);
  }
  EXPECT_EQ(luck->counterText->text, "\u00d72") << "both bought, none used yet";
  EXPECT_EQ(PlayerData::PowerupsHeld("powerup_luck"), 2);
  const float luckData = luck->powerup->data;

  GameManager* gm = PlayFrom(d);  // the map and its rows are gone after this
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->spawner()->luck, luckData);
  EXPECT_EQ(PlayerData::PowerupsHeld("powerup_luck"), 1) << "one taken by this start, one kept";
  GameObject* bar = Named("PowerupBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetComponent<PowerupBar>()->Count(), 1);
}

// A press on an item out of reach says by how much and leads to the shop, drawn over the
// dialog it came from; inside the shop its own rows are the offer.
TEST_F(ReadyDialog, AnItemThePlayerCannotAffordSaysWhatIsMissingAndOffersTheShop) {
  PowerupBuyable* luck = RowWith(100, "powerup_luck");
  ASSERT_NE(luck, nullptr);
  const int missing = luck->powerup->price - 100;
  ASSERT_GT(missing, 0);
  EXPECT_FALSE(luck->BuyEnabled());
  EXPECT_FLOAT_EQ(luck->buyButton->GetComponent<Image>()->color.a, 0.5f) << "greyed, yet it answers";
  ClickControl(luck->buyButton.Get());
  PurchaseAsk* ask = Asked();
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->title->text, "Not enough coins");
  EXPECT_EQ(ask->message->text, "You need " + Language::Number(missing) + " more coins. The shop sells coins.");
  EXPECT_EQ(profile->coins(), 100);
  EXPECT_EQ(PlayerData::PowerupsHeld("powerup_luck"), 0);
  ASSERT_TRUE(ask->answer->gameObject()->ActiveSelf());
  EXPECT_EQ(ask->answerLabel->text, "Shop");
  Press(ask->answer);
  GameObject* shop = Named("ShopDialog");
  ASSERT_NE(shop, nullptr);
  EXPECT_TRUE(shop->ActiveInHierarchy());
  EXPECT_GT(shop->transform().SiblingIndex(), d->transform().SiblingIndex()) << "over the dialog it came from";
  Step(30);

  PowerupBuyable* diamonds = RowOf(shop, "shop_10_diamonds");
  ASSERT_NE(diamonds, nullptr);
  ClickControl(diamonds->buyButton.Get());
  ask = Asked();
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->message->text, "You need " + Language::Number(diamonds->powerup->price - 100) + " more coins.");
  EXPECT_FALSE(ask->answer->gameObject()->ActiveSelf()) << "no shop offered from inside the shop";
  Press(ask->dismiss);
  Step(30);
  EXPECT_FALSE(Named("PurchaseAskDialog"));
  EXPECT_TRUE(shop->ActiveInHierarchy());
}

TEST_F(ReadyDialog, ALargePurchaseAsksOnceBeforeItSpends) {
  PowerupBuyable* bombs = RowWith(100000, "powerup_bombs");
  PowerupBuyable* second = RowOf(d, "shop_1_second");
  ASSERT_TRUE(bombs && second);
  ASSERT_GT(bombs->powerup->price, PurchaseAsk::askAboveCoins);
  const int price = bombs->powerup->price;

  ClickControl(bombs->buyButton.Get());
  PurchaseAsk* ask = Asked();
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->message->text, "\"" + bombs->powerup->description + "\" for " + Language::Number(price) + " coins.");
  EXPECT_EQ(ask->dismissLabel->text, "Not now");
  Press(ask->dismiss);
  EXPECT_EQ(profile->coins(), 100000) << "not now spends nothing";
  EXPECT_FALSE(Asked());

  ClickControl(bombs->buyButton.Get());
  ask = Asked();
  ASSERT_NE(ask, nullptr);
  Press(ask->answer);
  EXPECT_EQ(profile->coins(), 100000 - price);
  EXPECT_EQ(PlayerData::PowerupsHeld("powerup_bombs"), 1);
  EXPECT_FALSE(Asked()) << "asked once";

  // At the line itself a purchase goes through at once.
  Powerup cheap = *bombs->powerup;
  cheap.price = PurchaseAsk::askAboveCoins;
  Powerup* authored = bombs->powerup;
  bombs->powerup = &cheap;
  const int before = profile->coins();
  ClickControl(bombs->buyButton.Get());
  EXPECT_EQ(profile->coins(), before - PurchaseAsk::askAboveCoins);
  EXPECT_FALSE(Asked());
  bombs->powerup = authored;

  // The extra second is sold for diamonds, and every diamond purchase asks.
  profile->SetDiamonds(10);
  ClickControl(second->buyButton.Get());
  ask = Asked();
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->message->text, "\"" + second->powerup->description + "\" for 1 diamond.");
  Press(ask->answer);
  EXPECT_EQ(profile->diamonds(), 9);
}

// The dialog names the level chosen on the map and says what it asks, its clock and the best
// result so far; the stone itself carries the level's mark.
TEST_F(ReadyDialog, TheDialogNamesTheLevelItsGoalsItsClockAndTheBestResult) {
  Boot();
  Won(0, 120, 2);
  Won(1, 80, 1);
  Won(2, 95, 3);
  GameObject* first = Open(0);
  ASSERT_NE(first, nullptr);
  auto* brief = first->GetComponent<LevelBriefPanel>();
  ASSERT_NE(brief, nullptr);
  Level l;
  ASSERT_TRUE(LevelHandOff::LoadLevel(0, l));
  EXPECT_EQ(brief->title->text, "Level 1: " + l.levelName);
  for (size_t i = 0; i < LevelBriefPanel::maxGoals; ++i) {
    SCOPED_TRACE(i);
    const bool used = i < l.requirementList.size();
    EXPECT_EQ(brief->goalIcons[i]->gameObject()->ActiveSelf(), used);
    if (!used) continue;
    EXPECT_EQ(brief->goalIcons[i]->sprite, l.requirementList[i].type);
    EXPECT_EQ(brief->goalCounts[i]->text, "\u00d7" + std::to_string(l.requirementList[i].amount));
  }
  EXPECT_EQ(brief->clockText->text, std::to_string(l.timeSeconds) + " seconds");
  EXPECT_EQ(brief->bestText->text, "120 coins");
  int earned = 0;
  for (auto& star : brief->bestStars) earned += star->sprite == brief->starSprite;
  EXPECT_EQ(earned, 2);

  // Closed and another stone chosen: the dialog follows it.
  ClickControl(first->transform().Find("Panel/Close")->gameObject());
  ASSERT_TRUE(StepUntil([&] { return set->canSelect && !first->ActiveSelf(); }));
  LevelStone* noHurry = set->levelStones[3].Get();
  ClickStone(noHurry);
  Step(30);
  EXPECT_EQ(brief->title->text, "Level 4: No Hurry");
  EXPECT_EQ(brief->clockText->text, "No clock");
  EXPECT_EQ(brief->bestText->text, "Not won yet");
  for (auto& star : brief->bestStars) EXPECT_EQ(star->sprite, brief->noStarSprite);
  ASSERT_TRUE(noHurry->kindMark);
  EXPECT_TRUE(noHurry->kindMark->enabled());
  EXPECT_EQ(noHurry->kindMark->sprite, Assets::GetSprite("mark-noclock"));
  EXPECT_FALSE(set->levelStones[1]->kindMark->enabled()) << "a plain level carries no mark";
}

// With the keys alone: the dialog opens with the focus on Play, so Enter plays and spends
// nothing; a buy control is a Tab away and asks before it spends; Esc closes the dialog and the
// arrows move the map's frame again at once.
TEST_F(ReadyDialog, TheKeysFindPlayFirstAndTheMapsFrameAgainWhenTheDialogCloses) {
  Boot();
  profile->SetCoins(100000);
  set = OpenMap();
  ASSERT_TRUE(StepUntil([&] { return set->canSelect; }));
  auto* cursor = GameObject::FindObjectOfType<StoneCursor>();
  ASSERT_NE(cursor, nullptr);
  auto key = [](Key k) {
    Input::InjectKeyDown(k);
    Step();
    Input::InjectKeyUp(k);
    Step();
  };
  key(Key::Right);  // shows the frame on the stone to play
  ASSERT_TRUE(cursor->shown());
  key(Key::Return);
  GameObject* dialog = Named("PowerupDialog");
  ASSERT_TRUE(dialog && dialog->ActiveInHierarchy());
  Step(30);
  ASSERT_NE(UI::focusedControl(), nullptr);
  EXPECT_EQ(UI::focusedControl()->gameObject()->name, "Play");

  // A Tab onto a buy control and Enter: the question, not the purchase.
  for (int i = 0; i < 12 && UI::focusedControl() && UI::focusedControl()->gameObject()->name != "BuyButton"; ++i) key(Key::Tab);
  ASSERT_EQ(UI::focusedControl()->gameObject()->name, "BuyButton");
  key(Key::Return);
  PurchaseAsk* ask = Asked();
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(UI::focusedControl(), ask->dismiss.Get()) << "the question starts on not now";
  key(Key::Return);
  Step(30);
  EXPECT_EQ(profile->coins(), 100000);

  key(Key::Escape);
  ASSERT_TRUE(StepUntil([&] { return !dialog->ActiveSelf(); }));
  LevelStone* before = cursor->stone();
  ASSERT_NE(before, nullptr);
  ASSERT_TRUE(StepUntil([&] { return set->canSelect; }));
  Step();  // the frame after the dialog has gone
  EXPECT_TRUE(cursor->shown()) << "the frame stays where the keys left it";
  key(Key::Right);
  EXPECT_NE(cursor->stone(), before) << "the arrow went to the map's frame";
  EXPECT_EQ(UI::focusedControl(), nullptr);
}


// Out of lives the dialog says when the next one comes, and counts down as the map's bar does.
TEST_F(ReadyDialog, TheNoLifeDialogCountsDownToTheNextLife) {
  Boot();
  profile->data.lifes = 0;
  profile->data.lastLiveEvent = PlayerData::CurrentTime() - 60;
  set = OpenMap();
  ASSERT_TRUE(StepUntil([&] { return set->canSelect; }));
  ClickStone(set->levelStones[0].Get());
  GameObject* dialog = Named("NoLifeDialog");
  ASSERT_TRUE(dialog && dialog->ActiveInHierarchy());
  Step();
  auto* d = dialog->GetComponent<NoLifeDialog>();
  ASSERT_TRUE(d->nextLife);
  EXPECT_EQ(d->nextLife->text, "The next life comes in 59:00.");
  nowSeconds += 65;
  Step();
  EXPECT_EQ(d->nextLife->text, "The next life comes in 57:55.");
}

}  // namespace
}  // namespace velmora::test
