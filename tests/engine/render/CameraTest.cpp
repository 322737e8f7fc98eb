#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using CameraMath = EngineTest;

void ExpectNear(Vec3 a, Vec3 b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

Camera* MakeCamera(bool ortho, Vec3 pos, Vec3 euler) {
  auto* g = GameObject::Create("Main Camera");
  g->tag = "MainCamera";
  g->transform().SetPosition(pos);
  g->transform().SetEulerAngles(euler);
  auto* cam = g->AddComponent<Camera>();
  cam->orthographic = ortho;
  cam->fieldOfView = 60;
  cam->orthographicSize = 5;
  return cam;
}

TEST_F(CameraMath, KnownPointsLandWhereTheFrustumSaysAtBothAspects) {
  struct Case {
    int w, h;
    bool ortho;
  };
  for (Case c : {Case{1280, 720, false}, Case{720, 1280, false}, Case{1280, 720, true}, Case{800, 800, true}}) {
    Screen::width = c.w;
    Screen::height = c.h;
    Camera* cam = MakeCamera(c.ortho, {0, 0, -10}, {0, 0, 0});
    std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + (c.ortho ? " ortho" : " persp");
    float W = static_cast<float>(c.w), H = static_cast<float>(c.h);
    // Straight ahead is the screen centre; z is the distance in front of the camera.
    ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {W / 2, H / 2, 10}, 1e-3f, what);
    // The top edge: half height is size (ortho) or depth * tan(fov / 2) (perspective).
    float halfH = c.ortho ? 5.0f : 10.0f * std::tan(30.0f * Mathf::Deg2Rad);
    ExpectNear(cam->WorldToScreenPoint({0, halfH, 0}), {W / 2, H, 10}, 1e-2f, what + " top");
    // The right edge scales with the aspect; y grows upwards, x to the right.
    float halfW = halfH * W / H;
    ExpectNear(cam->WorldToScreenPoint({halfW, -halfH, 0}), {W, 0, 10}, 1e-2f, what + " bottom right");
    Destroy(cam->gameObject());
  }
}

TEST_F(CameraMath, WorldToScreenAndBackRoundTrips) {
  struct Case {
    bool ortho;
    Vec3 pos, euler;
  };
  const Case cams[] = {
      {false, {0, 0, -10}, {0, 0, 0}},
      {false, {3, 7, -12}, {15, 340, 5}},
      {true, {2, 3, -5}, {0, 0, 0}},
      {true, {-1, 4, -8}, {20, 30, 0}},
  };
  const Vec3 points[] = {{0, 0, 0}, {2.5f, -1, 3}, {-4, 6, 1}, {0.3f, 0.2f, -2}};
  for (const Case& c : cams) {
    Camera* cam = MakeCamera(c.ortho, c.pos, c.euler);
    for (Vec3 p : points) {
      Vec3 s = cam->WorldToScreenPoint(p);
      ExpectNear(cam->ScreenToWorldPoint(s), p, 2e-3f, c.ortho ? "ortho" : "persp");
      // The ray through that pixel passes through the point.
      Ray r = cam->ScreenPointToRay({s.x, s.y});
      EXPECT_NEAR(r.direction.Length(), 1, 1e-4f);
      Vec3 toP = p - r.origin;
      Vec3 off = toP - r.direction * Vec3::Dot(toP, r.direction);
      EXPECT_LT(off.Length(), 2e-3f);
      if (c.ortho) ExpectNear(r.direction, cam->transform().Forward(), 1e-4f, "ortho ray runs along forward");
    }
    Destroy(cam->gameObject());
  }
}

TEST_F(CameraMath, MainPrefersTheTaggedEnabledCamera) {
  EXPECT_EQ(Camera::Main(), nullptr);
  auto* other = GameObject::Create("Other")->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), other);
  Camera* main = MakeCamera(false, {}, {});
  EXPECT_EQ(Camera::Main(), main);
  main->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), other);
  main->SetEnabled(true);
  main->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::Main(), other);
  Destroy(other->gameObject());
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraMath, MovingBackWidensWhatFits) {
  // The level controller backs the camera away until a point fits: the point's screen
  // position must move towards the centre as the camera moves back.
  Camera* cam = MakeCamera(false, {0, 0, -2}, {});
  Vec3 p{8, 0, 0};
  float before = cam->WorldToScreenPoint(p).x;
  EXPECT_GT(before, static_cast<float>(Screen::width));
  cam->transform().Translate(cam->transform().Forward() * -10.0f);
  float after = cam->WorldToScreenPoint(p).x;
  EXPECT_LT(after, static_cast<float>(Screen::width));
  EXPECT_GT(after, static_cast<float>(Screen::width) / 2);
}

}  // namespace
}  // namespace velmora::test
