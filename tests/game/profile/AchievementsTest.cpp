/*
 * Drives the component that turns game events and profile state into achievements, with its
 * banners and its list dialog. Events or profile values go in; a test then reads the row, its
 * Prefs flag, the counters or the banners under the overlay. Flags and counters live in Prefs, so
 * what one component stores is what the next one attached starts from. Stored values and profile
 * conditions must therefore be in place before the component is attached, while events count only
 * afterwards.
 */
#include <nlohmann/json.hpp>

#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameManager.h"
#include "game/playfield/Bomb.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FallingDiamond.h"
#include "game/profile/Achievement.h"
#include "game/profile/AchievementNotification.h"
#include "game/profile/Achievements.h"
#include "game/profile/AchievementsDialog.h"
#include "game/profile/ProfileFixture.h"
#if __has_include("game/dialogs/ContinueDialog.h")
#include "game/dialogs/ContinueDialog.h"
#endif

namespace velmora::test {
namespace {

// Holds the profile and the overlay, both created before any Achievements component starts.
class AchievementsTest : public ProfileTest {
 protected:
  PlayerData* pd = nullptr;
  GameObject* overlay = nullptr;
  void SetUp() override {
    ProfileTest::SetUp();
    pd = MakeProfile();
    // Achievements is never handed this object, yet its banners are expected beneath it, so keep
    // the name unchanged.
    overlay = GameObject::Create("CanvasOverlay");
  }
  // The Step lets the new component start: stored counters and flags are read and profile
  // conditions tested before the pointer is returned. Anything that should count at start must be
  // set before this call.
  static Achievements* Attach() {
    Achievements* a = GameObject::Create("Level")->AddComponent<Achievements>();
    Step();
    return a;
  }
  // Needs both the flag in memory and the stored one, so a row that was marked but not saved
  // fails. An unknown title gives false, so spell titles exactly in negative checks.
  bool Achieved(const Achievements* a, const char* title) const {
    const Achievements::Achievement* x = a->Find(title);
    return x && x->achieved && Prefs::GetInt(x->prefsKey()) == 1;
  }
  // Lists the banner texts in hierarchy order. A banner without a text adds an empty entry, so the
  // size is still the number of banners.
  std::vector<std::string> Banners() const {
    std::vector<std::string> out;
    for (auto* n : overlay->GetComponentsInChildren<AchievementNotification>())
      out.push_back(n->text ? n->text->text : "");
    return out;
  }
};

TEST_F(AchievementsTest, StoredCounterAnIntCannotHoldStartsFromItsDefaultWithAWarning) {
  // 4294967297 is 2^32 + 1, which a plain cut to 32 bits would turn into 1. Expecting 0 below
  // tells the default from a truncated value, and totalPlays shows that one bad counter does not
  // cost the others.
  Prefs::SetString("achievements", R"({"totalCollected": 4294967297, "totalPlays": 12})");
  LogCapture log;
  Achievements* a = Attach();
  EXPECT_EQ(a->totalCollected, 0);
  EXPECT_EQ(a->totalPlays, 12);
  EXPECT_TRUE(log.ContainsPrefix("The stored achievement counter totalCollected holds 4294967297"));
}

TEST_F(AchievementsTest, ListHasTheTwentyEightInOrderWithTheirKeys) {
  Achievements* a = Attach();
  // An assertion, because the indexed reads below need the full list.
  ASSERT_EQ(a->achievements.size(), 28u);
  EXPECT_EQ(a->achievements.front().title, "First star");
  EXPECT_EQ(a->achievements[5].title, "Who wants to live forever");
  EXPECT_EQ(a->achievements[5].prefsKey(), "Who_wants_to_live_forever");
  EXPECT_EQ(a->achievements[19].title, "Glory");
  EXPECT_EQ(a->achievements.back().title, "Bright skies");
  EXPECT_EQ(a->achievements.back().description, "Got 250 stars total");
  // Spaces become underscores and the apostrophe is dropped. The result is the key under which
  // players' flags are stored, so another rule would lose the flags already saved.
  EXPECT_EQ(Achievements::Achievement("Don't stop me now", "").prefsKey(), "Dont_stop_me_now");
  for (const auto& x : a->achievements) EXPECT_FALSE(x.achieved) << x.title;
}

TEST_F(AchievementsTest, BigCollectionAnnouncesBothInOrder) {
  Achievements* a = Attach();
  LogCapture log;
  // One collection of 7 satisfies two rows at once, and the banners must keep that order.
  EventDispatcher::EmitTilesCollected("gem-red", 7);
  EXPECT_TRUE(Achieved(a, "Hidden treasure"));
  EXPECT_TRUE(Achieved(a, "Not dwarves"));
  EXPECT_EQ(Banners(), (std::vector<std::string>{"Achieved: Hidden treasure", "Achieved: Not dwarves"}));
  EXPECT_EQ(a->totalCollected, 7);
  // Another big collection must add neither a log line nor a banner for rows already achieved.
  EventDispatcher::EmitTilesCollected("gem-red", 5);
  EXPECT_EQ(log.Count("ACHIEVEMENT activated: Hidden treasure"), 1);
  EXPECT_EQ(Banners().size(), 2u);
}

TEST_F(AchievementsTest, CounterThresholdsFireOnceWhenCrossed) {
  Achievements* a = Attach();
  // The counter is set by hand so that 98 + 2 lands exactly on 100. A collection of 2 is too small
  // for "Hidden treasure", so only the running total is at work.
  a->totalCollected = 98;
  EventDispatcher::EmitTilesCollected("gem-red", 2);
  EXPECT_TRUE(Achieved(a, "Hundred stacked"));
  EXPECT_EQ(a->totalCollected, 100);
  EXPECT_FALSE(Achieved(a, "Hidden treasure"));

  // 995 + 4 = 999 stays one short; the single tile after it reaches 1000.
  a->totalCollected = 995;
  EventDispatcher::EmitTilesCollected("gem-red", 4);
  EXPECT_FALSE(Achieved(a, "Millenial"));
  EventDispatcher::EmitTilesCollected("gem-red", 1);
  EXPECT_TRUE(Achieved(a, "Millenial"));
  EXPECT_FALSE(Achieved(a, "10K"));
}

TEST_F(AchievementsTest, PlaysAndStarsCountWinsAndLosses) {
  Achievements* a = Attach();
  // A lost life and a finished level both count as a play: 98 becomes 99, then 100.
  a->totalPlays = 98;
  EventDispatcher::EmitLoseLife(3);
  EXPECT_FALSE(Achieved(a, "Dedication"));
  EventDispatcher::EmitLevelFinished(3, 10, 1);
  EXPECT_EQ(a->totalPlays, 100);
  EXPECT_TRUE(Achieved(a, "Dedication"));
  EXPECT_FALSE(Achieved(a, "Real dedication"));

  // The star total is summed from the profile when a level finishes: 34 levels with 3 stars give
  // 102. The 2 passed with the event is not added on top. 102 passes the row for a hundred but not
  // the one for 250.
  for (int i = 0; i < 34; ++i) pd->LevelDataFor(i)->stars = 3;
  EventDispatcher::EmitLevelFinished(5, 10, 2);
  EXPECT_EQ(a->totalStars, 102);
  EXPECT_TRUE(Achieved(a, "Full of stars"));
  EXPECT_FALSE(Achieved(a, "Bright skies"));
}

TEST_F(AchievementsTest, FirstLevelGivesFirstStarOnlyAndOthersNailIt) {
  Achievements* a = Attach();
  EventDispatcher::EmitLevelFinished(0, 10, 3);
  EXPECT_TRUE(Achieved(a, "First star"));
  EXPECT_FALSE(Achieved(a, "Nailed it"));
  EventDispatcher::EmitLevelFinished(4, 10, 2);
  EXPECT_FALSE(Achieved(a, "Nailed it"));
  // The same level finished with 2 was not enough; a later finish with 3 still earns the row.
  EventDispatcher::EmitLevelFinished(4, 10, 3);
  EXPECT_TRUE(Achieved(a, "Nailed it"));
}

TEST_F(AchievementsTest, PlayEventsActivateTheirRow) {
  Achievements* a = Attach();
  // The lambdas capture nothing, so they convert to plain function pointers; the events they raise
  // are static and need no object.
  struct Case {
    const char* title;
    void (*raise)();
  } cases[] = {
      {"Blow it up", [] { Bomb::Explosion.Raise(); }},
      {"Blow up all of them", [] { Bomb::ChainReaction.Raise(); }},
      {"Fireworks", [] { EventDispatcher::EmitFireworksLaunched(nullptr); }},
      {"Unchain my heart", [] { ClickHandler::Unchain.Raise(); }},
      {"Ice breaker", [] { ClickHandler::Unfreeze.Raise(); }},
      {"What a catch", [] { FallingDiamond::DiamondCatch.Raise(); }},
      {"Stuffz", [] { GameManager::PowerupActivated.Raise(); }},
#if __has_include("game/dialogs/ContinueDialog.h")
      {"Never give up", [] { ContinueDialog::ContinuePlay.Raise(); }},
      {"Who wants to live forever", [] { ContinueDialog::DontContinuePlay.Raise(); }},
#endif
  };
  // Checking each row before its own event also catches an earlier event that activates the wrong
  // row.
  for (const Case& c : cases) {
    EXPECT_FALSE(Achieved(a, c.title)) << c.title;
    c.raise();
    EXPECT_TRUE(Achieved(a, c.title)) << c.title;
  }
  // No frame passes between the events, so no banner has expired and the count must match the
  // table, with or without the two conditional rows.
  EXPECT_EQ(Banners().size(), std::size(cases));
}

TEST_F(AchievementsTest, StoredFlagsAreNotAnnouncedAgain) {
  // Stored before Attach, because flags are read when the component starts.
  Prefs::SetInt("Blow_it_up", 1);
  LogCapture log;
  Achievements* a = Attach();
  EXPECT_TRUE(log.Contains("Achievement Blow it up already acquired"));
  Bomb::Explosion.Raise();
  EXPECT_TRUE(Banners().empty());
  EXPECT_FALSE(log.Contains("ACHIEVEMENT activated: Blow it up"));
  EXPECT_TRUE(a->Find("Blow it up")->achieved);
}

TEST_F(AchievementsTest, ProfileConditionsAreTestedAtStartOnly) {
  Achievements* a = Attach();
  // 12000 coins meet two of the three coin rows, but the running component does not look again.
  // Only the second one, started with the coins already there, grants them.
  pd->SetCoins(12000);
  EXPECT_FALSE(Achieved(a, "Pocket money"));
  Destroy(a->gameObject());
  Step();
  Achievements* b = Attach();
  EXPECT_TRUE(Achieved(b, "Pocket money"));
  EXPECT_TRUE(Achieved(b, "Being rich"));
  EXPECT_FALSE(Achieved(b, "A real fortune"));
}

TEST_F(AchievementsTest, BigStepNeedsAllOfChapterOne) {
  // Fills levels 0 to 26 and leaves out index 27, the last of the 28 that the row needs. Setting
  // it to 1 afterwards shows that any positive best is enough, not just the 5 used here.
  for (int i = 0; i < 27; ++i) pd->LevelDataFor(i)->bestCoins = 5;
  Achievements* a = Attach();
  EXPECT_FALSE(Achieved(a, "Big step"));
  Destroy(a->gameObject());
  pd->LevelDataFor(27)->bestCoins = 1;
  Step();
  EXPECT_TRUE(Achieved(Attach(), "Big step"));
}

TEST_F(AchievementsTest, CountersAreStoredAsJsonAndReadBack) {
  Achievements* a = Attach();
  EventDispatcher::EmitTilesCollected("gem-red", 3);
  EventDispatcher::EmitLoseLife(1);
  Destroy(a->gameObject());
  Step();
  // The text is compared exactly: nlohmann::json writes object keys in sorted order and dump
  // without an indent adds no spaces.
  EXPECT_EQ(Prefs::GetString("achievements"), R"({"totalCollected":3,"totalPlays":1,"totalStars":0})");
  // Counters missing from the stored object start from 0 again.
  Prefs::SetString("achievements", R"({"totalPlays":41})");
  Achievements* b = Attach();
  EXPECT_EQ(b->totalPlays, 41);
  EXPECT_EQ(b->totalCollected, 0);
}

TEST_F(AchievementsTest, CountersAtTheIntMaximumStayThereAndAreStoredSo) {
  // 2147483640 + 9 would pass the largest int by 2, and totalPlays is already at it before two
  // more plays arrive. Both must stop there instead of wrapping to negative.
  Prefs::SetString("achievements", R"({"totalCollected":2147483640,"totalPlays":2147483647,"totalStars":0})");
  Achievements* a = Attach();
  EventDispatcher::EmitTilesCollected("gem-red", 9);
  EventDispatcher::EmitLoseLife(1);
  EventDispatcher::EmitLevelFinished(1, 10, 1);
  EXPECT_EQ(a->totalCollected, 2147483647);
  EXPECT_EQ(a->totalPlays, 2147483647);
  EXPECT_TRUE(Achieved(a, "Fanatical"));
  Destroy(a->gameObject());
  Step();
  auto stored = nlohmann::json::parse(Prefs::GetString("achievements"));
  EXPECT_EQ(stored["totalCollected"], 2147483647);
  EXPECT_EQ(stored["totalPlays"], 2147483647);
}

TEST_F(AchievementsTest, NotificationFadesInStaysAndGoes) {
  AchievementNotification n;
  struct Case {
    float t, alpha;
  } cases[] = {{0, 0}, {0.5f, 0.5f}, {1, 1}, {3, 1}, {3.5f, 0.5f}, {4, 0}};
  // The alpha depends only on the banner's age: it rises during the first second, holds until 3
  // and falls to 0 at 4. So 0.5 and 3.5 both give one half.
  for (const Case& c : cases) EXPECT_NEAR(n.AlphaAt(c.t), c.alpha, 1e-5f) << c.t;

  Attach();
  Bomb::Explosion.Raise();
  ASSERT_EQ(Banners().size(), 1u);
  GameObject* banner = overlay->GetComponentInChildren<AchievementNotification>()->gameObject();
  // The Ref turns false when the banner is destroyed; the raw pointer would not show that.
  Ref<GameObject> ref(banner);
  StepSeconds(0.5);
  EXPECT_NEAR(banner->GetComponent<CanvasGroup>()->alpha, 0.5f, 0.05f);
  StepSeconds(2.0);
  EXPECT_FLOAT_EQ(banner->GetComponent<CanvasGroup>()->alpha, 1);
  // Paused game time holds it.
  Time::timeScale = 0;
  // Five seconds exceed the banner's whole life of four, so it survives only because its age
  // follows scaled time.
  StepSeconds(5);
  EXPECT_TRUE(ref);
  Time::timeScale = 1;
  // 0.5 + 2.0 + 1.45 = 3.95 seconds of running time, just short of the end; the next 0.1 passes
  // it.
  StepSeconds(1.45);
  EXPECT_TRUE(ref);
  StepSeconds(0.1);
  EXPECT_FALSE(ref);
}

// A dialog opened while a banner shows is drawn first: its dimmed backdrop does not grey the
// banner out.
TEST_F(AchievementsTest, ABannerShowingStaysOverADialogOpenedAfterIt) {
  Attach();
  Bomb::Explosion.Raise();
  StepSeconds(0.5);
  // Created after the banner, the dialog becomes the last child and would be drawn over it. The
  // Step below gives the banner a frame to move back to the end.
  GameObject* dialog = GameObject::Create("Dialog", overlay);
  GameObject::Create("Backdrop", dialog);
  Step();
  GameObject* banner = overlay->GetComponentInChildren<AchievementNotification>()->gameObject();
  EXPECT_EQ(overlay->transform().Children().back(), &banner->transform());
  EXPECT_EQ(dialog->transform().SiblingIndex(), 0);
}

TEST_F(AchievementsTest, BannersThatFireTogetherShowOneAfterTheOther) {
  Attach();
  EventDispatcher::EmitTilesCollected("gem-red", 7);
  auto banners = overlay->GetComponentsInChildren<AchievementNotification>();
  ASSERT_EQ(banners.size(), 2u);
  Ref<GameObject> first(banners[0]->gameObject()), second(banners[1]->gameObject());
  auto alpha = [](const Ref<GameObject>& b) { return b->GetComponent<CanvasGroup>()->alpha; };
  bool overlapped = false;
  ASSERT_TRUE(StepUntil([&] {
    // The first Ref is tested before its alpha is read, since it is empty once the banner is
    // destroyed. Overlap is sampled on each step, so even one shared frame is caught.
    overlapped |= first && alpha(first) > 0 && alpha(second) > 0;
    return !first;
  }, 10));
  EXPECT_FALSE(overlapped) << "the second banner showed while the first still did";
  ASSERT_TRUE(second);
  EXPECT_TRUE(StepUntil([&] { return alpha(second) == 1; }, 2)) << "the second follows once the first is gone";
  // From full alpha the second banner has about two seconds of hold and one of fade left, which
  // the limit of 4 covers.
  EXPECT_TRUE(StepUntil([&] { return !second; }, 4));
}

TEST_F(AchievementsTest, DialogListsEveryRowWithItsState) {
  Prefs::SetInt("Fireworks", 1);
  GameObject* holder = GameObject::Create("AchievementsDialog");
  GameObject* container = GameObject::Create("Content", holder);
  // The height of 10 is a placeholder the dialog must replace, while the width of 500 must
  // survive.
  container->AddComponent<UIRect>()->sizeDelta = {500, 10};
  holder->AddComponent<Achievements>();
  holder->AddComponent<AchievementsDialog>()->achievementsContainer = container;
  Step();
  // Achievement is the row component in the dialog, not the list entry type
  // Achievements::Achievement.
  auto rows = container->GetComponentsInChildren<Achievement>(true);
  ASSERT_EQ(rows.size(), 28u);
  EXPECT_EQ(rows[0]->title->text, "First star");
  EXPECT_EQ(rows[27]->description->text, "Got 250 stars total");
  Achievement* fireworks = rows[8];
  EXPECT_EQ(fireworks->title->text, "Fireworks");
  EXPECT_TRUE(fireworks->achieved->ActiveSelf());
  EXPECT_EQ(fireworks->GetComponent<Image>()->color, Color(1, 1, 1, 1));
  EXPECT_FALSE(rows[0]->achieved->ActiveSelf());
  EXPECT_EQ(rows[0]->GetComponent<Image>()->color, Color(0.5f, 0.5f, 0.5f, 1));
  UIRect* c = container->GetComponent<UIRect>();
  // The container grows to the height of 28 rows, so it is as tall as its whole content.
  EXPECT_FLOAT_EQ(c->sizeDelta.y, 28 * rows[0]->GetComponent<UIRect>()->sizeDelta.y);
  EXPECT_FLOAT_EQ(c->sizeDelta.x, 500);
}

}  // namespace
}  // namespace velmora::test
