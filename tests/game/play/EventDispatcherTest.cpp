// The game-wide bus: order, raises that change their own list, emit log lines, dead targets.
#include "game/play/EventDispatcher.h"

#include <thread>

#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

// Calls in the order they happened, written by the listeners and by StaticHandler. Being global it
// outlives a test, so the fixture empties it before each one.
std::vector<std::string> gCalls;

// A subscriber that writes each call down as text, so one vector comparison checks who was called,
// in what order and with which values. An id of A with level 4, 120 coins and 3 stars gives
// "A:4/120/3".
struct Listener : Component {
  std::string id;
  Listener* unsubscribeOnCall = nullptr;  // removes this one from TilesCollected when called
  void Collected(const std::string& type, int n) {
    gCalls.push_back(id + ":" + type + ":" + std::to_string(n));
    // The call is recorded before the list is changed, so a listener that removes itself still
    // shows up for the raise in progress.
    if (unsubscribeOnCall) EventDispatcher::TilesCollected.Unsubscribe(unsubscribeOnCall, &Listener::Collected);
  }
  void Finished(int level, int coins, int stars) {
    gCalls.push_back(id + ":" + std::to_string(level) + "/" + std::to_string(coins) + "/" + std::to_string(stars));
  }
  void Started(int level) { gCalls.push_back(id + ":started " + std::to_string(level)); }
};

// The created object owns the listener. Tests hold a bare pointer, which is good only until the
// object or component is destroyed and its memory released.
Listener* MakeListener(const std::string& id) {
  auto* l = GameObject::Create(id)->AddComponent<Listener>();
  l->id = id;
  return l;
}

class Bus : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gCalls.clear();
  }
};

TEST_F(Bus, HandlersRunInSubscriptionOrderWithTheSameValues) {
  auto* a = MakeListener("A");
  auto* b = MakeListener("B");
  EventDispatcher::LevelFinished.Subscribe(a, &Listener::Finished);
  EventDispatcher::LevelFinished.Subscribe(b, &Listener::Finished);
  EventDispatcher::EmitLevelFinished(4, 120, 3);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:4/120/3", "B:4/120/3"}));
}

