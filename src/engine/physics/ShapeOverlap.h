#pragma once
// Exact overlap tests between the query volumes and the collider shapes. Touching counts.
#include "engine/Math.h"

namespace velmora {

struct ShapeOverlap {
  static bool SphereSphere(Vec3 c1, float r1, Vec3 c2, float r2);
  // Box given by centre, rotation and half extents.
  static bool SphereBox(Vec3 c, float r, Vec3 boxCenter, Quat boxRotation, Vec3 half);
  static bool BoxBox(Vec3 c1, Quat q1, Vec3 h1, Vec3 c2, Quat q2, Vec3 h2);
};

}  // namespace velmora
