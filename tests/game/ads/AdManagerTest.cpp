/*
 * Runs the ad manager over the local ad platform, frame by frame, and checks when advertisements
 * may show, when they reward, and when the consent form comes up. A test calls Start() to make the
 * profile and then the manager, moves the clock or presses a card's controls, and waits with
 * WaitFor until a log line, a card or an event appears. The fixture writes reward, continue and
 * resume events into one list, so tests can check their order and number. Settings, save files and
 * consent files must be in place before the object that reads them is made.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Assets.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/BuildSettings.h"
#include "engine/Time.h"
#include "engine/ads/LocalAdPlatform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdManager.h"
#include "game/dialogs/AgeDialog.h"
#include "game/dialogs/AutoAnswer.h"
#include "game/dialogs/ContinueDialog.h"
#include "game/dialogs/DoubleCoins.h"
#include "game/goals/Timer.h"
#include "game/play/EventDispatcher.h"
#include "game/profile/PlayerData.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using Strings = std::vector<std::string>;

// The first scene's single instances as the game makes them (profile, then the ad manager
// with its cards) over the local platform, an overlay for dialogs, and a record of events.
class AdManagerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // These events are static and outlive a test, so listeners left from an earlier one are
    // dropped before this one subscribes.
    AgeDialog::AgeSelected.Clear();
    ContinueDialog::ContinuePlay.Clear();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    overlay = GameObject::Create("CanvasOverlay");
    overlay->AddComponent<Canvas>();
    ContinueDialog::ContinuePlay.Subscribe(this, [this] { events.push_back("ContinuePlay"); });
    EventDispatcher::GameResumed.Subscribe(this, [this] { events.push_back("GameResumed"); });
  }
  void TearDown() override {
    AgeDialog::AgeSelected.Clear();
    ContinueDialog::ContinuePlay.Clear();
    // The time scale and the automatic answers are global too. A scale left at 0 would stop the
    // game clock for the tests that follow.
    Time::timeScale = 1;
    AutoAnswer::enabled = false;
    AutoAnswer::ads = false;
    EngineTest::TearDown();
  }
  // Kept apart from SetUp() so that a test can first write a save file or change settings. The
  // profile comes before the manager, and the last Step() lets both begin.
  void Start() {
    profile = Assets::Instantiate("PlayerData")->GetComponent<PlayerData>();
    ads = Assets::Instantiate("Ads/AdManager")->GetComponent<AdManager>();
    ads->RewardSuccess.Subscribe(this, [this] { events.push_back("RewardSuccess"); });
    Step();
  }
  // Runs frames until the condition holds; false after a generous deadline.
  static bool WaitFor(const std::function<bool()>& done, double seconds = 30) {
    // Counts unscaled time, so the deadline is still reached while a dialog holds timeScale at 0.
    // If the condition already holds, no frame is run.
    const double end = Time::unscaledTime + seconds;
    while (!done() && Time::unscaledTime < end) Step();
    return done();
  }
  // Valid only while the local platform is in use, since the pointer is followed without a check.
  static ads::LocalAdPlatform& Local() { return *ads::Local(); }
  bool RewardedLoaded() { return WaitFor([this] { return ads->CanShowRewarded(); }); }
  // Time::time as the game clock would read it, then one frame for the answers.
  static void GameTime(double t) { Time::time = t; }

  GameObject* overlay = nullptr;
  PlayerData* profile = nullptr;
  // Shares its name with the namespace. Before :: C++ looks up only namespaces and types, so
  // ads::Platform() still means the namespace and ads->ShowRewarded() this pointer.
  AdManager* ads = nullptr;
  Strings events;
};

TEST_F(AdManagerTest, InterstitialsWaitFiveMinutesOfGameTimeAfterAnyAd) {
  Start();
  ASSERT_TRUE(WaitFor([] { return ads::Platform().IsLoaded(ads::kInterstitial); }));
  LogCapture log;
  // With no advertisement shown yet the last one counts as time 0, so the wait applies from the
  // start of the game: 120 is less than 300.
  GameTime(120);
  EXPECT_FALSE(ads->ShowInterstitial());
  EXPECT_TRUE(log.Contains("AdManager: Show interstitial, last ad shown: 0 time now is: 120 diff: 120"));
  EXPECT_TRUE(log.Contains("Have to wait 300 seconds before showing ad, skipping"));
  EXPECT_FALSE(Local().Card());

  GameTime(400);
  EXPECT_TRUE(ads->ShowInterstitial());
  EXPECT_TRUE(log.Contains("IsLoaded: True"));
  ASSERT_TRUE(WaitFor([&] { return log.Contains("Interstitial opened"); }));
  // The half second of slack covers the game time that passes in the frames until the card opens.
  EXPECT_NEAR(ads->lastAdShown, 400, 0.5);
  EXPECT_FALSE(Local().CloseCard()) << "closable only after a few seconds";
  ASSERT_TRUE(WaitFor([] { return Local().CardClosable(); }));
  ASSERT_TRUE(Local().CloseControl()->GetComponent<Button>()->Press());
  ASSERT_TRUE(WaitFor([&] { return log.Contains("Interstitial closed"); }));

  // Counted from about 400, this is 299 seconds, one short of the wait, and 701 is one past it.
  // The time the card stayed open does not lengthen the wait.
  GameTime(699);
  EXPECT_FALSE(ads->ShowInterstitial());
  GameTime(701);
  // The first card is used up, so the next must have loaded, or the refusal would say nothing
  // about the clock.
  ASSERT_TRUE(WaitFor([] { return ads::Platform().IsLoaded(ads::kInterstitial); }));
  EXPECT_TRUE(ads->ShowInterstitial());
  ASSERT_TRUE(WaitFor([] { return Local().CardClosable(); }));
  Local().CloseCard();

  // A rewarded advertisement closed at 650 holds the next interstitial until 950.
  ASSERT_TRUE(RewardedLoaded());
  // This sets the clock back from 701, and the manager must take the new time although it is
  // earlier than the last one it stored.
  GameTime(650);
  ads->ShowRewarded();
  ASSERT_TRUE(WaitFor([] { return Local().Card() != nullptr; }));
  Local().CloseCard();
  // A rewarded card closed early pays nothing but still counts as an advertisement for the wait:
  // 949 is 299 seconds after it, 951 is 301.
  ASSERT_TRUE(WaitFor([&] { return log.Contains("REWARDED video closed, finished: False"); }));
  EXPECT_NEAR(ads->lastAdShown, 650, 0.5);
  GameTime(949);
  EXPECT_FALSE(ads->ShowInterstitial());
  GameTime(951);
  EXPECT_TRUE(ads->ShowInterstitial());
}

TEST_F(AdManagerTest, OnlyARewardedCardWatchedToTheEndRewards) {
  Start();
  ASSERT_TRUE(RewardedLoaded());
  LogCapture log;
  EXPECT_TRUE(ads->ShowRewarded());
  ASSERT_TRUE(WaitFor([] { return Local().Card() != nullptr; }));
  // Unlike the interstitial, a rewarded card can be closed at once. The price of doing so is the
  // reward.
  EXPECT_TRUE(Local().CloseCard());  // early
  ASSERT_TRUE(WaitFor([&] { return log.Contains("REWARDED video closed, finished: False"); }));
  EXPECT_TRUE(events.empty());

  ASSERT_TRUE(RewardedLoaded());
  ads->ShowRewarded();
  // Nobody closes this card: it runs to its end and goes away by itself, which is what makes it
  // count as finished.
  ASSERT_TRUE(WaitFor([&] { return log.Contains("REWARDED video closed, finished: True"); }));
  EXPECT_TRUE(log.Contains("REWARDED video finished, reward: 1 x reward"));
  EXPECT_EQ(events, Strings{"RewardSuccess"});
  EXPECT_FALSE(Local().Card());
  // The profile's reward step heard it too, with nothing pending.
  EXPECT_TRUE(log.Contains("Invalid reward, escaping"));
}

TEST_F(AdManagerTest, AnAdItemIsGrantedOnlyAfterItsAdvertisement) {
  Start();
  profile->SetLifes(1);
  const Powerup* life = profile->powerups.at("shop_one_life_recharge");
  ASSERT_EQ(life->currency, Powerup::Currency::Ad);
  ASSERT_TRUE(RewardedLoaded());
  EXPECT_TRUE(profile->BuyPowerup(life));
  // The wanted item is kept in the preferences until its reward arrives, so the reward step knows
  // what to grant.
  EXPECT_EQ(Prefs::GetString("reward_requested"), "shop_one_life_recharge");
  ASSERT_TRUE(WaitFor([] { return Local().Card() != nullptr; }));
  Local().CloseCard();
  ASSERT_TRUE(WaitFor([this] { return ads->CanShowRewarded(); }));
  EXPECT_EQ(profile->lifes(), 1);
  // Closing early leaves the request standing but grants nothing. Only the finished card below
  // raises the lives from 1 to 2 and clears it.
  EXPECT_EQ(Prefs::GetString("reward_requested"), "shop_one_life_recharge");

  profile->BuyPowerup(life);
  ASSERT_TRUE(WaitFor([this] { return !events.empty(); }));
  EXPECT_EQ(profile->lifes(), 2);
  EXPECT_EQ(Prefs::GetString("reward_requested"), "");
}

TEST_F(AdManagerTest, TheConsentFormWaitsForAnAgeOfSixteen) {
  Start();
  LogCapture log;
  // The form must be loaded before its absence means anything, otherwise the checks below would
  // pass simply because it was not ready.
  ASSERT_TRUE(WaitFor([this] { return ads->consentForm && ads->consentForm->IsLoaded(); }));
  // This is the age of a profile that has not been asked yet. It lies below sixteen, so the form
  // holds back.
  EXPECT_EQ(profile->Age(), 2);
  Step(5);
  EXPECT_FALSE(ads->consentForm->IsShowing());

  auto confirm = [&](int age) {
    // The profile gets the age before the event goes out, so a listener finds the same age in both
    // places.
    profile->SetAge(age);
    AgeDialog::AgeSelected.Raise(age);
  };
  confirm(12);
  EXPECT_TRUE(log.Contains("Setting user age to 12"));
  Step(5);
  EXPECT_FALSE(ads->consentForm->IsShowing());

  confirm(30);
  EXPECT_TRUE(ads->consentForm->IsShowing());
  ASSERT_TRUE(WaitFor([&] { return log.Contains("Consent form opened"); }));
  GameObject* form = GameObject::Find("ConsentForm");
  ASSERT_TRUE(form);
  Transform* yes = form->transform().Find("Panel/Personalised");
  ASSERT_TRUE(yes);
  ASSERT_TRUE(yes->gameObject()->GetComponent<Button>()->Press());
  ASSERT_TRUE(WaitFor([&] { return log.Contains("Consent form closed, status: PERSONALIZED"); }));
  ASSERT_TRUE(ads->currentConsent);
  EXPECT_EQ(ads->currentConsent->status, ads::ConsentStatus::Personalized);

  // The answer is kept: the next run asks no more.
  EXPECT_FALSE(ads::Platform().Consent().ShouldShowConsentDialog());
  EXPECT_NE(Files::ReadAll(Files::DataPath("ad_consent.json")).value_or("").find("\"PERSONALIZED\""), std::string::npos);
}

// An age saved on an earlier run decides at start whether the form comes up: from 16 on.
TEST_F(AdManagerTest, ASavedAgeBelowSixteenNeverSeesTheConsentForm) {
  const std::pair<int, bool> cases[] = {{3, false}, {15, false}, {16, true}, {17, true}, {30, true}};
  for (const auto& [age, shown] : cases) {
    SCOPED_TRACE(age);
    World::Get().Reset();
    App::InitForTests(DataDir());
    // An answer kept from the case before would keep the form away whatever the age, so each case
    // starts without one.
    std::filesystem::remove(Files::DataPath("ad_consent.json"));
    PlayerData::Data saved;
    saved.age = age;
    // Written after the data folder is set up and before Start(), because the profile reads its
    // save when it is made.
    ASSERT_TRUE(Files::WriteAtomic(Files::DataPath(PlayerData::saveFileName), PlayerData::Encode(saved)));
    Start();
    ASSERT_EQ(profile->Age(), age);
    ASSERT_TRUE(WaitFor([this] { return ads->consentForm && ads->consentForm->IsLoaded(); }));
    Step(30);
    EXPECT_EQ(ads->consentForm->IsShowing(), shown);
    EXPECT_EQ(GameObject::Find("ConsentForm") != nullptr, shown);
  }
}

// A damaged answer is no answer: the form asks again, and the warning says what was wrong.
TEST_F(AdManagerTest, ADamagedConsentFileIsWarnedAboutAndTheFormAsksAgain) {
  const std::string path = Files::DataPath("ad_consent.json");
  struct Case {
    std::string text, warned;
  } cases[] = {
      {R"({"status": "PERSONALIZED", "pad": ")" + std::string(1 << 20, 'p') + "\"}", "is larger than 1048576 bytes"},
      {std::string(100000, '['), "is nested deeper than 64 levels"},
      {"{\"status\": ", "is not valid JSON"},
      {"[\"PERSONALIZED\"]", "is not a JSON object"},
      {R"({"zone": "GDPR"})", "has no member status"},
      {R"({"status": 3})", "has the member status 3, not an answer"},
      {R"({"status": "MAYBE"})", "has the member status \"MAYBE\", not an answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warned);
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the platform reads it. The first text holds 1 << 20 letters and its JSON around them,
    // just over the limit of 1048576 bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    // The platform remembers what it read, so it must be made anew for each text.
    ads::ResetPlatform();
    LogCapture log;
    EXPECT_TRUE(ads::Platform().Consent().ShouldShowConsentDialog());
    EXPECT_EQ(ads::Platform().Consent().Status(), ads::ConsentStatus::Unknown);
    EXPECT_TRUE(log.ContainsPrefix("Consent file " + path + " " + c.warned)) << testing::PrintToString(log.Texts());
    EXPECT_EQ(log.Lines().size(), 1u) << "read once for both questions";
  }
  // A good answer with a zone that means nothing: kept, and the zone is named.
  std::ofstream(path, std::ios::trunc) << R"({"status": "NON_PERSONALIZED", "zone": 7})";
  ads::ResetPlatform();
  LogCapture log;
  EXPECT_FALSE(ads::Platform().Consent().ShouldShowConsentDialog());
  EXPECT_TRUE(log.ContainsPrefix("Consent file " + path + " has the member zone 7, not a zone"));
  // Kept from the first read: the file is not read again for each question.
  std::ofstream(path, std::ios::trunc) << R"({"status": "PERSONALIZED"})";
  EXPECT_EQ(ads::Platform().Consent().Status(), ads::ConsentStatus::NonPersonalized);
}

TEST_F(AdManagerTest, ASecondAdManagerDestroysItselfAndTheFirstKeepsWorking) {
  Start();
  LogCapture log;
  AdManager* second = Assets::Instantiate("Ads/AdManager")->GetComponent<AdManager>();
  (void)second;
  // The duplicate removes itself here, so its pointer must not be used afterwards.
  Step();
  EXPECT_TRUE(log.Contains("Duplicated AdManager, destroying!"));
  EXPECT_EQ(AdManager::Instance(), ads);
  ASSERT_TRUE(RewardedLoaded());
  ads->ShowRewarded();
  ASSERT_TRUE(WaitFor([this] { return !events.empty(); }));
  EXPECT_EQ(events, Strings{"RewardSuccess"});
}

TEST_F(AdManagerTest, AContinueBoughtWithAnAdvertisementGivesTheExtraTimeOnce) {
  Start();
  Timer* timer = Assets::InstantiateUnder("StopWatch", overlay)->GetComponent<Timer>();
  Step();
  EventDispatcher::EmitStartTimer(60);
  // The timer is all but empty, so the next frame runs it out, as when a player loses on time.
  timer->time = 0.01f;
  Step();
  ASSERT_TRUE(RewardedLoaded());
  events.clear();

  Time::timeScale = 0;  // as the level controller leaves it while the dialog is up
  ContinueDialog* d = Assets::InstantiateUnder("Dialogs/Continue", overlay)->GetComponent<ContinueDialog>();
  // A Ref turns false once its object is destroyed, so the test can ask below whether the dialog
  // closed itself. A plain pointer could not tell.
  Ref<GameObject> root = d->gameObject();
  Step();
  Button* watch = d->transform().Find("Panel/WatchAd")->gameObject()->GetComponent<Button>();
  ASSERT_TRUE(watch->interactable) << "a rewarded card is loaded";
  ASSERT_TRUE(watch->Press());
  ASSERT_TRUE(WaitFor([this] { return !events.empty(); }));
  // The order matters: the reward comes first, then the continue it pays for, then the game
  // resumes.
  EXPECT_EQ(events, (Strings{"RewardSuccess", "ContinuePlay", "GameResumed"}));
  EXPECT_FALSE(root);
  EXPECT_FLOAT_EQ(timer->time, 30);

  // A later advertisement, for anything else, does not continue again.
  ASSERT_TRUE(RewardedLoaded());
  ads->ShowRewarded();
  // Three events are already in the list, so a fourth is the first sign of the new card.
  ASSERT_TRUE(WaitFor([this] { return events.size() > 3; }));
  EXPECT_EQ(events.back(), "RewardSuccess");
  EXPECT_EQ(std::count(events.begin(), events.end(), "ContinuePlay"), 1);
}

TEST_F(AdManagerTest, TheAutomaticPlayerTakesTheAdvertisementOnlyWhenToldTo) {
  Start();
  profile->SetCoins(100);
  // With a card ready in both rounds, the round without one can only come from the setting.
  ASSERT_TRUE(RewardedLoaded());
  AutoAnswer::enabled = true;
  for (bool takeAds : {false, true}) {
    AutoAnswer::ads = takeAds;
    events.clear();
    const int before = profile->coins();
    DoubleCoins* d = Assets::InstantiateUnder("Dialogs/DoubleCoins", overlay)->GetComponent<DoubleCoins>();
    d->SetAmount(7);
    ASSERT_TRUE(WaitFor([this] { return std::count(events.begin(), events.end(), "GameResumed") > 0; })) << takeAds;
    // The coins stay at 100 in the first round and go to 107 in the second.
    EXPECT_EQ(profile->coins(), before + (takeAds ? 7 : 0)) << takeAds;
    EXPECT_EQ(std::count(events.begin(), events.end(), "RewardSuccess"), takeAds ? 1 : 0);
    Destroy(d->gameObject());
    // The second round uses up its card, so the loop waits for a fresh one before going on.
    ASSERT_TRUE(RewardedLoaded());
  }
}

TEST_F(AdManagerTest, SwitchedOffOrWithABadKeyNothingLoads) {
  struct Case {
    const char* what;
    const char* key;
    const char* platform;
    const char* line;
  } cases[] = {
      {"off", nullptr, "off", "Advertising is off: the ad_platform setting is off"},
      {"short key", "abc123", "local", "Advertising is off: the ad_app_key setting is not 48 lower-case hexadecimal characters"},
      {"upper case key", "5E1F0C3A9B7D42E68A0F1C2D3B4E5F60718293A4B5C6D7E8", "local",
       "Advertising is off: the ad_app_key setting is not 48 lower-case hexadecimal characters"},
  };
  for (const Case& c : cases) {
    World::Get().Reset();
    App::InitForTests(DataDir());
    // A null key leaves the test setup's own key in place, so the first case fails through the
    // platform setting alone. The last key has the right length and fails only by its upper case
    // letters.
    if (c.key) BuildSettings::Set("ad_app_key", c.key);
    BuildSettings::Set("ad_platform", c.platform);
    // The reset took away the overlay made in SetUp(), and the continue dialog below needs one to
    // stand under.
    overlay = GameObject::Create("CanvasOverlay");
    overlay->AddComponent<Canvas>();
    events.clear();
    LogCapture log;
    Start();
    EXPECT_TRUE(log.Contains(c.line)) << c.what;
    ASSERT_TRUE(WaitFor([&] { return log.Contains("Video failed to load"); })) << c.what;
    EXPECT_TRUE(WaitFor([&] { return log.ContainsPrefix("Failed to update consent info: "); })) << c.what;
    // Gives a late load time to arrive before the test says that none did.
    StepSeconds(2);
    EXPECT_FALSE(ads->CanShowRewarded()) << c.what;
    for (const auto& l : log.Lines())
      EXPECT_EQ(l.text.find("5e1f0c3a9b7d42e6"), std::string::npos) << "the key is never logged";

    // The continue dialog then offers no advertisement, and asking for one grants nothing.
    ContinueDialog* d = Assets::InstantiateUnder("Dialogs/Continue", overlay)->GetComponent<ContinueDialog>();
    Step();
    EXPECT_FALSE(d->transform().Find("Panel/WatchAd")->gameObject()->GetComponent<Button>()->interactable) << c.what;
    // Asking without a loaded card must end in a reported failure and no event, so a caller is
    // never paid for a card that was not shown.
    ads->ShowRewarded();
    EXPECT_TRUE(WaitFor([&] { return log.Contains("Video show failed"); })) << c.what;
    EXPECT_TRUE(events.empty()) << c.what;
  }
}

}  // namespace
}  // namespace velmora::test
