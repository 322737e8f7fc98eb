// Order of the platform calls, objects created and destroyed mid-frame, activation.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

// The log shared by the tests in this file, one "id:Call" entry per platform call in the order
// they happen. Tests clear it to leave out the calls made while setting up.
std::vector<std::string> gCalls;

// Logs the platform calls it receives. The hooks let a test change the world from inside a call;
// they run after the entry is written, so whatever a hook causes is logged behind the call that
// caused it. An empty hook is skipped.
struct Recorder : Component {
  // Placeholder for calls made inside AddComponent; Add looks for it to rename those entries.
  std::string id = "?";
  std::function<void(Recorder*)> onEnable, onStart, onUpdate, onDestroy;
  void Awake() override { gCalls.push_back(id + ":Awake"); }
  void OnEnable() override {
    gCalls.push_back(id + ":OnEnable");
    if (onEnable) onEnable(this);
  }
  void Start() override {
    gCalls.push_back(id + ":Start");
    if (onStart) onStart(this);
  }
  void FixedUpdate() override { gCalls.push_back(id + ":FixedUpdate"); }
  void Update() override {
    gCalls.push_back(id + ":Update");
    if (onUpdate) onUpdate(this);
  }
  void LateUpdate() override { gCalls.push_back(id + ":LateUpdate"); }
  void OnDisable() override { gCalls.push_back(id + ":OnDisable"); }
  void OnDestroy() override {
    gCalls.push_back(id + ":OnDestroy");
    if (onDestroy) onDestroy(this);
  }
  void OnApplicationFocus(bool f) override { gCalls.push_back(id + (f ? ":Focus" : ":Blur")); }
  void OnApplicationPause(bool p) override { gCalls.push_back(id + (p ? ":Pause" : ":Unpause")); }
};
// Makes the class available to AddComponent by its name as a string, which
// AddComponentByRegisteredClassName relies on.
VELMORA_REGISTER_COMPONENT(Recorder);

// Attaches a Recorder and gives it its id. Entries already logged as "?:Awake" become "A:Awake":
// substr(1) drops the question mark and keeps the colon. On an inactive object there is nothing to
// rename, and the later calls use the id directly.
Recorder* Add(GameObject* g, const std::string& id) {
  auto* r = g->AddComponent<Recorder>();
  // Awake/OnEnable ran inside AddComponent, before the id could be set.
  for (auto& c : gCalls)
    if (c.starts_with("?:")) c = id + c.substr(1);
  r->id = id;
  return r;
}

class Lifecycle : public EngineTest {
 protected:
  // The log is global and still holds the previous test's calls, so it is emptied once the engine
  // is set up.
  void SetUp() override {
    EngineTest::SetUp();
    gCalls.clear();
  }
  // One physics tick per frame keeps the expected lists short.
  static void Tick(int frames = 1) { Step(frames, Time::fixedDeltaTime); }
};

TEST_F(Lifecycle, CallsRunInOrderFromCreationToDestruction) {
  auto* g = GameObject::Create("A");
  Add(g, "A");
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:Awake", "A:OnEnable"}));
  Tick(2);
  // Destroy runs OnDisable and OnDestroy before it returns: both are in the log without another
  // Tick. That makes 2 calls at creation, 1 Start, 3 in each of two frames and 2 at the end, 11 in
  // all.
  Destroy(g);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:Awake", "A:OnEnable", "A:Start", "A:FixedUpdate", "A:Update",
                                              "A:LateUpdate", "A:FixedUpdate", "A:Update", "A:LateUpdate",
                                              "A:OnDisable", "A:OnDestroy"}));
  Tick();
  EXPECT_EQ(gCalls.size(), 11u) << "no call after destruction";
}

TEST_F(Lifecycle, ComponentsCreatedDuringAFrameStartBeforeTheirOwnFirstFrameInCreationOrder) {
  auto* g = GameObject::Create("A");
  auto* a = Add(g, "A");
  a->onUpdate = [](Recorder* self) {
    // The hook stays attached and runs again in the second frame; without this check it would
    // create B and D once more.
    if (Time::frameCount != 1) return;
    auto* b = Add(GameObject::Create("B"), "B");
    // B's Start creates C; C joins the same start pass, after B.
    b->onStart = [](Recorder*) { Add(GameObject::Create("C"), "C"); };
    Add(self->gameObject(), "D");
  };
  Tick();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:Awake", "A:OnEnable", "A:Start", "A:FixedUpdate", "A:Update",
                                              "B:Awake", "B:OnEnable", "D:Awake", "D:OnEnable", "A:LateUpdate"}))
      << "components created in Update get no frame calls in that frame";
  gCalls.clear();
  Tick();
  // C is attached while B starts, after D was attached in the frame before, so the pass starts B,
  // D, C. The frame calls keep that same order behind A.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"B:Start", "C:Awake", "C:OnEnable", "D:Start", "C:Start",
                                              "A:FixedUpdate", "B:FixedUpdate", "D:FixedUpdate", "C:FixedUpdate",
                                              "A:Update", "B:Update", "D:Update", "C:Update", "A:LateUpdate",
                                              "B:LateUpdate", "D:LateUpdate", "C:LateUpdate"}));
}

