/*
 * Tests what the player profile does when something is bought, skipped or granted: the payment,
 * the effect of each item key, the limits of the balances and what is left on disk after a kill. A
 * test puts its own items into the profile's table, sets a balance and calls BuyPowerup, then
 * reads the balance, the stock in Prefs and the count of grants. The key reward_requested in Prefs
 * carries the item between payment and grant, so a refusal has to leave it as it was.
 */
#include <functional>
#include <limits>
#include <map>

#include "engine/Files.h"
#include "game/play/EventDispatcher.h"
#include "game/play/LevelHandOff.h"
#include "game/profile/ProfileFixture.h"
#include "support/KillMidWork.h"

namespace velmora::test {
namespace {

class PurchaseTest : public ProfileTest {
 protected:
  PlayerData* pd = nullptr;
  // The profile's table points into this map. A std::map keeps its elements in place when others
  // are added, so those pointers stay valid; a vector would not do.
  std::map<std::string, Powerup> items;
  static void CountPurchase() { ++purchaseCount; }
  // Static because the handler is a plain function, so it outlives each test and SetUp has to set
  // it back to 0.
  static inline int purchaseCount = 0;

  void SetUp() override {
    ProfileTest::SetUp();
    pd = MakeProfile();
    purchaseCount = 0;
    EventDispatcher::PurchaseMade.Subscribe(&CountPurchase);
  }
  // An item of our own in the profile's table, in place of any authored one.
  Powerup* Item(const std::string& key, Powerup::Currency currency, int price, float data = 0) {
    // Calling this again for the same key rewrites the same item, so pointers already handed out
    // see the new price.
    Powerup& p = items[key];
    p.prefsKey = key;
    p.currency = currency;
    p.price = price;
    p.data = data;
    pd->powerups[key] = &p;
    return &p;
  }
};

TEST_F(PurchaseTest, TooFewCoinsRefusesAndRestoresThePendingReward) {
  Powerup* item = Item("powerup_sweep", Powerup::Currency::Coin, 300);
  pd->SetCoins(250);
  // Another reward is already waiting. The refused purchase must put it back, or the player would
  // lose the chapter unlock.
  Prefs::SetString("reward_requested", "chapter_unlock_28");
  EXPECT_FALSE(pd->BuyPowerup(item));
  EXPECT_EQ(pd->coins(), 250);
  EXPECT_EQ(Prefs::GetString("reward_requested"), "chapter_unlock_28");
  // Even a refused purchase leaves an entry for the key, with a count of 0. Keys and counts are
  // two lists matched by position.
  EXPECT_EQ(pd->data.powerupBuysKeys, (std::vector<std::string>{"powerup_sweep"}));
  EXPECT_EQ(pd->data.powerupBuysCounts, (std::vector<int>{0}));
  // Nothing was pending before: nothing is pending after.
  Prefs::DeleteKey("reward_requested");
  EXPECT_FALSE(pd->BuyPowerup(item));
  EXPECT_FALSE(Prefs::HasKey("reward_requested"));
  // So a later rewarded advertisement grants nothing unpaid.
  pd->Reward();
  EXPECT_EQ(pd->GetPowerupBuyCount("powerup_sweep"), 0);
  EXPECT_EQ(purchaseCount, 0);
}

TEST_F(PurchaseTest, TooFewDiamondsRefuses) {
  Powerup* item = Item("powerup_skip_level", Powerup::Currency::Diamond, 10);
  // One diamond short of the price, to test the edge of the comparison.
  pd->SetDiamonds(9);
  EXPECT_FALSE(pd->BuyPowerup(item));
  EXPECT_EQ(pd->diamonds(), 9);
  EXPECT_FALSE(Prefs::HasKey("reward_requested"));
}

TEST_F(PurchaseTest, EnoughCoinsPaysAndGrants) {
  Powerup* item = Item("powerup_sweep", Powerup::Currency::Coin, 300);
  pd->SetCoins(400);
  std::vector<int> coinEvents;
  std::vector<std::string> rewarded;
  pd->CoinsChanged.Subscribe(this, [&](int v) { coinEvents.push_back(v); });
  PlayerData::Rewarded.Subscribe(this, [&](const std::string& k) { rewarded.push_back(k); });
  EXPECT_TRUE(pd->BuyPowerup(item));
  // 400 - 300 = 100, announced once with the new balance rather than the difference.
  EXPECT_EQ(pd->coins(), 100);
  EXPECT_EQ(coinEvents, (std::vector<int>{100}));
  EXPECT_EQ(rewarded, (std::vector<std::string>{"powerup_sweep"}));
  EXPECT_EQ(pd->GetPowerupBuyCount("powerup_sweep"), 1);
  EXPECT_EQ(Prefs::GetString("reward_requested", "absent"), "");
  // The stock of unused items is kept in Prefs under the item's key and goes down with use. The
  // buy count in the profile is a separate total that only grows.
  EXPECT_EQ(Prefs::GetInt("powerup_sweep"), 1);
  EXPECT_EQ(purchaseCount, 1);

  // Bought twice before playing: two starts use one each.
  pd->SetCoins(300);
  EXPECT_TRUE(pd->BuyPowerup(item));
  // The stock runs 2, 1 after a use, 2 after the third purchase, then 0 after two more uses. The
  // next use is refused, while the grant count stays at 3.
  EXPECT_EQ(PlayerData::PowerupsHeld("powerup_sweep"), 2);
  EXPECT_TRUE(pd->UsePowerup("powerup_sweep"));
  EXPECT_EQ(PlayerData::PowerupsHeld("powerup_sweep"), 1);
  // A grant after a use adds to what is left, not the total ever bought.
  pd->SetCoins(300);
  EXPECT_TRUE(pd->BuyPowerup(item));
  EXPECT_EQ(PlayerData::PowerupsHeld("powerup_sweep"), 2);
  EXPECT_TRUE(pd->UsePowerup("powerup_sweep"));
  EXPECT_TRUE(pd->UsePowerup("powerup_sweep"));
  EXPECT_FALSE(pd->UsePowerup("powerup_sweep"));
  EXPECT_EQ(PlayerData::PowerupsHeld("powerup_sweep"), 0);
  EXPECT_EQ(pd->GetPowerupBuyCount("powerup_sweep"), 3) << "the grant count never goes down";
}

TEST_F(PurchaseTest, NullItemAndUnknownKeyAreRefused) {
  LogCapture log;
  EXPECT_FALSE(pd->BuyPowerup(nullptr));
  EXPECT_TRUE(log.Contains("Can't buy invalid powerup!"));
  std::vector<std::string> rewarded;
  PlayerData::Rewarded.Subscribe(this, [&](const std::string& k) { rewarded.push_back(k); });
  // With nothing pending, Rewarded is still raised once, so its subscribers must cope with a key
  // that names no item. No purchase is counted.
  pd->Reward();
  EXPECT_EQ(rewarded, (std::vector<std::string>{""}));
  EXPECT_TRUE(log.Contains("Invalid reward, escaping"));
  EXPECT_EQ(purchaseCount, 0);
}

TEST_F(PurchaseTest, PacksRoundHalvesToEven) {
  struct Case {
    const char* key;
    float data;
    int gain;
  } cases[] = {
      {"shop_coins_500", 2.5f, 2},   {"shop_coins_10k", 3.5f, 4},     {"shop_coins_100k", 500, 500},
      {"shop_10_diamonds", 0.5f, 0}, {"shop_25_diamonds", 1.5f, 2},   {"shop_100_diamonds", 2.6f, 3},
  };
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.6 simply goes up to 3.
  // The price is 0, so the change in balance is the gain alone, and a gain of 0 still counts as a
  // successful purchase.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The key's name decides which balance is measured, so a new row needs "diamonds" in its key
    // exactly when it pays diamonds.
    bool diamonds = std::string(c.key).find("diamonds") != std::string::npos;
    Item(c.key, Powerup::Currency::Coin, 0, c.data);
    int before = diamonds ? pd->diamonds() : pd->coins();
    ASSERT_TRUE(pd->BuyPowerup(&items[c.key]));
    EXPECT_EQ((diamonds ? pd->diamonds() : pd->coins()) - before, c.gain);
  }
}

TEST_F(PurchaseTest, LifeItems) {
  // All four items cost nothing, so only their effect on lives is seen.
  Item("shop_4_lifes", Powerup::Currency::Coin, 0);
  Item("shop_infinite_hearts", Powerup::Currency::Coin, 0);
  Item("shop_one_life_recharge", Powerup::Currency::Coin, 0);
  Item("shop_all_life_recharge", Powerup::Currency::Coin, 0);

  ASSERT_TRUE(pd->BuyPowerup(&items["shop_4_lifes"]));
  EXPECT_EQ(pd->maxLifes(), 4);
  EXPECT_EQ(pd->lifes(), 4);

  pd->SetLifes(1);
  ASSERT_TRUE(pd->BuyPowerup(&items["shop_one_life_recharge"]));
  EXPECT_EQ(pd->lifes(), 2);
  ASSERT_TRUE(pd->BuyPowerup(&items["shop_all_life_recharge"]));
  EXPECT_EQ(pd->lifes(), 4);
  // 0 means that no recharge is running, which is right for a full row.
  EXPECT_EQ(pd->data.lastLiveEvent, 0);

  pd->SetLifes(2);
  std::vector<int> events;
  pd->LifesChanged.Subscribe(this, [&](int v) { events.push_back(v); });
  ASSERT_TRUE(pd->BuyPowerup(&items["shop_infinite_hearts"]));
  // -1 stands for infinite, in both the lives and their maximum, and is announced once.
  EXPECT_EQ(pd->lifes(), -1);
  EXPECT_EQ(pd->maxLifes(), -1);
  EXPECT_EQ(pd->data.lastLiveEvent, 0);
  EXPECT_EQ(events, (std::vector<int>{-1}));

  // With infinite lives a recharge is still bought and counted, but it must not turn -1 into 0.
  ASSERT_TRUE(pd->BuyPowerup(&items["shop_one_life_recharge"]));
  EXPECT_EQ(pd->lifes(), -1);
  EXPECT_EQ(pd->GetPowerupBuyCount("shop_one_life_recharge"), 2);

  // A later maximum increase ends infinite lives with an empty, recharging row.
  ASSERT_TRUE(pd->BuyPowerup(&items["shop_4_lifes"]));
  // The maximum becomes 5, one above the 4 reached before, although it read -1 in between. The row
  // starts at 0 with the recharge time set, so the lives come back one by one.
  EXPECT_EQ(pd->maxLifes(), 5);
  EXPECT_EQ(pd->lifes(), 0);
  EXPECT_NE(pd->data.lastLiveEvent, 0);
}

TEST_F(PurchaseTest, SkipLevelCountsAsAWin) {
  Powerup* skip = Item("powerup_skip_level", Powerup::Currency::Diamond, 10);
  pd->SetDiamonds(10);
  pd->SetLifes(2);
  // The level to skip is taken from this stored index, not from a call argument.
  Prefs::SetInt("currentlevelindex", 7);
  int skipped = 0;
  PlayerData::LevelSkipped.Subscribe(this, [&] { ++skipped; });
  ASSERT_TRUE(pd->BuyPowerup(skip));
  const PlayerData::LevelData* l = pd->LevelDataFor(7);
  // The skip is stored as a win with one coin and no stars. That coin is also paid out, and the
  // win gives a life back, 2 to 3.
  EXPECT_EQ(l->bestCoins, 1);
  EXPECT_EQ(l->stars, 0);
  EXPECT_EQ(l->winCount, 1);
  EXPECT_EQ(pd->coins(), 1);
  EXPECT_EQ(pd->diamonds(), 0);
  EXPECT_EQ(pd->lifes(), 3);
  EXPECT_EQ(skipped, 1);
  // No level is current after a skip.
  EXPECT_EQ(pd->currentLevelIndex, -1);
}

TEST_F(PurchaseTest, SkipOfALevelOutsideTheChaptersIsRefusedBeforePayment) {
  Powerup* skip = Item("powerup_skip_level", Powerup::Currency::Diamond, 10);
  const int count = LevelHandOff::LevelCount();
  ASSERT_GE(count, 28) << "the chapters hold at least chapter one";
  // Valid indices run from 0 to count - 1. These are the first one past the end, one further off,
  // one so large that growing the list to it would take far too much memory, and a negative one.
  for (int index : {count, count + 500, 2'000'000'000, -1}) {
    SCOPED_TRACE(index);
    pd->SetDiamonds(10);
    Prefs::SetInt("currentlevelindex", index);
    LogCapture log;
    EXPECT_FALSE(pd->BuyPowerup(skip));
    EXPECT_EQ(pd->diamonds(), 10);
    // Checks that the refusal comes before the list of levels is grown to reach the index.
    EXPECT_TRUE(pd->data.levels.empty());
    EXPECT_TRUE(log.ContainsPrefix("No level " + std::to_string(index) + " to skip"));
    EXPECT_FALSE(Prefs::HasKey("reward_requested"));
  }
  // The last level of the chapters can still be skipped.
  Prefs::SetInt("currentlevelindex", count - 1);
  EXPECT_TRUE(pd->BuyPowerup(skip));
  // The list is grown just far enough to hold index count - 1, so it has count entries.
  ASSERT_EQ(pd->data.levels.size(), static_cast<size_t>(count));
  EXPECT_EQ(pd->data.levels.back().bestCoins, 1);
}

TEST_F(PurchaseTest, BusHandlersAddCurrency) {
  pd->SetCoins(10);
  EventDispatcher::EmitReceivedExtraCoins(15);
  EXPECT_EQ(pd->coins(), 25);
  int diamondEvents = 0;
  pd->DiamondsChanged.Subscribe(this, [&](int) { ++diamondEvents; });
  // The caught diamond is marked on the level started last, so a level has to be started first.
  pd->LevelStarted(2);
  EventDispatcher::EmitReceivedDiamonds(1);
  EXPECT_EQ(pd->diamonds(), 1);
  // Diamonds received during play raise the balance without raising DiamondsChanged.
  EXPECT_EQ(diamondEvents, 0);
  EXPECT_TRUE(pd->LevelDataFor(2)->diamondCaught);
  EXPECT_FALSE(pd->LevelDataFor(1)->diamondCaught);
}

// Every way of adding currency has to stop at the ends of int, because signed overflow is
// undefined and in practice would turn a full wallet negative. A price of -1000 belongs here too:
// paying it adds 1000.
TEST_F(PurchaseTest, CurrencyAdditionsStopAtTheEndsOfTheRange) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  Item("shop_coins_100k", Powerup::Currency::Coin, 0, 100000);
  Item("shop_100_diamonds", Powerup::Currency::Coin, 0, 100);
  Item("powerup_free_money", Powerup::Currency::Coin, -1000);  // a damaged asset's price
  struct Case {
    const char* name;
    int coins, diamonds;
    // std::function rather than a plain pointer, because some of the cases capture the profile.
    std::function<void()> act;
    int wantCoins, wantDiamonds;
  } cases[] = {
      {"cheat", kMax - 5, kMax, [&] { pd->Cheat(); }, kMax, kMax},
      {"extra coins", kMax - 5, 0, [] { EventDispatcher::EmitReceivedExtraCoins(100); }, kMax, 0},
      {"diamond reward", 0, kMax - 1, [] { EventDispatcher::EmitReceivedDiamonds(5); }, 0, kMax},
      {"negative diamonds", 0, kMin + 2, [] { EventDispatcher::EmitReceivedDiamonds(-5); }, 0, kMin},
      {"coin pack", kMax - 10, 0, [&] { pd->BuyPowerup(&items["shop_coins_100k"]); }, kMax, 0},
      {"diamond pack", 0, kMax - 10, [&] { pd->BuyPowerup(&items["shop_100_diamonds"]); }, 0, kMax},
      {"negative price", kMax - 10, 0, [&] { pd->BuyPowerup(&items["powerup_free_money"]); }, kMax, 0},
      {"level win", kMax - 10, 0, [&] { pd->StoreCoins(0, kMax, 3); }, kMax, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A win pays only what exceeds the level's previous best, so bests left by an earlier case
    // would change the gain.
    pd->data.levels.clear();
    pd->SetCoins(c.coins);
    pd->SetDiamonds(c.diamonds);
    c.act();
    EXPECT_EQ(pd->coins(), c.wantCoins);
    EXPECT_EQ(pd->diamonds(), c.wantDiamonds);
  }
  // A level's previous best from a damaged file cannot push the gain past the range either.
  pd->SetCoins(0);
  // The gain would be the largest int minus the smallest, 2^32 - 1, which does not fit an int even
  // before it is added to the balance.
  pd->LevelDataFor(1)->bestCoins = kMin;
  pd->StoreCoins(1, kMax, 1);
  EXPECT_EQ(pd->coins(), kMax);
}

// Killed at any moment of a run of purchases, the files on disk hold, for every coin paid, an
// item waiting to be used: the price may come back, a paid item never goes missing.
TEST_F(PurchaseTest, PurchaseKilledAtAnyMomentLosesNeitherPriceNorItem) {
  // At a price of 3 the wallet lasts for 333,333 purchases, so the child is still buying when it
  // is killed.
  constexpr int kStart = 1'000'000;
  Powerup* item = Item("powerup_sweep", Powerup::Currency::Coin, 3);
  int paidRounds = 0;
  for (int round = 0; round < 20; ++round) {
    // Each child buys from what is on disk now: nothing bought, the full wallet.
    pd->data.powerupBuysKeys.clear();
    // Cleared along with the keys, since the two lists are matched by position.
    pd->data.powerupBuysCounts.clear();
    Prefs::DeleteKey("powerup_sweep");
    ASSERT_TRUE(Prefs::Save());
    pd->SetCoins(kStart);
    // The purchases happen in a child process, so the parent's own profile does not change; only
    // the files tell what was done.
    ASSERT_TRUE(KillMidWork(round, [&](const std::function<void()>& finished) {
      Log::SetStderr(false);
      while (pd->BuyPowerup(item)) finished();
    })) << "the child stopped buying by itself";

    PlayerData::Data onDisk;
    ASSERT_TRUE(PlayerData::Decode(*Files::ReadAll(SavePath()), onDisk, nullptr));
    // Forgets the values held by this process, so the stock is read from what the child saved.
    Prefs::Unload();
    // For example, 999,970 coins on disk mean 30 / 3 = 10 items paid for. Then 10 or 11 may be
    // waiting, because an item can reach the disk before its price does, but 9 would be a paid
    // item lost.
    const long long paid = (kStart - static_cast<long long>(onDisk.coins)) / 3;
    const int waiting = Prefs::GetInt("powerup_sweep");
    SCOPED_TRACE(testing::Message() << "round " << round << ": paid " << paid << ", waiting " << waiting);
    // A remainder would mean that part of a price was written.
    EXPECT_EQ((kStart - onDisk.coins) % 3, 0);
    EXPECT_GE(waiting, paid);
    if (paid > 0) ++paidRounds;
  }
  // Rounds killed before the first payment pass trivially, so at least one has to get further.
  EXPECT_GT(paidRounds, 0) << "no purchase was ever paid, so nothing was tested";
}

TEST_F(PurchaseTest, AuthoredItemsLoad) {
  for (const char* path : {"Powerups/Luck", "Powerups/Sweep", "Powerups/Freeze", "Powerups/Bombs"})
    EXPECT_NE(Powerup::Load(path), nullptr) << path;
  const Powerup* second = Powerup::Load("Powerups/Timer1second");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->prefsKey, "shop_1_second");
  for (const char* key : {"shop_coins_500", "shop_coins_10k", "shop_coins_100k", "shop_10_diamonds", "shop_25_diamonds",
                          "shop_50_diamonds", "shop_100_diamonds", "shop_4_lifes", "shop_infinite_hearts",
                          "shop_one_life_recharge", "shop_all_life_recharge", "powerup_skip_level"}) {
    // Asserted before the lookup below, because operator[] would insert a null entry for a missing
    // key and the arrow would then follow it.
    ASSERT_TRUE(pd->powerups.count(key)) << key;
    EXPECT_NE(pd->powerups[key]->icon, nullptr) << key;
  }
}

}  // namespace
}  // namespace velmora::test