// Duplicates are kept as separate entries, so the list is A, B, A. Removing the last A leaves A,
// B, while removing the first would leave B, A; comparing the order tells the two apart.
TEST_F(Bus, SubscribingTwiceRunsTwiceAndUnsubscribeRemovesTheLastEqualEntry) {
  auto* a = MakeListener("A");
  auto* b = MakeListener("B");
  auto& ev = EventDispatcher::TilesCollected;
  ev.Subscribe(a, &Listener::Collected);
  ev.Subscribe(b, &Listener::Collected);
  ev.Subscribe(a, &Listener::Collected);
  EventDispatcher::EmitTilesCollected("gem-red", 3);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:gem-red:3", "B:gem-red:3", "A:gem-red:3"}));
  gCalls.clear();
  ev.Unsubscribe(a, &Listener::Collected);
  EventDispatcher::EmitTilesCollected("x", 1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:x:1", "B:x:1"})) << "the later of the two A entries went";
  gCalls.clear();
  auto* c = MakeListener("C");
  // C uses the same method as the subscribed listeners, so this also shows that an entry matches
  // on its target and not on the method alone.
  ev.Unsubscribe(c, &Listener::Collected);  // never subscribed
  EventDispatcher::EmitTilesCollected("y", 2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:y:2", "B:y:2"}));
}

// A raise works through the list as it stood when it began. With A, B, C subscribed, A removes C
// and B removes itself, yet all three are called; the next raise finds only A.
TEST_F(Bus, ChangesDuringARaiseApplyFromTheNextRaise) {
  auto* a = MakeListener("A");
  auto* b = MakeListener("B");
  auto* c = MakeListener("C");
  auto& ev = EventDispatcher::TilesCollected;
  ev.Subscribe(a, &Listener::Collected);
  ev.Subscribe(b, &Listener::Collected);
  ev.Subscribe(c, &Listener::Collected);
  a->unsubscribeOnCall = c;  // A drops C, which comes later in the list
  b->unsubscribeOnCall = b;  // B drops itself
  EventDispatcher::EmitTilesCollected("gem", 5);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:gem:5", "B:gem:5", "C:gem:5"}));
  gCalls.clear();
  a->unsubscribeOnCall = nullptr;
  EventDispatcher::EmitTilesCollected("gem", 6);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:gem:6"}));

  // A handler subscribed during a raise is first called by the next one.
  int late = 0;
  // The outer handler belongs to a and adds one for b while the raise is running. That inner one
  // would set late to 1 if the raise picked up new entries.
  EventDispatcher::GamePaused.Subscribe(a, [&] {
    EventDispatcher::GamePaused.Subscribe(b, [&] { ++late; });
  });
  EventDispatcher::EmitGamePaused();
  EXPECT_EQ(late, 0);
}

// Pins the log text of each emit with nobody subscribed. An empty list means the emit has to be
// silent, and the wording is not uniform, so each line is spelled out in full.
TEST_F(Bus, EmitLogLines) {
  struct Case {
    std::function<void()> emit;
    std::vector<std::string> lines;
  };
  // Two default pages are enough, as the log line does not depend on what they contain.
  std::vector<Level::Dialog> pages(2);
  const Case cases[] = {
      {[] { EventDispatcher::EmitLevelStarted(3); }, {"EmitLevelStarted"}},
      {[] { EventDispatcher::EmitGameResumed(); }, {"EmitGameResumed"}},
      {[] { EventDispatcher::EmitReceivedDiamonds(2); }, {"EmitReceivedDiamonds 2"}},
      {[] { EventDispatcher::EmitReceivedCoins(-5); }, {"EmitReceivedCoins -5"}},
      {[&] { EventDispatcher::EmitShowDialog(pages); }, {"EmitShowDialog"}},
      {[] { EventDispatcher::EmitLevelFinished(1, 2, 3); }, {"Emit level finished"}},
      {[] { EventDispatcher::EmitStartTimer(90); }, {"STARTTIMER"}},
      {[] { EventDispatcher::EmitPurchaseMade(); }, {}},
      {[] { EventDispatcher::EmitReceivedExtraCoins(5); }, {}},
      {[] { EventDispatcher::EmitStopTimer(); }, {}},
      {[] { EventDispatcher::EmitMovementStopped(); }, {}},
      {[] { EventDispatcher::EmitSettingsChanged(); }, {}},
      {[] { EventDispatcher::EmitFireworksLaunched(nullptr); }, {}},
      {[] { EventDispatcher::EmitLoseLife(2); }, {}},
      {[] { EventDispatcher::EmitChangeMusicVolume(0.5f); }, {}},
      {[] { EventDispatcher::EmitChangeSoundVolume(0.5f); }, {}},
      {[] { EventDispatcher::EmitLevelAborted(); }, {}},
      {[] { EventDispatcher::EmitGamePaused(); }, {}},
      {[] { EventDispatcher::EmitGameExit(); }, {}},
      {[] { EventDispatcher::EmitTimeOut(); }, {}},
      {[] { EventDispatcher::EmitTilesCollected("gem", 1); }, {}},
      {[] { EventDispatcher::EmitRequirementFulfilled(nullptr); }, {}},
  };
  int i = 0;
  for (const Case& c : cases) {
    // A new capture for each case, so lines from an earlier emit cannot count towards this one.
    LogCapture log;
    c.emit();
    EXPECT_EQ(log.Texts(), c.lines) << "case " << i++;
  }
}

// With a live handler the emit logs two lines, the second being the handler line. The first
// handler copies the log as it finds it; if that copy equals the final log, both lines were
// written before any handler ran.
TEST_F(Bus, LevelStartedLogsTheHandlerLineBeforeTheHandlerRuns) {
  auto* a = MakeListener("A");
  LogCapture log;
  std::vector<std::string> seenByHandler;
  EventDispatcher::LevelStarted.Subscribe(a, [&](int) { seenByHandler = log.Texts(); });
  EventDispatcher::LevelStarted.Subscribe(a, &Listener::Started);
  EventDispatcher::EmitLevelStarted(7);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"EmitLevelStarted", "Emitted Level started"}));
  EXPECT_EQ(seenByHandler, log.Texts());
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:started 7"}));
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
}

