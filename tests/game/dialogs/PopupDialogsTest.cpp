/*
 * Tests the stars, continue and double-coins dialogs from their real templates: what they show,
 * which events they raise and when they close. The fixture writes bus events and continue events
 * as strings into one list, so a test can compare their order across both sources. Many tests step
 * to just before a deadline and then just past it, which pins a delay without depending on the
 * exact frame. Some set the time scale to zero to show that a dialog keeps running while the game
 * is paused.
 */
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/dialogs/AutoAnswer.h"
#include "game/dialogs/ContinueDialog.h"
#include "game/dialogs/DoubleCoins.h"
#include "game/dialogs/StarsDialog.h"
#include "game/goals/Timer.h"
#include "game/play/EventDispatcher.h"
#include "game/playfield/FlyToUI.h"
#include "game/profile/PlayerData.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

// An overlay for the dialogs and a record of the bus and continue events, in order.
class PopupTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    overlay = GameObject::Create("CanvasOverlay");
    overlay->AddComponent<Canvas>();
    EventDispatcher::GameResumed.Subscribe(this, [this] { events.push_back("GameResumed"); });
    EventDispatcher::TimeOut.Subscribe(this, [this] { events.push_back("TimeOut"); });
    EventDispatcher::ReceivedExtraCoins.Subscribe(this, [this](int n) { events.push_back("ExtraCoins " + std::to_string(n)); });
    ContinueDialog::ContinuePlay.Subscribe(this, [this] { events.push_back("ContinuePlay"); });
    ContinueDialog::DontContinuePlay.Subscribe(this, [this] { events.push_back("DontContinuePlay"); });
  }
  void TearDown() override {
    // The continue events, the auto-answer flag and the time scale are static and outlast a test,
    // so they are put back before the next one starts.
    ContinueDialog::ContinuePlay.Clear();
    ContinueDialog::DontContinuePlay.Clear();
    AutoAnswer::enabled = false;
    Time::timeScale = 1;
    EngineTest::TearDown();
  }
  // The balance is set after the profile's first frame, so the amount asked for is the last one
  // written.
  PlayerData* Profile(int coins) {
    auto* pd = GameObject::Create("PlayerData")->AddComponent<PlayerData>();
    Step(1);
    pd->SetCoins(coins);
    return pd;
  }
  template <class T>
  T* Open(const char* templ) {
    T* d = Assets::InstantiateUnder(templ, overlay)->GetComponent<T>();
    return d;
  }
  // Returns null when the path does not exist, so a test can assert on the button instead of
  // crashing on a renamed child.
  static Button* ButtonIn(Component* d, const char* path) {
    Transform* t = d->transform().Find(path);
    return t ? t->gameObject()->GetComponent<Button>() : nullptr;
  }
  // Counts the coins in flight to one target. The object list can still hold destroyed objects, so
  // those are skipped before their components are looked at.
  static int FlyingCoinsTo(const std::string& target) {
    int n = 0;
    for (GameObject* g : GameObject::AllObjects())
      if (auto* f = g->Destroyed() ? nullptr : g->GetComponent<FlyToUI>(); f && f->targetObjectName == target) ++n;
    return n;
  }
  GameObject* overlay = nullptr;
  std::vector<std::string> events;
};

using Strings = std::vector<std::string>;

TEST_F(PopupTest, StarsShowTheEarnedOnesSpinningWhilePaused) {
  for (int stars : {0, 2, 3}) {
    StarsDialog* d = Open<StarsDialog>("Dialogs/Stars");
    // The count is set after the template is built but before its first frame, so the dialog has
    // to read it no earlier than that frame.
    d->stars = stars;
    // With the time scale at zero, an earned star can only turn if the spin uses unscaled time.
    Time::timeScale = 0;
    Step(20);
    for (int i = 0; i < 3; ++i) {
      Image* img = d->starImages[static_cast<size_t>(i)].Get();
      // With 2 stars, images 0 and 1 are earned and image 2 is not: it shows the empty sprite at
      // half brightness and must not turn at all.
      bool earned = i < stars;
      SCOPED_TRACE("stars " + std::to_string(stars) + ", image " + std::to_string(i));
      EXPECT_EQ(img->sprite->name, earned ? "star" : "star-empty");
      EXPECT_FLOAT_EQ(img->color.r, earned ? 1.0f : 0.5f);
      float turned = img->transform().LocalEulerAngles().z;
      if (earned)
        EXPECT_GT(turned, 1.0f);
      else
        EXPECT_FLOAT_EQ(turned, 0.0f);
    }
    Destroy(d->gameObject());
  }
}

