// Drawing shows moving bodies between their last two physics poses; game code and the physics
// step keep reading the physics poses.
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "PhysicsTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawnSprites.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/OffscreenFixture.h"

namespace velmora::test {
namespace {

constexpr float k144 = 1.0f / 144.0f;

// Stands in for drawing: runs its check while the frame is drawn.
struct DrawProbe : EngineSystem {
  std::function<void()> onDraw;
  bool Draws() const override { return true; }
  void EndFrame() override {
    if (onDraw) onDraw();
  }
};

class Blending : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    AddProbe();
  }
  // A clean engine again, drawn or not.
  void Fresh(bool drawn) {
    App::InitForTests(DataDir());
    if (drawn) AddProbe();
  }
  void AddProbe() {
    auto p = std::make_unique<DrawProbe>();
    probe = p.get();
    World::Get().AddSystem(std::move(p));
  }
  // A body in the air, moving at v, no gravity unless asked.
  static RigidBody* Flying(Vec3 at, Vec3 v, bool gravity = false) {
    RigidBody* rb = Box(at, RigidbodyConstraints::None);
    rb->useGravity = gravity;
    rb->SetVelocity(v);
    return rb;
  }
  DrawProbe* probe = nullptr;
};

TEST_F(Blending, AFallingBodyIsDrawnBetweenItsLastTwoStepPosesWhileCodeReadsTheStepPose) {
  RigidBody* rb = Flying({0, 50, 0}, {0, -2, 0}, true);
  rb->SetAngularVelocity({0, 0, 3});
  Transform& t = rb->transform();
  float drawn = 0;
  Quat drawnTurn;
  probe->onDraw = [&] {
    drawn = t.Position().y;
    drawnTurn = t.Rotation();
  };
  // The step poses seen so far: the last two are those drawing blends between.
  std::vector<float> steps = {t.Position().y};
  std::vector<Quat> turns = {t.Rotation()};
  auto frame = [&] {
    Step(1, k144);
    if (t.Position().y == steps.back()) return false;
    steps.push_back(t.Position().y);
    turns.push_back(t.Rotation());
    return true;
  };
  while (steps.size() < 3) frame();
  float lastDrawn = drawn;
  int still = 0, frames = 0;
  for (int i = 0; i < 144; ++i) {
    still += frame() ? 0 : 1;
    // What code reads is the step's pose, exactly.
    ASSERT_EQ(t.Position(), rb->position()) << "frame " << i;
    const float before = steps[steps.size() - 2], after = steps.back();
    const float share = World::Get().FixedStepShare();
    EXPECT_NEAR(drawn, before + (after - before) * share, 1e-4f) << "frame " << i;
    // Turning at 3 rad/s, a step turns it 0.06 rad: the drawn turn is the share of that.
    const Quat from = turns[turns.size() - 2], to = turns.back();
    EXPECT_NEAR(Quat::Angle(from, drawnTurn), share * Quat::Angle(from, to), 0.05f) << "frame " << i;
    EXPECT_NEAR(Quat::Angle(drawnTurn, to), (1 - share) * Quat::Angle(from, to), 0.05f) << "frame " << i;
    EXPECT_LT(drawn, lastDrawn) << "the drawn body stands still on frame " << i;
    lastDrawn = drawn;
    ++frames;
  }
  // Without blending most frames at 144 a second would show the same pose as the one before.
  EXPECT_GT(still, frames / 2);
}

