// Timed routines, Invoke by name, time scale and physics ticks.
#include <string>
#include <vector>

#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

// Runs routines, named delayed calls and physics ticks on a clock that the tests move by hand.
// StartRoutine runs a body at once up to its first wait, and Step or StepSeconds then advances
// time and resumes what is due. Runner's routines add a word to its log as they pass each stage,
// so the list shows what ran and in which order; Invoker does the same for named operations with
// counters. Time and the World are shared, so tests that loop over cases reset the World and start
// the App again for each case.
struct Runner : Component {
  std::vector<std::string> log;
  int ticks = 0;
  float tickDelta = 0;
  void FixedUpdate() override {
    ++ticks;
    tickDelta = Time::deltaTime;
  }

  Routine GameWait(float s) {
    co_await WaitForSeconds(s);
    log.push_back("game");
  }
  Routine RealWait(float s) {
    co_await WaitForSecondsRealtime(s);
    log.push_back("real");
  }
  Routine Counting(std::string tag) {
    for (;;) {
      // Writes before it waits, so starting the routine gives one entry at once and each later
      // frame adds one more.
      log.push_back(tag);
      co_await NextFrame();
    }
  }
  Routine Child() {
    log.push_back("child-begin");
    co_await WaitForSeconds(0.1f);
    log.push_back("child-end");
  }
  Routine Instant() {
    log.push_back("instant");
    // Makes this a coroutine although it never waits, so that Parent can await one that ends at
    // once.
    co_return;
  }
  Routine Parent() {
    co_await Child();
    log.push_back("after-child");
    co_await Instant();
    log.push_back("after-instant");
  }
  Routine StopsItself() {
    log.push_back("before");
    // The call returns into this same routine, so its frame must stay valid while it runs on to
    // the next co_await; from there it is not resumed.
    StopAllRoutines();
    co_await NextFrame();
    log.push_back("after");
  }
};

using Routines = EngineTest;