// A destroys B and then itself from its own Update. B has had its FixedUpdate but loses Update and
// LateUpdate, and A loses its LateUpdate.
TEST_F(Lifecycle, DestroyDuringUpdateStopsLaterCallsAndRunsTeardownOnce) {
  auto* a = Add(GameObject::Create("A"), "A");
  auto* bObj = GameObject::Create("B");
  Add(bObj, "B");
  // A Ref can be tested after its object has been destroyed and freed, which the raw bObj pointer
  // does not allow.
  Ref<GameObject> bRef = bObj;
  Tick();
  gCalls.clear();
  a->onUpdate = [bObj](Recorder* self) {
    Destroy(bObj);
    Destroy(bObj);  // twice is harmless
    Destroy(self->gameObject());
  };
  Tick();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:FixedUpdate", "B:FixedUpdate", "A:Update", "B:OnDisable",
                                              "B:OnDestroy", "A:OnDisable", "A:OnDestroy"}));
  EXPECT_FALSE(bRef);
  EXPECT_EQ(World::Get().ObjectCount(), 0u);
}

TEST_F(Lifecycle, DestroyFromInsideOnDestroyDoesNotTearDownTwice) {
  auto* g = GameObject::Create("A");
  auto* child = GameObject::Create("Child", g);
  auto* a = Add(g, "A");
  Add(g, "A2");
  Add(child, "C");
  // The hook runs in the middle of its own object's teardown, so the Destroy inside it is a second
  // request for an object already going away and must add no calls.
  a->onDestroy = [](Recorder* self) {
    Destroy(self->gameObject());
    // Additions to a dying object read as destroyed and get no calls.
    auto* late = self->gameObject()->AddComponent<Recorder>();
    EXPECT_TRUE(late->Destroyed());
    auto* orphan = GameObject::Create("Orphan", self->gameObject());
    EXPECT_TRUE(orphan->Destroyed());
    // A sibling is still reachable while teardown runs.
    EXPECT_NE(self->gameObject()->GetComponents<Recorder>().size(), 0u);
  };
  Tick();
  gCalls.clear();
  Destroy(g);
  // Children go first and completely. On the object itself the components are all disabled before
  // the first OnDestroy runs, so A and A2 alternate by phase and not by component.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"C:OnDisable", "C:OnDestroy", "A:OnDisable", "A2:OnDisable",
                                              "A:OnDestroy", "A2:OnDestroy"}));
  Tick();
  // The orphan made during teardown is gone as well, or the count would not be 0.
  EXPECT_EQ(World::Get().ObjectCount(), 0u);
}

// Switching the parent off leaves the child's own flag set and changes just its state in the
// hierarchy. The Tick before the first clear uses up both Starts, so one appearing after
// reactivation would be a second one.
TEST_F(Lifecycle, DeactivationPausesCallsAndReactivationResumesWithoutASecondStart) {
  auto* parent = GameObject::Create("P");
  auto* child = GameObject::Create("C", parent);
  Add(parent, "P");
  Add(child, "C");
  Tick();
  gCalls.clear();
  parent->SetActive(false);
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(child->ActiveSelf());
  Tick(2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"P:OnDisable", "C:OnDisable"}));
  gCalls.clear();
  parent->SetActive(true);
  Tick();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"P:OnEnable", "C:OnEnable", "P:FixedUpdate", "C:FixedUpdate",
                                              "P:Update", "C:Update", "P:LateUpdate", "C:LateUpdate"}));
}

