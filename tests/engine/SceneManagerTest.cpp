// Scene loads: what goes, what stays, progress of a background load, unknown names.
#include "engine/SceneManager.h"

#include <functional>

#include "engine/Time.h"

#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

// Shared by all Mortal components, so a test can still read the count once the objects are gone.
// Scenes::SetUp zeroes it before loading its first scene, which leaves out destructions from
// earlier tests.
int gDestroyed = 0;
struct Mortal : Component {
  int frames = 0;
  void Update() override { ++frames; }
  void OnDestroy() override { ++gDestroyed; }
  // Never ends by itself: it counts once, then waits for the next frame. The count goes through
  // the caller's pointer, so that int must outlive the routine's last resume.
  Routine Tick(int* count) {
    for (;;) {
      ++*count;
      co_await NextFrame();
    }
  }
};

// Starts each test with CoreTestA active, holding one FromA object with a Mortal. CoreTestB is
// registered but not loaded, so a test can switch to it and look for FromB.
class Scenes : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gDestroyed = 0;
    SceneManager::Register("CoreTestA", [] { GameObject::Create("FromA")->AddComponent<Mortal>(); });
    SceneManager::Register("CoreTestB", [] { GameObject::Create("FromB")->AddComponent<Mortal>(); });
    ASSERT_TRUE(SceneManager::LoadSceneImmediate("CoreTestA"));
  }
};

TEST_F(Scenes, LoadSwitchesAtTheEndOfTheFrameAndKeepsKeptObjects) {
  auto* kept = GameObject::Create("Kept");
  auto* keptChild = GameObject::Create("KeptChild", kept);
  keptChild->AddComponent<Mortal>();
  GameObject::DontDestroyOnLoad(keptChild);  // keeps the whole tree from its root
  // Added after the DontDestroyOnLoad call, to check that the keeping also covers children that
  // join the tree later.
  auto* lateChild = GameObject::Create("LateChild", kept);
  auto* local = GameObject::Create("Local");
  local->AddComponent<Mortal>();
  // A Ref tests false once its object is destroyed, where a raw pointer would dangle. The kept
  // objects can stay raw pointers because they must survive.
  Ref<GameObject> fromA = GameObject::Find("FromA"), localRef = local;
  int loads = SceneManager::LoadCount();

  ASSERT_TRUE(SceneManager::LoadScene("CoreTestB"));
  EXPECT_TRUE(fromA) << "nothing changes before the end of the frame";
  Step();
  EXPECT_FALSE(fromA);
  EXPECT_FALSE(localRef);
  // The Mortals on FromA and Local. KeptChild carries one too, and a count of 3 would mean the
  // kept tree was lost.
  EXPECT_EQ(gDestroyed, 2);
  EXPECT_EQ(SceneManager::ActiveScene(), "CoreTestB");
  EXPECT_EQ(SceneManager::LoadCount(), loads + 1);
  EXPECT_NE(GameObject::Find("FromB"), nullptr);
  EXPECT_EQ(GameObject::Find("Kept"), kept);
  EXPECT_EQ(GameObject::Find("KeptChild"), keptChild);
  EXPECT_EQ(GameObject::Find("LateChild"), lateChild);
  EXPECT_TRUE(lateChild->KeptAcrossScenes());
  // FromB is built at the end of the first Step, so its first Update falls in the second: frames
  // goes from 0 to 1.
  auto* fromB = GameObject::Find("FromB")->GetComponent<Mortal>();
  Step();
  EXPECT_EQ(fromB->frames, 1) << "the new scene's components start on the next frame";
}

TEST_F(Scenes, KeptObjectsKeepTheirRoutinesAndDelayedDestroys) {
  auto* kept = GameObject::Create("Kept");
  GameObject::DontDestroyOnLoad(kept);
  auto* m = kept->AddComponent<Mortal>();
  int ticks = 0;
  m->StartRoutine(m->Tick(&ticks));
  Destroy(kept, 0.5f);
  Ref<GameObject> ref = kept;
  SceneManager::LoadScene("CoreTestB");
  Step();
  // Read after the frame that loads the scene, so the next check doesn't depend on how often the
  // routine ran before it.
  int after = ticks;
  Step(3);
  EXPECT_EQ(ticks, after + 3);
  EXPECT_TRUE(ref);
  // The four frames so far take about 0.07 s, well short of the 0.5 s delay; another 0.6 s goes
  // past it.
  StepSeconds(0.6);
  EXPECT_FALSE(ref) << "a scene load must not cancel a kept object's delayed destroy";
}

