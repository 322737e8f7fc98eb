/*
 * Checks the small displays for lives, coins and diamonds against a real profile. A display takes
 * the profile's value when it starts and then follows its change events, while PlayerUIHandler
 * raises a coin counter by what a win improves. Labelled builds a display with its text, and the
 * test steps a frame to start it. What matters most is the order in which profile and display come
 * to life, and that no receipt is counted twice.
 */
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/play/EventDispatcher.h"
#include "game/profile/Coins.h"
#include "game/profile/Diamonds.h"
#include "game/profile/Lives.h"
#include "game/profile/PlayerCoins.h"
#include "game/profile/PlayerUIHandler.h"
#include "game/profile/ProfileFixture.h"

namespace velmora::test {
namespace {

class DisplaysTest : public ProfileTest {
 protected:
  template <class T>
  static T* Labelled(const char* name) {
    GameObject* g = GameObject::Create(name);
    T* c = g->AddComponent<T>();
    // The label is attached before the first frame, because the component may write to it as soon
    // as it starts.
    c->text = g->AddComponent<Text>();
    return c;
  }
};

TEST_F(DisplaysTest, LivesDrawFullEmptyAndHiddenHearts) {
  PlayerData* pd = MakeProfile();
  pd->SetLifes(2);
  const Sprite* full = Assets::GetSprite("heart-full");
  const Sprite* empty = Assets::GetSprite("heart-empty");
  GameObject* row = GameObject::Create("Lives");
  Lives* lives = row->AddComponent<Lives>();
  lives->sprite = full;
  lives->emptySprite = empty;
  for (int i = 0; i < 5; ++i) lives->images.push_back(GameObject::Create("Heart", row)->AddComponent<Image>());
  Step();
  EXPECT_EQ(lives->lives(), 2);
  // With 2 lives of at most 3, the first two hearts are full and the third is empty. The last two
  // lie beyond the maximum, so they are hidden although they carry the empty sprite.
  const struct {
    const Sprite* sprite;
    bool shown;
  } expected[] = {{full, true}, {full, true}, {empty, true}, {empty, false}, {empty, false}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(lives->images[i]->sprite, expected[i].sprite) << i;
    EXPECT_EQ(lives->images[i]->enabled(), expected[i].shown) << i;
  }
  // Follows the profile, infinite lives hide every heart.
  pd->data.lifes = pd->data.maxLifes = -1;
  // Writing the fields directly tells nobody, so this call is needed to raise the change that
  // redraws the hearts. The count stays at -1 despite the 0 passed in.
  pd->SetLifes(0);
  EXPECT_EQ(lives->lives(), -1);
  for (auto& img : lives->images) EXPECT_FALSE(img->enabled());
}

TEST_F(DisplaysTest, AddBumpsOnRealTimeAndSetDoesNot) {
  Coins* c = Labelled<Coins>("LevelCoins");
  Step();
  c->Set(10);
  Step(5);
  EXPECT_EQ(c->text->text, "10");
  EXPECT_FLOAT_EQ(c->transform().LocalScale().x, 1);

  Time::timeScale = 0;  // the bump also runs while the game is paused
  c->Add(5);
  // The scale jumps to 2 within Add itself, before a frame has run.
  EXPECT_FLOAT_EQ(c->transform().LocalScale().x, 2);
  StepSeconds(0.1);
  float shrunk = c->transform().LocalScale().x;
  EXPECT_LT(shrunk, 2);
  EXPECT_GT(shrunk, 1.5f);
  c->Add(7);
  EXPECT_EQ(c->Get(), 22);
  EXPECT_EQ(c->text->text, "22");
  // A second Add during the shrinking starts again from 2 instead of growing on top of the current
  // scale.
  EXPECT_FLOAT_EQ(c->transform().LocalScale().x, 2);
  Step();
  // The scale shrinks by 2 per second, which is 2/60 in one frame. Going from 2 to 1 takes half a
  // second, so the 0.6 below is enough and the value must stop at exactly 1.
  EXPECT_NEAR(c->transform().LocalScale().x, 2 - 2.0f / 60, 1e-4f);
  StepSeconds(0.6);
  EXPECT_FLOAT_EQ(c->transform().LocalScale().x, 1);
}

TEST_F(DisplaysTest, PlayerCoinsShowsTheProfileFromItsStart) {
  PlayerData* pd = MakeProfile();
  pd->SetCoins(300);
  // Started after the profile's own start: it must not wait for the next change.
  PlayerCoins* pc = Labelled<PlayerCoins>("PlayerCoins");
  Step();
  EXPECT_EQ(pc->Get(), 300);
  EXPECT_EQ(pc->text->text, "300");
  pd->SetCoins(250);
  EXPECT_EQ(pc->Get(), 250);
  Destroy(pc->gameObject());
  Step();
  // The display has to give up its subscription when destroyed, or the next change would call into
  // a dead object.
  EXPECT_EQ(pd->CoinsChanged.Count(), 0u);
}

TEST_F(DisplaysTest, DiamondsFollowChangesButNotBusReceipts) {
  PlayerData* pd = MakeProfile();
  pd->SetDiamonds(4);
  Diamonds* d = Labelled<Diamonds>("Diamonds");
  Step();
  EXPECT_EQ(d->Get(), 4);
  pd->SetDiamonds(9);
  EXPECT_EQ(d->text->text, "9");
  // The receipt event alone changes nothing, since the display already follows the profile and
  // would otherwise count the same diamonds twice.
  EventDispatcher::EmitReceivedDiamonds(1);
  EXPECT_EQ(d->Get(), 9);
  d->Add(2);
  EXPECT_EQ(d->Get(), 11);
}

TEST_F(DisplaysTest, UIHandlerCountsUpByTheImprovement) {
  PlayerData* pd = MakeProfile();
  pd->SetCoins(500);
  Coins* counter = Labelled<Coins>("TotalCoins");
  PlayerUIHandler* ui = GameObject::Create("PlayerUI")->AddComponent<PlayerUIHandler>();
  ui->coins = counter;
  Step();
  EXPECT_EQ(counter->Get(), 500);
  struct Case {
    int coins, shownAfter;
  } cases[] = {{120, 620}, {100, 620}, {150, 650}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    EventDispatcher::EmitLevelStarted(2);
    EventDispatcher::EmitLevelFinished(2, c.coins, 1);
    EXPECT_EQ(counter->Get(), c.shownAfter);
    EXPECT_EQ(counter->Get(), pd->coins());
    Step();
  }
}

TEST_F(DisplaysTest, UIHandlerAlsoWorksWhenItHearsTheWinFirst) {
  Coins* counter = Labelled<Coins>("TotalCoins");
  PlayerUIHandler* ui = GameObject::Create("PlayerUI")->AddComponent<PlayerUIHandler>();
  ui->coins = counter;
  Step();
  // The profile is made after the handler, so the handler subscribes first and hears the win while
  // the profile still holds the old best. 100 - 40 gives the 60 expected.
  PlayerData* pd = MakeProfile();
  pd->LevelDataFor(1)->bestCoins = 40;
  EventDispatcher::EmitLevelFinished(1, 100, 1);
  EXPECT_EQ(counter->Get(), 60);
}

}  // namespace
}  // namespace velmora::test