// G > P > C, and L, a root that starts inactive. Each case changes the hierarchy; the calls it
// makes, who is active afterwards and who gets the next frame's Update must all agree.
TEST_F(Lifecycle, ActivityFollowsEveryChangeOfAnAncestorOrParent) {
  // One fresh hierarchy per case, with the Recorder on each object. The hooks in the cases capture
  // it by reference, so it must live until the objects are destroyed at the end of the loop body.
  struct Tree {
    GameObject *g, *p, *c, *l;
    Recorder *rg, *rp, *rc, *rl;
  };
  struct Case {
    const char* what;
    std::function<void(Tree&)> act;
    std::vector<std::string> calls;
    const char* active;  // G P C L, 1 for active in the hierarchy
  };
  const std::vector<Case> cases = {
      {"grandparent off", [](Tree& t) { t.g->SetActive(false); },
       {"G:OnDisable", "P:OnDisable", "C:OnDisable"}, "0000"},
      {"grandparent off and on again",
       [](Tree& t) {
         t.g->SetActive(false);
         t.g->SetActive(true);
       },
       {"G:OnDisable", "P:OnDisable", "C:OnDisable", "G:OnEnable", "P:OnEnable", "C:OnEnable"}, "1110"},
      {"a child switched off stays off when its grandparent comes back",
       [](Tree& t) {
         // C's own flag stays off while G goes down and up, so C is missing from both the disable
         // and the enable calls that G causes.
         t.c->SetActive(false);
         t.g->SetActive(false);
         t.g->SetActive(true);
       },
       {"C:OnDisable", "G:OnDisable", "P:OnDisable", "G:OnEnable", "P:OnEnable"}, "1100"},
      {"moved under an inactive parent", [](Tree& t) { t.p->transform().SetParent(&t.l->transform()); },
       {"P:OnDisable", "C:OnDisable"}, "1000"},
      {"moved under an inactive parent and back",
       [](Tree& t) {
         t.p->transform().SetParent(&t.l->transform());
         t.p->transform().SetParent(&t.g->transform());
       },
       {"P:OnDisable", "C:OnDisable", "P:OnEnable", "C:OnEnable"}, "1110"},
      {"the new parent switched on",
       [](Tree& t) {
         t.p->transform().SetParent(&t.l->transform());
         // L was inactive when its Recorder was attached, so it gets its Awake now. P and C were
         // awake before and get OnEnable alone.
         t.l->SetActive(true);
       },
       {"P:OnDisable", "C:OnDisable", "L:Awake", "L:OnEnable", "P:OnEnable", "C:OnEnable"}, "1111"},
      {"an OnEnable switches its child off on the way down",
       [](Tree& t) {
         t.g->SetActive(false);
         // The hook fires while G's activation is still on its way down. C is switched off before
         // its turn, so it gets no OnEnable, and no OnDisable either, having been off already.
         t.rp->onEnable = [&t](Recorder*) { t.c->SetActive(false); };
         t.g->SetActive(true);
       },
       {"G:OnDisable", "P:OnDisable", "C:OnDisable", "G:OnEnable", "P:OnEnable"}, "1100"},
      {"an OnEnable moves its object under an inactive parent",
       [](Tree& t) {
         t.g->SetActive(false);
         // P is enabled already and gets OnDisable as soon as it moves. C had not been reached, so
         // it logs nothing for this change.
         t.rp->onEnable = [&t](Recorder*) { t.p->transform().SetParent(&t.l->transform()); };
         t.g->SetActive(true);
       },
       {"G:OnDisable", "P:OnDisable", "C:OnDisable", "G:OnEnable", "P:OnEnable", "P:OnDisable"}, "1000"},
      {"parent destroyed", [](Tree& t) { Destroy(t.p); },
       {"C:OnDisable", "C:OnDestroy", "P:OnDisable", "P:OnDestroy"}, "1000"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Tree t{};
    t.g = GameObject::Create("G");
    t.p = GameObject::Create("P", t.g);
    t.c = GameObject::Create("C", t.p);
    t.l = GameObject::Create("L");
    // Switched off before Add, so that L's Recorder has not been woken when the case begins.
    t.l->SetActive(false);
    t.rg = Add(t.g, "G");
    t.rp = Add(t.p, "P");
    t.rc = Add(t.c, "C");
    t.rl = Add(t.l, "L");
    // Runs the pending Starts and one full frame, so that the log after the clear holds just what
    // the case causes.
    Tick();
    gCalls.clear();
    k.act(t);
    EXPECT_EQ(gCalls, k.calls);
    // Destroyed objects are freed in a later frame, so in the "parent destroyed" case P and C can
    // still be asked here. After the Tick below their pointers are not used again.
    const GameObject* objects[] = {t.g, t.p, t.c, t.l};
    const Recorder* recorders[] = {t.rg, t.rp, t.rc, t.rl};
    std::string active, enabled;
    for (const GameObject* g : objects) active += g->ActiveInHierarchy() ? '1' : '0';
    for (const Recorder* r : recorders) enabled += r->IsActiveAndEnabled() ? '1' : '0';
    EXPECT_EQ(active, k.active);
    EXPECT_EQ(enabled, k.active);
    gCalls.clear();
    Tick();
    // Each Update call sets the digit at its id's position in "GPCL", which gives the same G P C L
    // pattern as the expected string.
    std::string updated = "0000";
    const char* ids = "GPCL";
    for (const std::string& call : gCalls)
      if (call.ends_with(":Update")) updated[std::string_view(ids).find(call[0])] = '1';
    EXPECT_EQ(updated, k.active) << "only active objects get frame calls";
    // These two roots hold the whole tree wherever P ended up, and the Tick frees it before the
    // next case builds its own.
    Destroy(t.g);
    Destroy(t.l);
    Tick();
  }
}

// With the object inactive first, AddComponent triggers no call at all. Activation runs Awake and
// OnEnable at once, while Start waits for the next frame and so is the third entry.
TEST_F(Lifecycle, ComponentOnInactiveObjectWakesAndStartsOnlyWhenActivated) {
  auto* g = GameObject::Create("A");
  g->SetActive(false);
  Add(g, "A");
  Tick(2);
  EXPECT_TRUE(gCalls.empty());
  g->SetActive(true);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:Awake", "A:OnEnable"}));
  Tick();
  EXPECT_EQ(gCalls[2], "A:Start");
}

// Disabling before the first frame holds Start back, even through two frames. Enabling repeats
// OnEnable but not Awake, and Start then comes ahead of that frame's other calls.
TEST_F(Lifecycle, DisabledComponentStartsWhenFirstEnabled) {
  auto* g = GameObject::Create("A");
  auto* a = Add(g, "A");
  a->SetEnabled(false);
  Tick(2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:Awake", "A:OnEnable", "A:OnDisable"}));
  a->SetEnabled(true);
  Tick();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:Awake", "A:OnEnable", "A:OnDisable", "A:OnEnable", "A:Start",
                                              "A:FixedUpdate", "A:Update", "A:LateUpdate"}));
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObjectAndSiblings) {
  auto* g = GameObject::Create("A");
  auto* a = Add(g, "A");
  Add(g, "B");
  Tick();
  gCalls.clear();
  // Here the component is destroyed and not its object: look-ups pass over A at once, and B keeps
  // getting frame calls.
  Destroy(a);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:OnDisable", "A:OnDestroy"}));
  EXPECT_EQ(g->GetComponents<Recorder>().size(), 1u);
  EXPECT_EQ(g->GetComponent<Recorder>()->id, "B");
  Tick();
  EXPECT_FALSE(g->Destroyed());
  EXPECT_EQ(gCalls.back(), "B:LateUpdate");
}