TEST_F(PopupTest, StarsContinueButtonResumesOnceAndClosesTheView) {
  StarsDialog* d = Open<StarsDialog>("Dialogs/Stars");
  Step(20);
  Button* b = ButtonIn(d, "Panel/Continue");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->Press());
  EXPECT_FALSE(b->Press()) << "a second press while it shrinks is refused";
  EXPECT_EQ(events, Strings{"GameResumed"});
  StepSeconds(0.4);
  EXPECT_FALSE(d->gameObject()->ActiveSelf());
}

TEST_F(PopupTest, ContinueWithEnoughCoinsPaysAndGivesThirtySeconds) {
  PlayerData* pd = Profile(2500);
  Timer* timer = Assets::InstantiateUnder("StopWatch", overlay)->GetComponent<Timer>();
  Step(1);
  EventDispatcher::EmitStartTimer(60);
  // Cuts the 60 seconds down to less than one frame, so the next step runs the timer out.
  timer->time = 0.01f;
  Step(1);
  ASSERT_EQ(events, Strings{"TimeOut"});
  // Drops the TimeOut just checked, so the later comparison holds only what the dialog raises.
  events.clear();

  ContinueDialog* d = Open<ContinueDialog>("Dialogs/Continue");
  // A Ref turns false once its object is destroyed, which a raw pointer could not show after the
  // dialog has removed itself.
  Ref<GameObject> root = d->gameObject();
  Step(1);
  Button* pay = ButtonIn(d, "Panel/PayCoins");
  EXPECT_TRUE(pay->interactable);
  EXPECT_TRUE(pay->Press());
  // A balance of exactly 2500 is enough and is used up; the next test has 2499 and is refused.
  EXPECT_EQ(pd->coins(), 0);
  EXPECT_EQ(events, (Strings{"ContinuePlay", "GameResumed"}));
  EXPECT_FALSE(root) << "the dialog removes itself";
  EXPECT_TRUE(timer->running);
  EXPECT_FLOAT_EQ(timer->time, 30);
}

TEST_F(PopupTest, ContinueWithTooFewCoinsIsRefusedAndTheButtonDimmed) {
  PlayerData* pd = Profile(2499);
  ContinueDialog* d = Open<ContinueDialog>("Dialogs/Continue");
  Step(1);
  Button* pay = ButtonIn(d, "Panel/PayCoins");
  EXPECT_FALSE(pay->interactable);
  EXPECT_FLOAT_EQ(pay->GetComponent<Image>()->color.a, 0.5f);
  // Calling the method directly goes past the disabled button, so it has to check the balance
  // itself and leave the coins alone.
  EXPECT_FALSE(d->PayCoins());
  EXPECT_EQ(pd->coins(), 2499);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(d->gameObject()->ActiveSelf());
}

TEST_F(PopupTest, ContinueWithoutAnAdManagerHasNoAd) {
  // The balance would cover paying, so the refusal below has to do with the ad and not with the
  // coins.
  Profile(5000);
  ContinueDialog* d = Open<ContinueDialog>("Dialogs/Continue");
  Step(1);
  Button* ad = ButtonIn(d, "Panel/WatchAd");
  EXPECT_FALSE(ad->interactable);
  EXPECT_FALSE(d->WatchAd());
  EXPECT_TRUE(events.empty());
}

TEST_F(PopupTest, GivingUpRaisesTimeOutThenDontContinue) {
  Profile(0);
  ContinueDialog* d = Open<ContinueDialog>("Dialogs/Continue");
  Step(1);
  Button* quit = ButtonIn(d, "Panel/GiveUp");
  EXPECT_TRUE(quit->Press());
  // The second press is refused while the view closes, so the two events below appear once each.
  EXPECT_FALSE(quit->Press());
  EXPECT_EQ(events, (Strings{"TimeOut", "DontContinuePlay"}));
  StepSeconds(0.4);
  EXPECT_FALSE(d->gameObject()->ActiveSelf()) << "its view zooms away";
  // Giving up only deactivates the dialog, while paying and Close destroy it.
  EXPECT_FALSE(d->gameObject()->Destroyed());
}

TEST_F(PopupTest, ClosingResumesWithoutContinuing) {
  Profile(0);
  ContinueDialog* d = Open<ContinueDialog>("Dialogs/Continue");
  Ref<GameObject> root = d->gameObject();
  Step(1);
  d->Close();
  EXPECT_EQ(events, Strings{"GameResumed"});
  EXPECT_FALSE(root);
}

