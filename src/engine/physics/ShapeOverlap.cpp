/*
 * Answers whether spheres and oriented boxes overlap, from the arguments alone. The sphere tests
 * compare squared distances and so need no square root. The box pair is tested by looking for an
 * axis that separates the two, and counts as overlapping when no candidate axis does.
 */
#include "engine/physics/ShapeOverlap.h"

#include <cmath>

namespace velmora {

bool ShapeOverlap::SphereSphere(Vec3 c1, float r1, Vec3 c2, float r2) {
  float r = r1 + r2;
  return (c1 - c2).SqrLength() <= r * r;
}

bool ShapeOverlap::SphereBox(Vec3 c, float r, Vec3 boxCenter, Quat boxRotation, Vec3 half) {
  Vec3 p = boxRotation.Inverse() * (c - boxCenter);
  // How far the centre lies beyond the box's faces, in the box's own frame; negative means within
  // that slab and becomes 0 below. With half (1, 1, 1) and p (2, 0.5, 0), out is (1, 0, 0), so a
  // radius of 1 just touches.
  Vec3 d{std::fabs(p.x) - half.x, std::fabs(p.y) - half.y, std::fabs(p.z) - half.z};
  Vec3 out{std::max(d.x, 0.0f), std::max(d.y, 0.0f), std::max(d.z, 0.0f)};
  return out.SqrLength() <= r * r;
}

// Separating axis test over the 15 candidate axes.
bool ShapeOverlap::BoxBox(Vec3 c1, Quat q1, Vec3 h1, Vec3 c2, Quat q2, Vec3 h2) {
  const Vec3 a[3] = {q1 * Vec3::Right(), q1 * Vec3::Up(), q1 * Vec3::Forward()};
  const Vec3 b[3] = {q2 * Vec3::Right(), q2 * Vec3::Up(), q2 * Vec3::Forward()};
  const float ea[3] = {h1.x, h1.y, h1.z};
  const float eb[3] = {h2.x, h2.y, h2.z};
  Vec3 d = c2 - c1;
  float t[3] = {Vec3::Dot(d, a[0]), Vec3::Dot(d, a[1]), Vec3::Dot(d, a[2])};
  float R[3][3], AR[3][3];
  // The epsilon keeps near-parallel edge axes from producing false separations.
  constexpr float eps = 1e-6f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = Vec3::Dot(a[i], b[j]);
      AR[i][j] = std::fabs(R[i][j]) + eps;
    }
  for (int i = 0; i < 3; ++i) {
    float rb = eb[0] * AR[i][0] + eb[1] * AR[i][1] + eb[2] * AR[i][2];
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ea[0] * AR[0][j] + ea[1] * AR[1][j] + ea[2] * AR[2][j];
    float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::fabs(tj) > ra + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = ea[i1] * AR[i2][j] + ea[i2] * AR[i1][j];
      float rb = eb[j1] * AR[i][j2] + eb[j2] * AR[i][j1];
      // Centre distance along the cross product of a[i] and b[j], taken from t and R without
      // building that axis. It needs no normalising, as the reaches ra and rb scale with the same
      // length.
      float tl = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
      if (tl > ra + rb) return false;
    }
  }
  return true;
}

}  // namespace velmora