TEST_F(Lifecycle, DestroyingComponentsWhileWalkingTheListIsSafe) {
  auto* g = GameObject::Create("A");
  for (const char* id : {"A", "B", "C"}) Add(g, id);
  Tick();
  gCalls.clear();
  // Destroy must leave the list as it is, since removing an entry here would upset the iteration.
  // The destroyed components already read as gone after the loop, and the next Tick takes them out
  // of the list.
  for (auto& c : g->Components()) Destroy(c.get());
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:OnDisable", "A:OnDestroy", "B:OnDisable", "B:OnDestroy",
                                              "C:OnDisable", "C:OnDestroy"}));
  EXPECT_EQ(g->GetComponent<Recorder>(), nullptr);
  Tick();
  EXPECT_TRUE(g->Components().empty());
}

// The delay is 0.5 s of scaled time. After 0.45 s the object is still there, 2 s at scale 0 add
// nothing, and another 0.1 s brings the total to 0.55 s and ends it.
TEST_F(Lifecycle, DelayedDestroyWaitsForGameTime) {
  auto* g = GameObject::Create("A");
  Ref<GameObject> ref = g;
  Destroy(g, 0.5f);
  StepSeconds(0.45);
  EXPECT_TRUE(ref);
  Time::timeScale = 0;
  StepSeconds(2);
  EXPECT_TRUE(ref) << "a delayed destroy waits in game time";
  Time::timeScale = 1;
  StepSeconds(0.1);
  EXPECT_FALSE(ref);
}