TEST_F(PopupTest, AutoAnswerGivesUpTheContinueAfterAboutASecond) {
  AutoAnswer::enabled = true;
  // The coins would be enough to pay, yet the automatic answer must still be to give up.
  Profile(5000);
  Open<ContinueDialog>("Dialogs/Continue");
  // Paused game time must not hold up the answer. Nothing may happen by 0.9 s, and it must have
  // come by 1.1 s.
  Time::timeScale = 0;
  StepSeconds(0.9);
  EXPECT_TRUE(events.empty());
  StepSeconds(0.2);
  EXPECT_EQ(events, (Strings{"TimeOut", "DontContinuePlay"}));
}

TEST_F(PopupTest, DoubleCoinsLabelsAndCoinBursts) {
  struct Case {
    int amount;
    bool ad;
    int coins;
    Strings before;
  };
  // Each row holds the amount, whether the ad is taken, the coins that fly and the events raised
  // at once. The burst stops at 20 coins: 15 with the ad doubles to 30 but only 20 fly, while the
  // event still carries the full extra 15. Doubling 7 gives 14, which is under the limit and flies
  // in full.
  const Case cases[] = {
      {7, false, 7, {}},
      {7, true, 14, {"ExtraCoins 7"}},
      {15, false, 15, {}},
      {15, true, 20, {"ExtraCoins 15"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount) + (c.ad ? " with ad" : " without ad"));
    events.clear();
    DoubleCoins* d = Open<DoubleCoins>("Dialogs/DoubleCoins");
    d->SetAmount(c.amount);
    Step(1);
    EXPECT_EQ(d->noAdText->text, std::to_string(c.amount));
    EXPECT_EQ(d->withAdText->text, std::to_string(2 * c.amount));
    if (c.ad)
      d->Reward();
    else
      d->NoAd();
    EXPECT_EQ(FlyingCoinsTo("CoinChest"), c.coins);
    EXPECT_FALSE(d->transform().Find("Panel")->gameObject()->ActiveSelf());
    EXPECT_EQ(events, c.before);
    EXPECT_FLOAT_EQ(d->closeDelay, 2.0f) << "twice the flight";
    // The resume has to wait for the two-second delay: 1.9 s is too early, 2.1 s is past it.
    StepSeconds(1.9);
    EXPECT_EQ(events, c.before);
    StepSeconds(0.2);
    Strings after = c.before;
    after.push_back("GameResumed");
    EXPECT_EQ(events, after);
    // A late second answer must raise nothing. The wait is longer than the close delay, so a
    // second closing would show up in the list.
    d->NoAd();
    StepSeconds(2.5);
    EXPECT_EQ(events, after) << "answered once";
    Destroy(d->gameObject());
    Step(1);
  }
}

TEST_F(PopupTest, DoubleCoinsWithNothingGainedClosesAfterItsOwnDelay) {
  DoubleCoins* d = Open<DoubleCoins>("Dialogs/DoubleCoins");
  Step(1);
  // No amount was set, so no coins fly and the dialog closes after about one second instead of the
  // two seconds a flight needs.
  d->NoAd();
  EXPECT_EQ(FlyingCoinsTo("CoinChest"), 0);
  StepSeconds(0.9);
  EXPECT_TRUE(events.empty());
  StepSeconds(0.2);
  EXPECT_EQ(events, Strings{"GameResumed"});
}

TEST_F(PopupTest, AutoAnswerTakesNoAdAndClosesTheStars) {
  AutoAnswer::enabled = true;
  StarsDialog* s = Open<StarsDialog>("Dialogs/Stars");
  StepSeconds(1.1);
  EXPECT_EQ(events, Strings{"GameResumed"});
  StepSeconds(0.4);
  EXPECT_FALSE(s->gameObject()->ActiveSelf());

  events.clear();
  DoubleCoins* d = Open<DoubleCoins>("Dialogs/DoubleCoins");
  d->SetAmount(3);
  StepSeconds(1.1);
  // Three coins and not six show that the automatic answer was the one without the ad.
  EXPECT_EQ(FlyingCoinsTo("CoinChest"), 3);
  // The answer came about one second in and the close delay adds two, so 3.2 s in all is enough
  // for the resume.
  StepSeconds(2.1);
  EXPECT_EQ(events, Strings{"GameResumed"});
}

}  // namespace
}  // namespace velmora::test