TEST_F(Routines, GameTimeWaitStandsStillAtTimeScaleZeroWhileUnscaledWaitFinishes) {
  auto* r = GameObject::Create("R")->AddComponent<Runner>();
  r->StartRoutine(r->GameWait(0.5f));
  r->StartRoutine(r->RealWait(0.5f));
  Time::timeScale = 0;
  StepSeconds(1.0);
  EXPECT_EQ(r->log, (std::vector<std::string>{"real"}));
  EXPECT_EQ(Time::time, 0.0);
  EXPECT_EQ(r->ticks, 0) << "no physics ticks while game time stands still";
  Time::timeScale = 1;
  // Only time at scale 1 counts towards the wait: 0.4 is short of 0.5, and the 0.15 after it
  // brings the sum to 0.55.
  StepSeconds(0.4);
  EXPECT_EQ(r->log.size(), 1u);
  StepSeconds(0.15);
  EXPECT_EQ(r->log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(Routines, PhysicsTicksFollowGameTime) {
  struct Case {
    float scale;
    int ticks;
  };
  // The counts come from 50 ticks in a second of game time: one real second at scale 0.5 is half a
  // game second, so 25. One tick either way is allowed for where the last step falls.
  for (Case c : {Case{1, 50}, Case{0.5f, 25}, Case{2, 100}}) {
    // Clears the runner of the case before, and the App is set up again so the next count begins
    // from a fresh start.
    World::Get().Reset();
    App::InitForTests(DataDir());
    auto* r = GameObject::Create("R")->AddComponent<Runner>();
    Step();  // Start
    Time::timeScale = c.scale;
    StepSeconds(1.0);
    EXPECT_NEAR(r->ticks, c.ticks, 1) << "time scale " << c.scale;
    // Inside a tick deltaTime is the fixed step, whatever the time scale.
    EXPECT_FLOAT_EQ(r->tickDelta, Time::fixedDeltaTime);
  }
}

TEST_F(Routines, RoutinesEndWithTheirComponentOrWhenTheirObjectIsDeactivated) {
  auto* g = GameObject::Create("R");
  auto* r = g->AddComponent<Runner>();
  auto* other = GameObject::Create("O")->AddComponent<Runner>();
  r->StartRoutine(r->Counting("r"));
  other->StartRoutine(other->Counting("o"));
  Step(2);
  // One entry from the start and one for each of the two frames.
  EXPECT_EQ(r->log.size(), 3u);
  g->SetActive(false);
  Step(2);
  g->SetActive(true);
  Step(2);
  EXPECT_EQ(r->log.size(), 3u) << "a deactivated object's routines do not come back";
  EXPECT_EQ(World::Get().RoutineCount(), 1u);
  // This runner wrote once at the start and once in each of six frames.
  EXPECT_EQ(other->log.size(), 7u) << "the other object's routine kept running";
  int stepsAfterDestroy = 0;
  other->log.clear();
  // The counter comes in as a parameter because a coroutine keeps its parameters in its own frame,
  // while captures stay in the lambda object and could be gone when the body resumes.
  auto body = [](int* n) -> Routine {
    for (;;) {
      ++*n;
      co_await NextFrame();
    }
  };
  other->StartRoutine(body(&stepsAfterDestroy));
  Destroy(other);
  Step(2);
  EXPECT_EQ(stepsAfterDestroy, 1) << "only the first leg, before the destroy";
  // The older counting routine has to be gone as well, not just the one started last.
  EXPECT_EQ(World::Get().RoutineCount(), 0u);
}

TEST_F(Routines, StartIsRefusedOnAnInactiveObjectAndStopWorksFromInside) {
  auto* g = GameObject::Create("R");
  auto* r = g->AddComponent<Runner>();
  g->SetActive(false);
  LogCapture log;
  // Calling Counting only creates the routine; its body first runs inside StartRoutine, so a
  // refusal leaves the log empty.
  r->StartRoutine(r->Counting("x"));
  EXPECT_TRUE(r->log.empty());
  EXPECT_TRUE(log.ContainsPrefix("Routine not started"));
  g->SetActive(true);
  r->StartRoutine(r->StopsItself());
  Step(3);
  EXPECT_EQ(r->log, (std::vector<std::string>{"before"}));
}

TEST_F(Routines, WaitsResumeInStartOrderAndNeverInTheFrameTheyBegan) {
  auto* r = GameObject::Create("R")->AddComponent<Runner>();
  r->StartRoutine(r->Counting("a"));
  // A wait of zero seconds still lasts until the next frame, which is why "game" is missing from
  // the first list.
  r->StartRoutine(r->GameWait(0));
  r->StartRoutine(r->Counting("b"));
  EXPECT_EQ(r->log, (std::vector<std::string>{"a", "b"}));
  Step();
  // The zero wait resumes between the two counters because it was started between them.
  EXPECT_EQ(r->log, (std::vector<std::string>{"a", "b", "a", "game", "b"}));
}

TEST_F(Routines, AwaitedChildRunsToItsEndFirst) {
  auto* r = GameObject::Create("R")->AddComponent<Runner>();
  r->StartRoutine(r->Parent());
  // Starting the parent also runs the child up to its first wait, with no frame in between.
  EXPECT_EQ(r->log, (std::vector<std::string>{"child-begin"}));
  StepSeconds(0.15);
  EXPECT_EQ(r->log, (std::vector<std::string>{"child-begin", "child-end", "after-child", "instant", "after-instant"}))
      << "a child that finishes without waiting lets the parent go on in the same frame";
}

TEST_F(Routines, WaitUntilChecksItsConditionEachFrame) {
  auto* r = GameObject::Create("R")->AddComponent<Runner>();
  bool go = false;
  auto body = [](Runner* self, bool* flag) -> Routine {
    // The condition is called again in later frames, so it holds a pointer to a flag that outlives
    // the routine's waiting.
    co_await WaitUntil{[flag] { return *flag; }};
    self->log.push_back("went");
  };
  r->StartRoutine(body(r, &go));
  Step(3);
  EXPECT_TRUE(r->log.empty());
  // Setting the flag resumes nothing by itself; the routine goes on when the next step checks the
  // condition.
  go = true;
  Step();
  EXPECT_EQ(r->log, (std::vector<std::string>{"went"}));
}

// A routine frame whose local starts routines when it is destroyed, as a scene switch can do:
// the list of routines grows while the frames are being torn down.
struct StartsRoutinesWhenDropped {
  ~StartsRoutinesWhenDropped() {
    auto* late = GameObject::Create("Late")->AddComponent<Runner>();
    // Enough to outgrow any capacity the list kept from earlier tests.
    for (int i = 0; i < 300; ++i) late->StartRoutine(late->Counting("late"));
  }
};

Routine HoldsAGuard() {
  // A local of a suspended coroutine lives in its frame, so its destructor runs when the frame is
  // destroyed. The wait of 1000 seconds keeps the routine from ending by itself before the
  // teardown.
  StartsRoutinesWhenDropped guard;
  co_await WaitForSeconds(1000);
}

TEST_F(Routines, FramesThatStartRoutinesWhileTornDownAreSafeInEveryTeardown) {
  struct Case {
    const char* name;
    void (*teardown)(Runner* holder);
    size_t routinesAfter;
  };
  // In the first case only the holder goes, so the late object stays with its 300 routines. The
  // other two clear the whole World, which must also take what was created while it was being
  // cleared.
  const Case cases[] = {
      // Destroyed after the routine pass, so the frames go in the tidy-up at the end of the frame.
      {"end of frame", [](Runner* h) { Destroy(h->gameObject(), 0.001f); Step(); }, 300},
      {"DestroyAll", [](Runner*) { World::Get().DestroyAll(); }, 0},
      {"Reset", [](Runner*) { World::Get().Reset(); }, 0},
  };
  for (const Case& c : cases) {
    World::Get().Reset();
    App::InitForTests(DataDir());
    auto* holder = GameObject::Create("Holder")->AddComponent<Runner>();
    holder->StartRoutine(HoldsAGuard());
    holder->StartRoutine(holder->GameWait(1000));  // the entry read after the list has moved
    // Confirms that both routines are waiting; if the guard's had already ended, the teardown
    // would have nothing to set off.
    ASSERT_EQ(World::Get().RoutineCount(), 2u) << c.name;
    c.teardown(holder);
    EXPECT_EQ(World::Get().RoutineCount(), c.routinesAfter) << c.name;
    if (c.routinesAfter == 0) {
      EXPECT_EQ(World::Get().ObjectCount(), 0u) << c.name << ": objects made in the teardown go too";
    }
  }
}

struct Invoker : Component {
  int closes = 0, beats = 0;
  // AddComponent has run this by the time it returns, so the tests can invoke the names without
  // stepping first.
  void Awake() override {
    RegisterOperation("Close", [this] { ++closes; });
    RegisterOperation("Beat", [this] { ++beats; });
  }
};

TEST_F(Routines, InvokeRunsAfterGameTimeDelay) {
  auto* c = GameObject::Create("I")->AddComponent<Invoker>();
  c->Invoke("Close", 0.5f);
  EXPECT_TRUE(c->IsInvoking("Close"));
  // Stops short of the 0.5 delay. The second at time scale 0 adds nothing, and the last 0.1 brings
  // game time to 0.55.
  StepSeconds(0.45);
  EXPECT_EQ(c->closes, 0);
  Time::timeScale = 0;
  StepSeconds(1);
  EXPECT_EQ(c->closes, 0) << "Invoke waits in game time";
  Time::timeScale = 1;
  StepSeconds(0.1);
  EXPECT_EQ(c->closes, 1);
  EXPECT_FALSE(c->IsInvoking("Close"));
  // A further second shows that a plain Invoke runs once and does not repeat.
  StepSeconds(1);
  EXPECT_EQ(c->closes, 1);
}

TEST_F(Routines, InvokeRepeatingAndCancel) {
  auto* c = GameObject::Create("I")->AddComponent<Invoker>();
  c->InvokeRepeating("Beat", 0.1f, 0.25f);
  StepSeconds(1.0);  // at 0.1, 0.35, 0.6, 0.85
  EXPECT_EQ(c->beats, 4);
  c->CancelInvoke("Beat");
  StepSeconds(1.0);
  EXPECT_EQ(c->beats, 4);
}

TEST_F(Routines, InvokeOfADestroyedComponentNeverRunsAndUnknownNamesAreLogged) {
  auto* c = GameObject::Create("I")->AddComponent<Invoker>();
  int closes = 0, beats = 0;  // outlive the component
  c->RegisterOperation("Close", [&closes] { ++closes; });
  c->RegisterOperation("Beat", [&beats] { ++beats; });
  c->Invoke("Close", 0.1f);
  c->InvokeRepeating("Beat", 0, 0.1f);
  Step();
  // Taken after one step, so beats from before the destroy are not held against it.
  int beatsBefore = beats;
  Destroy(c->gameObject());
  c->Invoke("Close", 0);  // on an already destroyed component: ignored
  StepSeconds(1);
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(beats, beatsBefore);
  auto* d = GameObject::Create("J")->AddComponent<Invoker>();
  LogCapture log;
  // The unknown name is reported by the call itself, not when the delay ends: the log is checked
  // without a step.
  d->Invoke("Open", 0.1f);
  EXPECT_TRUE(log.Contains("Invoke: no operation named Open"));
  EXPECT_FALSE(d->IsInvoking("Open"));
}

}  // namespace
}  // namespace velmora::test