// B is cut off by its component's own switch and C by its object's, the two ways to miss a
// broadcast.
TEST_F(Lifecycle, FocusAndPauseReachActiveEnabledComponentsOnly) {
  Add(GameObject::Create("A"), "A");
  auto* off = Add(GameObject::Create("B"), "B");
  off->SetEnabled(false);
  auto* hidden = GameObject::Create("C");
  Add(hidden, "C");
  hidden->SetActive(false);
  gCalls.clear();
  World::Get().BroadcastFocus(false);
  World::Get().BroadcastPause(true);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A:Blur", "A:Pause"}));
}

TEST_F(Lifecycle, FindsObjectsByNameAndTagSkippingInactiveAndDestroyed) {
  auto* a = GameObject::Create("Target");
  a->tag = "Tile";
  auto* b = GameObject::Create("Other");
  b->tag = "Tile";
  auto* c = GameObject::Create("Hidden");
  c->tag = "Tile";
  c->SetActive(false);
  auto* d = GameObject::Create("Gone");
  d->tag = "Tile";
  // There is no Tick before the searches, so the object is destroyed but not yet freed, and the
  // searches have to pass over it.
  Destroy(d);
  EXPECT_EQ(GameObject::Find("Target"), a);
  EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
  EXPECT_EQ(GameObject::Find("Gone"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("Tile"), a);
  EXPECT_EQ(GameObject::FindAllWithTag("Tile"), (std::vector<GameObject*>{a, b}));
  EXPECT_TRUE(a->CompareTag("Tile"));
}

struct Marker : Component {};

TEST_F(Lifecycle, ComponentLookupOnObjectChildrenAndParent) {
  auto* root = GameObject::Create("Root");
  auto* mid = GameObject::Create("Mid", root);
  auto* leaf = GameObject::Create("Leaf", mid);
  auto* m = mid->AddComponent<Marker>();
  EXPECT_EQ(root->GetComponent<Marker>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), m);
  EXPECT_EQ(leaf->GetComponentInParent<Marker>(), m);
  // An inactive object is left out of the search through children unless true is passed.
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true), m);
  Destroy(m);
  EXPECT_EQ(leaf->GetComponentInParent<Marker>(), nullptr);
}

// Components that wake late still start and get their frame calls in the order they were
// attached: one woken by an earlier Start joins that pass if its turn is still to come.
TEST_F(Lifecycle, StartsAndFrameCallsKeepAttachOrderWhateverOrderObjectsWake) {
  auto* a = GameObject::Create("A");
  a->SetActive(false);
  Add(a, "A");
  auto* b = Add(GameObject::Create("B"), "B");
  auto* c = GameObject::Create("C");
  c->SetActive(false);
  Add(c, "C");
  // Attach order is A, B, C. During B's Start, C is still ahead in the pass and joins it; A lies
  // behind and has to wait for the next frame, where it starts first and updates first.
  b->onStart = [a, c](Recorder*) {
    c->SetActive(true);
    a->SetActive(true);
  };
  gCalls.clear();
  Tick();
  std::vector<std::string> starts;
  for (auto& call : gCalls)
    if (call.ends_with(":Start")) starts.push_back(call);
  EXPECT_EQ(starts, (std::vector<std::string>{"B:Start", "C:Start"})) << "A's turn had passed";
  gCalls.clear();
  Tick();
  std::vector<std::string> updates;
  for (auto& call : gCalls)
    if (call.ends_with(":Start") || call.ends_with(":Update")) updates.push_back(call);
  EXPECT_EQ(updates, (std::vector<std::string>{"A:Start", "A:Update", "B:Update", "C:Update"}));
}