TEST_F(Blending, BodiesPlacedByCodeOrSpawnedAreDrawnWhereTheyWerePutNeverOnTheWay) {
  struct Case {
    const char* name;
    // Places the falling body at x = 10 (or makes a new one there); answers the one to watch.
    std::function<RigidBody*(RigidBody*)> place;
    bool movesOn = true;  // sideways, after the placing
    bool atOnce = true;   // a move waits for the step
  };
  const std::vector<Case> cases = {
      {"position set", [](RigidBody* rb) {
         rb->transform().SetPosition({10, rb->transform().Position().y, 0});
         return rb;
       }},
      {"position and rotation set", [](RigidBody* rb) {
         rb->transform().SetPositionAndRotation({10, rb->transform().Position().y, 0}, Quat::Euler({0, 0, 30}));
         return rb;
       }},
      {"dynamic body moved", [](RigidBody* rb) {
         rb->MovePosition({10, rb->transform().Position().y, 0});
         return rb;
       },
       true, false},
      // Its record is the one the destroyed body left, with that body's last blend in it.
      {"spawned in a freed record", [](RigidBody* rb) {
         const float y = rb->transform().Position().y;
         Destroy(rb->gameObject());
         Step(1, k144);
         return Flying({10, y, 0}, {0, -3, 0}, true);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(true);
    RigidBody* rb = Flying({0, 50, 0}, {4, -3, 0}, true);
    Step(30, k144);
    RigidBody* watched = c.place(rb);
    Transform& t = watched->transform();
    std::vector<float> xs;
    probe->onDraw = [&] { xs.push_back(t.Position().x); };
    Step(20, k144);
    ASSERT_EQ(xs.size(), 20u);
    // Nowhere between the old place (x below 1) and the new one.
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_TRUE(xs[i] < 1 || xs[i] >= 10) << "frame " << i << ": " << xs[i];
    EXPECT_GE(c.atOnce ? xs.front() : xs.back(), 10.0f);
    // And it blends from there: the body moves on, drawn on every frame.
    if (c.movesOn) {
      EXPECT_GT(xs.back(), xs[xs.size() - 2]);
    }
  }
}

struct Slider : Component {
  RigidBody* body = nullptr;
  void FixedUpdate() override { body->MovePosition(body->position() + Vec3{0.1f, 0, 0}); }
};

TEST_F(Blending, AKinematicBodyMovedEachStepIsDrawnOnItsWay) {
  RigidBody* rb = Box({0, 5, 0}, RigidbodyConstraints::None);
  rb->isKinematic = true;
  rb->gameObject()->AddComponent<Slider>()->body = rb;
  Step(10, k144);
  float drawn = 0;
  probe->onDraw = [&] { drawn = rb->transform().Position().x; };
  Step(1, k144);
  float last = drawn;
  for (int i = 0; i < 60; ++i) {
    Step(1, k144);
    EXPECT_GT(drawn, last) << "frame " << i;
    // Never ahead of the step's pose, never more than one step behind it.
    EXPECT_LE(drawn, rb->transform().Position().x + 1e-5f);
    EXPECT_GE(drawn, rb->transform().Position().x - 0.1f - 1e-5f);
    last = drawn;
  }
}

TEST_F(Blending, WhatHangsUnderABodyFollowsItsDrawnPose) {
  RigidBody* rb = Flying({0, 50, 0}, {3, -5, 0});
  GameObject* child = GameObject::Create("Picture", rb->gameObject());
  child->transform().SetLocalPosition({0, 1, 0});
  GameObject* grandchild = GameObject::Create("Sparkle", child);
  grandchild->transform().SetLocalPosition({0.5f, 0, 0});
  Vec3 body{}, picture{}, sparkle{};
  probe->onDraw = [&] {
    body = rb->transform().Position();
    picture = child->transform().Position();
    sparkle = grandchild->transform().Position();
  };
  int blended = 0;
  for (int i = 0; i < 40; ++i) {
    Step(1, k144);
    blended += body == rb->transform().Position() ? 0 : 1;
    EXPECT_NEAR(picture.x, body.x, 1e-4f);
    EXPECT_NEAR(picture.y, body.y + 1, 1e-4f);
    EXPECT_NEAR(sparkle.x, body.x + 0.5f, 1e-4f);
    EXPECT_NEAR(sparkle.y, body.y + 1, 1e-4f);
    // After drawing, the children stand under the physics pose again.
    EXPECT_EQ(child->transform().Position(), rb->transform().TransformPoint({0, 1, 0}));
  }
  EXPECT_GT(blended, 20) << "the body should be drawn away from its step pose on most frames";
}

// Notes every disagreement between what game code reads and the body's physics pose.
struct PoseReader : Component {
  RigidBody* body = nullptr;
  int reads = 0, wrong = 0;
  void Check() {
    ++reads;
    // The transform holds the rotation normalised, as every write of it does.
    if (transform().Position() != body->position() || transform().Rotation() != body->rotation().Normalized()) ++wrong;
  }
  void FixedUpdate() override { Check(); }
  void Update() override { Check(); }
  void LateUpdate() override { Check(); }
  void OnCollisionEnter(GameObject*) override { Check(); }
};

TEST_F(Blending, GameCodeAndTheStepReadPhysicsPosesAndRunAsTheyWouldWithoutDrawing) {
  // The same small scene twice, drawn and not: every pose of every frame alike, bit for bit.
  auto run = [this](bool drawn) {
    Fresh(drawn);
    Floor();
    std::vector<RigidBody*> bodies = Column(0, 4, 0.6f);
    bodies.push_back(Flying({0.3f, 9, 0}, {0, -1, 0}, true));
    bodies.back()->SetAngularVelocity({0, 0, 2});
    std::vector<PoseReader*> readers;
    for (RigidBody* b : bodies) {
      auto* r = b->gameObject()->AddComponent<PoseReader>();
      r->body = b;
      readers.push_back(r);
    }
    std::vector<Vec3> poses;
    for (int i = 0; i < 400; ++i) {
      Step(1, k144);
      for (RigidBody* b : bodies) poses.push_back(b->transform().Position());
    }
    for (PoseReader* r : readers) {
      EXPECT_GT(r->reads, 400);
      EXPECT_EQ(r->wrong, 0) << (drawn ? "drawn" : "not drawn");
    }
    return poses;
  };
  const std::vector<Vec3> drawn = run(true), plain = run(false);
  ASSERT_EQ(drawn.size(), plain.size());
  EXPECT_TRUE(drawn == plain);
}

TEST_F(Blending, APausedGameShowsOnePoseFrameAfterFrame) {
  RigidBody* rb = Flying({0, 50, 0}, {0, -4, 0});
  Step(7, k144);
  std::vector<float> ys;
  probe->onDraw = [&] { ys.push_back(rb->transform().Position().y); };
  Time::timeScale = 0;
  Step(10, k144);
  ASSERT_EQ(ys.size(), 10u);
  for (float y : ys) EXPECT_EQ(y, ys.front());
  EXPECT_NE(ys.front(), rb->transform().Position().y) << "shown between two steps, as it stood when paused";
}

// Whoever plays from the screen reads the record of the sprites a frame shows: a run without a
// window, or the replay of a windowed run played back headless, must see the same record.
TEST_F(Blending, TheDrawnSpritesOfAHeadlessRunStandWhereAWindowDrawsThem) {
  static const Sprite picture{"picture", ""};
  auto run = [this](bool drawn) {
    Fresh(drawn);
    GameObject* cam = GameObject::Create("Camera");
    cam->transform().SetPosition({0, 0, -20});
    cam->AddComponent<Camera>();
    RigidBody* rb = Flying({0, 5, 0}, {0, -6, 0});
    rb->gameObject()->AddComponent<SpriteRenderer>()->sprite = &picture;
    // Looked at from a later frame on, as a level's player starts after the scene.
    Step(5, k144);
    DrawnSprites::Keep(true);
    std::vector<float> ys;
    for (int i = 0; i < 40; ++i) {
      Step(1, k144);
      if (DrawnSprites::Last().size() == 1) ys.push_back(DrawnSprites::Last()[0].rect.y);
    }
    DrawnSprites::Keep(false);
    return ys;
  };
  const std::vector<float> window = run(true), headless = run(false);
  ASSERT_EQ(window.size(), 40u);
  EXPECT_TRUE(headless == window);
  // At 144 frames a second most frames run no step: drawn between poses, it moves on every one.
  for (size_t i = 1; i < window.size(); ++i) EXPECT_LT(window[i], window[i - 1]) << "frame " << i;
}

// The same on the pixels: a picture hanging under a fast body moves on frames without a step.
class BlendedPicture : public OffscreenTest {};

TEST_F(BlendedPicture, AChildSpriteIsDrawnWithItsBodyBetweenSteps) {
  auto* cg = GameObject::Create("Camera");
  cg->transform().SetPosition({0, 0, -10});
  cg->AddComponent<Camera>()->backgroundColor = Color{0, 0, 0, 1};
  GameObject* g = GameObject::Create("Tile");
  g->transform().SetPosition({0, 3, 0});
  auto* rb = g->AddComponent<RigidBody>();
  rb->useGravity = false;
  g->AddComponent<BoxCollider>();
  GameObject* picture = GameObject::Create("Picture", g);
  auto* sr = picture->AddComponent<SpriteRenderer>();
  sr->sprite = MakeSprite(Color::White(), Color::White());
  Step(1, k144);
  rb->SetVelocity({0, -30, 0});
  const int column = kWidth / 2;
  // The first lit row from the top down the middle column.
  auto top = [&] {
    for (int y = kHeight - 1; y >= 0; --y)
      if (rs().ReadPixel(column, y).r > 0.5f) return y;
    return -1;
  };
  Step(1, k144);
  int last = top();
  int betweenSteps = 0;
  for (int i = 0; i < 12; ++i) {
    const float before = g->transform().Position().y;
    Step(1, k144);
    const int now = top();
    const bool stepped = g->transform().Position().y != before;
    EXPECT_LT(now, last) << "frame " << i << (stepped ? " (after a step)" : " (no step)");
    betweenSteps += stepped ? 0 : 1;
    last = now;
  }
  EXPECT_GT(betweenSteps, 4);
}

}  // namespace
}  // namespace velmora::test