TEST_F(Scenes, UnknownSceneIsLoggedByNameAndChangesNothing) {
  LogCapture log;
  Ref<GameObject> fromA = GameObject::Find("FromA");
  EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere2"), nullptr);
  EXPECT_FALSE(SceneManager::LoadSceneImmediate("Nowhere3"));
  Step(3);
  EXPECT_TRUE(fromA);
  EXPECT_EQ(SceneManager::ActiveScene(), "CoreTestA");
  // One line per refused call, in call order. It asserts because the loop below indexes the lines.
  ASSERT_EQ(log.Lines().size(), 3u);
  // The closing quote is part of each name: without it, 'Nowhere would also match the lines about
  // Nowhere2 and Nowhere3.
  for (auto [line, name] : {std::pair{0, "'Nowhere'"}, {1, "'Nowhere2'"}, {2, "'Nowhere3'"}}) {
    EXPECT_EQ(log.Lines()[line].level, LogLevel::Warning);
    EXPECT_NE(log.Lines()[line].text.find(name), std::string::npos) << log.Lines()[line].text;
  }
}

TEST_F(Scenes, BackgroundLoadReportsProgressThenSwitches) {
  Ref<GameObject> fromA = GameObject::Find("FromA");
  auto op = SceneManager::LoadSceneAsync("CoreTestB");
  ASSERT_NE(op, nullptr);
  EXPECT_FLOAT_EQ(op->progress, 0);
  float last = 0;
  int frames = 0;
  // The limit of 10 frames turns a stalled load into a failed check below instead of an endless
  // loop.
  while (op->progress < 0.9f && frames < 10) {
    Step();
    ++frames;
    EXPECT_GE(op->progress, last);
    last = op->progress;
  }
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_TRUE(fromA) << "at 0.9 the data is loaded but the old scene still runs";
  Step();
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1);
  EXPECT_FALSE(fromA);
  EXPECT_EQ(SceneManager::ActiveScene(), "CoreTestB");
  EXPECT_FALSE(op->cancelled);
}

// A loading screen waits while its load is not done: a load that another one replaced must
// still end, flagged cancelled, without ever switching to its scene.
TEST_F(Scenes, SupersededBackgroundLoadEndsCancelled) {
  struct Case {
    const char* how;
    std::function<void()> supersede;
  } cases[] = {
      {"a second background load", [] { ASSERT_NE(SceneManager::LoadSceneAsync("CoreTestC"), nullptr); }},
      {"a direct load", [] { ASSERT_TRUE(SceneManager::LoadScene("CoreTestC")); }},
      {"an immediate load", [] { ASSERT_TRUE(SceneManager::LoadSceneImmediate("CoreTestC")); }},
  };
  // Replaces the object-building function with one that counts its runs. The count isn't reset
  // between cases, so it must stay 0 through all three.
  int builtB = 0;
  SceneManager::Register("CoreTestB", [&builtB] { ++builtB; });
  SceneManager::Register("CoreTestC", [] { GameObject::Create("FromC"); });
  for (auto& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(SceneManager::LoadSceneImmediate("CoreTestA"));
    auto op = SceneManager::LoadSceneAsync("CoreTestB");
    ASSERT_NE(op, nullptr);
    Step();
    ASSERT_GT(op->progress, 0) << "the first load is under way";
    c.supersede();
    // Waits for both conditions, since the old load may end on another frame than the switch to
    // CoreTestC. The limit of 600 frames keeps a stuck load from hanging the test.
    for (int i = 0; i < 600 && (!op->isDone || SceneManager::ActiveScene() != "CoreTestC"); ++i) Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->cancelled);
    EXPECT_EQ(SceneManager::ActiveScene(), "CoreTestC");
    Step(5);
    EXPECT_EQ(SceneManager::ActiveScene(), "CoreTestC") << "the cancelled load must not switch later";
    EXPECT_EQ(builtB, 0);
  }
}

TEST_F(Scenes, ASceneLeftPausedStartsTheNextAtFullSpeed) {
  for (bool background : {false, true}) {
    SCOPED_TRACE(background ? "background load" : "plain load");
    Time::timeScale = 0;
    if (background)
      SceneManager::LoadSceneAsync("CoreTestB");
    else
      SceneManager::LoadScene("CoreTestB");
    // A background load needs several frames, so both kinds get up to 10. These frames run with
    // game time stopped, and the load must advance all the same.
    for (int i = 0; i < 10 && SceneManager::ActiveScene() != "CoreTestB"; ++i) Step();
    ASSERT_EQ(SceneManager::ActiveScene(), "CoreTestB");
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
    const double before = Time::time;
    Step();
    EXPECT_GT(Time::time, before) << "game time runs in the new scene";
    // Back to CoreTestA, or the second pass would find CoreTestB already active and wait for
    // nothing.
    SceneManager::LoadSceneImmediate("CoreTestA");
  }
}

}  // namespace
}  // namespace velmora::test