// Components 0..count-1 in attach order; `skipped` leave the Update list a frame before (the
// list closes its holes at that frame's end when they are many); then, in the first pass, the
// actor's Update makes others leave and come back. Leaving is skipping the call, or the object
// going inactive; the order of the calls must be what it was when every started component stayed
// listed and was checked at its turn.
TEST_F(Lifecycle, ComponentsLeavingTheFrameListsComeBackInAttachOrder) {
  // skipped leave one frame before the one under test; skip and resume are what the actor does in
  // its Update. pass lists the Update calls of that frame in order, next those of the frame after.
  struct Case {
    const char* what;
    int count;
    std::vector<int> skipped;
    int actor;
    std::vector<int> skip, resume;
    std::vector<int> pass, next;
  };
  // These lists describe the runs with 40 components where 1 to 30 have left. rest is 0 and 31 to
  // 39; many adds 5 and 20, and restAnd5 and restAnd30 add one each. They are in ascending order,
  // as the calls must be.
  std::vector<int> many{0, 5, 20};
  for (int i = 31; i < 40; ++i) many.push_back(i);
  std::vector<int> holes, rest{0}, restAnd5{0, 5}, restAnd30{0, 30};
  for (int i = 1; i <= 30; ++i) holes.push_back(i);
  for (int i = 31; i < 40; ++i) rest.push_back(i), restAnd5.push_back(i), restAnd30.push_back(i);
  // Two runs show the rule. With actor 0, components 20 and 5 come back in that order but are
  // still ahead, so 5 and then 20 are called in the same frame. With actor 35, component 5 comes
  // back behind it and is first called in the next frame.
  const Case cases[] = {
      {"back before its turn", 4, {1}, 0, {}, {1}, {0, 1, 2, 3}, {0, 1, 2, 3}},
      {"back after its turn", 4, {1}, 2, {}, {1}, {0, 2, 3}, {0, 1, 2, 3}},
      {"leaves before its turn", 4, {}, 0, {2}, {}, {0, 1, 3}, {0, 1, 3}},
      {"leaves in its own call and comes straight back", 4, {}, 1, {1}, {1}, {0, 1, 2, 3}, {0, 1, 2, 3}},
      {"back ahead, after the holes were closed", 40, holes, 0, {}, {20, 5}, many, many},
      {"back behind, after the holes were closed", 40, holes, 35, {}, {5}, rest, restAnd5},
      // Its place is the caller's own: the caller moves up one and must not be called again.
      {"back just behind the caller, after the holes were closed", 40, holes, 31, {}, {30}, rest, restAnd30},
  };
  // Both ways of leaving go through the same cases and must give the same Update order.
  for (bool byActivity : {false, true}) {
    auto leave = [byActivity](Recorder* r) {
      if (byActivity)
        r->gameObject()->SetActive(false);
      else
        r->SkipFrameCalls(FrameCall::Update);
    };
    auto back = [byActivity](Recorder* r) {
      if (byActivity)
        r->gameObject()->SetActive(true);
      else
        r->ResumeFrameCalls(FrameCall::Update);
    };
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + (byActivity ? " (activity)" : " (skip)");
      // The cases share one test, so the components of the case before must go, or they would add
      // calls of their own.
      World::Get().Reset();
      std::vector<Recorder*> r;
      for (int i = 0; i < c.count; ++i) r.push_back(Add(GameObject::Create("R"), std::to_string(i)));
      Tick();
      for (int i : c.skipped) leave(r[static_cast<size_t>(i)]);
      // The frame in which the components that left are missing. With 30 of 40 gone the list
      // closes its holes here, before the actor brings any back.
      Tick();
      // The actor acts in its first Update alone; exchange returns true once and false from then
      // on. The next frame then shows the settled order without further changes.
      bool once = true;
      r[static_cast<size_t>(c.actor)]->onUpdate = [&](Recorder*) {
        if (!std::exchange(once, false)) return;
        // Leaving comes before returning, as the case that leaves and comes straight back names
        // component 1 in both lists.
        for (int i : c.skip) leave(r[static_cast<size_t>(i)]);
        for (int i : c.resume) back(r[static_cast<size_t>(i)]);
      };
      // Gives the ids of one kind of call in order; stoi reads the number before the colon, so
      // "12:Update" gives 12. The colon in the kind matters, because "Update" alone would also
      // match FixedUpdate and LateUpdate.
      auto calls = [](std::string_view kind) {
        std::vector<int> out;
        for (auto& call : gCalls)
          if (call.ends_with(kind)) out.push_back(std::stoi(call));
        return out;
      };
      gCalls.clear();
      Tick();
      // For the LateUpdate count below, take the case of four where component 2 leaves: skipping
      // Update still gives 4 LateUpdates, while going inactive gives 3.
      EXPECT_EQ(calls(":Update"), c.pass) << what;
      // Skipping one kind leaves the others; an inactive object gets none.
      EXPECT_EQ(calls(":LateUpdate").size(), byActivity ? c.next.size() : static_cast<size_t>(c.count)) << what;
      gCalls.clear();
      Tick();
      EXPECT_EQ(calls(":Update"), c.next) << what;
    }
  }
}