// A subscription ends with its target, whether it names a method or is a lambda that merely uses
// the target as its key.
TEST_F(Bus, DestroyedSubscriberIsNotCalledEvenAfterItsMemoryIsGone) {
  auto* a = MakeListener("A");
  auto* b = MakeListener("B");
  EventDispatcher::LevelFinished.Subscribe(a, &Listener::Finished);
  EventDispatcher::LevelFinished.Subscribe(b, &Listener::Finished);
  int lambdaCalls = 0;
  EventDispatcher::LevelFinished.Subscribe(a, [&](int, int, int) { ++lambdaCalls; });
  // The first raise comes while a is destroyed but still in memory, the second after the memory
  // has gone. Both have to pass over it, so the bus cannot find out by reading through the old
  // pointer.
  Destroy(a->gameObject());
  EventDispatcher::EmitLevelFinished(1, 1, 1);
  Step(2);  // a's memory is released here
  EventDispatcher::EmitLevelFinished(2, 2, 2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"B:1/1/1", "B:2/2/2"}));
  EXPECT_EQ(lambdaCalls, 0);
  // A handler that destroys a later subscriber mid-raise: the later one is skipped.
  auto* c = MakeListener("C");
  auto* d = MakeListener("D");
  // Subscribed ahead of d so that it runs first. Unlike an unsubscribed entry, which still gets
  // its call in the current raise, a destroyed target is dropped at once. The pointer is captured
  // by value and only the component is destroyed, not its object.
  EventDispatcher::LoseLife.Subscribe(c, [d](int) { Destroy(d); });
  // Started takes a single int and so fits this event; a call would leave "D:started 3" in gCalls.
  EventDispatcher::LoseLife.Subscribe(d, &Listener::Started);
  gCalls.clear();
  EventDispatcher::EmitLoseLife(3);
  EXPECT_TRUE(gCalls.empty());
  // The dead entries are pruned by the next subscribe.
  EventDispatcher::LevelFinished.Subscribe(b, &Listener::Finished);
  // Before the last subscribe the list held a's method, b and a's lambda. Pruning takes both
  // entries of a, and b is then there twice, which gives 2.
  EXPECT_EQ(EventDispatcher::LevelFinished.Count(), 2u);
}

// The destroyed listener was never unsubscribed, so a test for an empty list would not do: the
// second log line depends on whether a live handler is left.
TEST_F(Bus, LevelStartedWithOnlyDeadHandlersCountsAsNoHandler) {
  auto* a = MakeListener("A");
  EventDispatcher::LevelStarted.Subscribe(a, &Listener::Started);
  Destroy(a);
  LogCapture log;
  EventDispatcher::EmitLevelStarted(0);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"EmitLevelStarted"}));
}

void StaticHandler(int) { gCalls.push_back("static"); }

// A free function has no target object, so entries are matched by the function itself. Two
// subscriptions less one leave a single call.
TEST_F(Bus, StaticHandlersSubscribeAndUnsubscribe) {
  EventDispatcher::ReceivedCoins.Subscribe(&StaticHandler);
  EventDispatcher::ReceivedCoins.Subscribe(&StaticHandler);
  EventDispatcher::ReceivedCoins.Unsubscribe(&StaticHandler);
  EventDispatcher::EmitReceivedCoins(1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"static"}));
}

// Subscribes and unsubscribes from several threads at once on one event; a lost update in either
// direction would change the final count.
TEST_F(Bus, ConcurrentSubscribersAreNeverLost) {
  Event<int> ev;
  constexpr int kThreads = 4, kEach = 500;
  // The addresses of these ints serve as the keys, so each subscription has its own and no thread
  // touches another's entries. The values are never used.
  static int keys[kThreads][kEach];
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&ev, t] {
      for (int i = 0; i < kEach; ++i) ev.Subscribe(&keys[t][i], [](int) {});
      // Takes away the even indexes, 250 of the 500, so each thread leaves 250 behind and the four
      // together 1000.
      for (int i = 0; i < kEach; i += 2) ev.Unsubscribe(&keys[t][i]);
    });
  }
  // The count is stable only once every thread has finished.
  for (auto& th : threads) th.join();
  EXPECT_EQ(ev.Count(), static_cast<size_t>(kThreads * kEach / 2));
}

}  // namespace
}  // namespace velmora::test