// Derived also answers a look-up for Base, so one component can be the answer for two types and
// both answers must go when it is destroyed.
struct Base : Component {};
struct Derived : Base {};
struct Other : Component {};
struct Fourth : Component {};
struct Fifth : Component {};

// Look-ups are remembered per object; what they answer must follow every add and destroy.
TEST_F(Lifecycle, ComponentLookupFollowsAddsAndDestroys) {
  auto* g = GameObject::Create("A");
  // Asked while the object is empty, so that there is a miss to remember before the first
  // component arrives.
  EXPECT_EQ(g->GetComponent<Base>(), nullptr);
  auto* d = g->AddComponent<Derived>();
  EXPECT_EQ(g->GetComponent<Base>(), d) << "a remembered miss gives way to a new component";
  EXPECT_EQ(g->GetComponent<Derived>(), d);
  auto* b = g->AddComponent<Base>();
  EXPECT_EQ(g->GetComponent<Base>(), d) << "the first match stays the answer";
  // More types than the object remembers at once.
  auto* o = g->AddComponent<Other>();
  auto* f4 = g->AddComponent<Fourth>();
  auto* f5 = g->AddComponent<Fifth>();
  // Going round several times asks again for types that others may have pushed out of the memory,
  // and the answers must not change.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(g->GetComponent<Other>(), o);
    EXPECT_EQ(g->GetComponent<Fourth>(), f4);
    EXPECT_EQ(g->GetComponent<Fifth>(), f5);
    EXPECT_EQ(g->GetComponent<Derived>(), d);
    EXPECT_EQ(g->GetComponent<Base>(), d);
  }
  Destroy(d);
  EXPECT_EQ(g->GetComponent<Base>(), b) << "a destroyed answer reads as gone at once";
  EXPECT_EQ(g->GetComponent<Derived>(), nullptr);
  Tick();  // d is freed here
  // Asked again after the free: an answer still pointing at d would now be read from released
  // memory.
  EXPECT_EQ(g->GetComponent<Base>(), b);
  Destroy(b);
  Tick();
  EXPECT_EQ(g->GetComponent<Base>(), nullptr);
  EXPECT_EQ(g->GetComponent<Other>(), o);
  Destroy(g);
  EXPECT_EQ(g->GetComponent<Other>(), nullptr) << "a destroyed object's components read as gone";
}

// Searches by tag follow every change of tag and answer in creation order.
TEST_F(Lifecycle, TagSearchesFollowRetaggingInCreationOrder) {
  auto* first = GameObject::Create("First");
  auto* second = GameObject::Create("Second");
  auto* third = GameObject::Create("Third");
  // Tagged in the order second, third, first, so that a search answering in tagging order would
  // fail the next check.
  second->tag = "Tile";
  third->tag = "Tile";
  first->tag = "Tile";  // tagged last, still found first
  EXPECT_EQ(GameObject::FindAllWithTag("Tile"), (std::vector<GameObject*>{first, second, third}));
  second->tag = "Untagged";
  std::vector<GameObject*> found;
  // This form fills a vector the caller passes in.
  GameObject::FindAllWithTag("Tile", found);
  EXPECT_EQ(found, (std::vector<GameObject*>{first, third}));
  EXPECT_EQ(GameObject::FindAllWithTag("Untagged"), (std::vector<GameObject*>{second}));
  first->tag = "Demolish";
  EXPECT_EQ(GameObject::FindWithTag("Tile"), third);
  EXPECT_EQ(GameObject::FindWithTag("Demolish"), first);
  Destroy(third);
  EXPECT_EQ(GameObject::FindWithTag("Tile"), nullptr);
  Tick();  // third is freed
  // The new object may be given the memory third had, so an entry left behind for third under
  // "Tile" could show up as a wrong or doubled result.
  auto* fourth = GameObject::Create("Fourth");
  fourth->tag = "Tile";
  EXPECT_EQ(GameObject::FindAllWithTag("Tile"), (std::vector<GameObject*>{fourth}));
  EXPECT_EQ(fourth->tag, "Tile");
}

// Logs from the destructor, which makes the moment of freeing visible apart from the earlier
// Destroy.
struct FreedLast : Component {
  std::string id;
  ~FreedLast() override { gCalls.push_back(id + ":freed"); }
};

// The dead of a frame leave the object list by themselves and the list closes its holes from time
// to time: searches must see the survivors, in creation order, through every stage of that.
TEST_F(Lifecycle, ObjectsDyingInAnyOrderLeaveTheSurvivorsInCreationOrder) {
  // The test's own record of the living, kept in creation order: make appends and the rounds
  // erase. The engine's answers are compared with it.
  std::vector<GameObject*> alive;
  std::vector<std::string> names;
  auto make = [&](int n) {
    for (int i = 0; i < n; ++i) {
      // The number is the count of names given out so far, so names stay unique even after their
      // objects die, and the last loop can ask for the dead by name.
      const std::string name = "O" + std::to_string(names.size());
      GameObject* g = GameObject::Create(name);
      // Numbers divisible by 3 keep "Untagged", so two tags have to be kept in order side by side.
      g->tag = names.size() % 3 == 0 ? "Untagged" : "Tile";
      g->AddComponent<FreedLast>()->id = name;
      names.push_back(name);
      alive.push_back(g);
    }
  };
  auto expectSurvivors = [&](const std::string& when) {
    SCOPED_TRACE(when);
    std::vector<GameObject*> tiles, untagged;
    for (GameObject* g : alive) (g->tag == "Tile" ? tiles : untagged).push_back(g);
    EXPECT_EQ(GameObject::AllObjects(), alive);
    EXPECT_EQ(World::Get().ObjectCount(), alive.size());
    EXPECT_EQ(GameObject::FindAllWithTag("Tile"), tiles);
    EXPECT_EQ(GameObject::FindAllWithTag("Untagged"), untagged);
    for (GameObject* g : alive) EXPECT_EQ(GameObject::Find(g->name), g);
  };
  make(120);
  // Each round kills a scattered handful, newest and oldest mixed, and makes a few more; enough
  // rounds that the holes pass half the list and are closed more than once.
  for (int round = 0; round < 12; ++round) {
    std::vector<GameObject*> doomed;
    // The start and the step vary with the round: round 0 takes 0, 3, 6 and so on, which is 40 of
    // the 120; round 1 starts at 2 and steps by 4.
    for (size_t i = (round * 7) % 5; i < alive.size(); i += 3 + round % 4) doomed.push_back(alive[i]);
    // Destroyed newest first, while the frees are expected oldest first, so the order of freeing
    // cannot simply follow the order of the Destroy calls.
    std::reverse(doomed.begin(), doomed.end());
    std::vector<std::string> expectFreed;
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) expectFreed.push_back((*it)->name + ":freed");
    for (GameObject* g : doomed) {
      Destroy(g);
      std::erase(alive, g);
    }
    // The count drops with Destroy itself, before the Tick that frees the objects.
    EXPECT_EQ(World::Get().ObjectCount(), alive.size());
    gCalls.clear();
    Tick();
    EXPECT_EQ(gCalls, expectFreed) << "the dead are freed in creation order, round " << round;
    for (GameObject* g : alive) EXPECT_FALSE(g->Destroyed());
    expectSurvivors("round " + std::to_string(round));
    // Made after the checks, so in the next round new objects stand behind the survivors of a list
    // that may have just closed its holes.
    make(4);
  }
  expectSurvivors("after the last round");
  // Goes through all names ever given: a living object must be found, and a dead one must give
  // null.
  for (const std::string& n : names) {
    const bool survived = std::any_of(alive.begin(), alive.end(), [&](GameObject* g) { return g->name == n; });
    EXPECT_EQ(GameObject::Find(n) != nullptr, survived) << n;
  }
}

TEST_F(Lifecycle, AddComponentByRegisteredClassName) {
  auto* g = GameObject::Create("A");
  // The overload taking a string returns the base type, or null with a log message when no class
  // is registered under that name.
  Component* c = g->AddComponent("Recorder");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ClassName(), "Recorder");
  EXPECT_EQ(g->GetComponent<Recorder>(), c);
  LogCapture log;
  EXPECT_EQ(g->AddComponent("NoSuchBehaviour"), nullptr);
  EXPECT_TRUE(log.Contains("No component class named NoSuchBehaviour"));
}

// The hook adds an object while Reset is tearing the world down. Reset has to destroy that one
// too, with its normal calls, which the logged S:OnDestroy proves.
TEST_F(Lifecycle, ResetDestroysObjectsCreatedByOnDestroy) {
  auto* a = Add(GameObject::Create("A"), "A");
  a->onDestroy = [](Recorder*) { Add(GameObject::Create("Spawned"), "S"); };
  World::Get().Reset();
  EXPECT_EQ(World::Get().ObjectCount(), 0u);
  EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "S:OnDestroy"), gCalls.end());
}

}  // namespace
}  // namespace velmora::test
