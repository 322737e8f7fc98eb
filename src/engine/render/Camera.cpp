/*
 * Converts points between world, viewport and screen space, and keeps a list of the cameras that
 * exist. A camera joins the list on construction and leaves it on destruction; Main searches it
 * afresh on each call. The screen conversions scale the viewport ones by the pixel size, and the
 * picking ray is built from them, so they share one depth convention.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/App.h"
#include "engine/GameObject.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Camera);

namespace {
std::vector<Camera*>& Registry() {
  static std::vector<Camera*> cams;
  return cams;
}
}  // namespace

Camera::Camera() { Registry().push_back(this); }
Camera::~Camera() { std::erase(Registry(), this); }

const std::vector<Camera*>& Camera::All() { return Registry(); }

Camera* Camera::Main() {
  Camera* any = nullptr;
  // The list is in construction order, so the fallback is the oldest camera that qualifies. The
  // loop runs on after finding it, because a tagged camera may come later.
  for (Camera* c : Registry()) {
    if (!c->Alive() || !c->gameObject() || !c->IsActiveAndEnabled()) continue;
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    if (!any) any = c;
  }
  return any;
}

int Camera::pixelWidth() const { return std::max(1, Screen::width); }
int Camera::pixelHeight() const { return std::max(1, Screen::height); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Transform& t = transform();
  Vec3 p = t.Rotation().Inverse() * (world - t.Position());
  float halfH, halfW;
  if (orthographic) {
    halfH = orthographicSize;
  } else {
    // Perspective divides by depth; a point on the camera plane has no projection, so keep
    // the sign and avoid infinities.
    float z = std::fabs(p.z) < 1e-6f ? (p.z < 0 ? -1e-6f : 1e-6f) : p.z;
    halfH = z * std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  }
  halfW = halfH * aspect();
  // With a 90 degree view on a square screen, a point 10 ahead and 5 to the right has halfW 10 and
  // lands at x 0.75. Behind a perspective camera the half sizes turn negative and mirror x and y,
  // so check z before using them.
  return {p.x / halfW * 0.5f + 0.5f, p.y / halfH * 0.5f + 0.5f, p.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  // In perspective, depth 0 brings every viewport point to the camera's own position, so v.z has
  // to carry a real depth.
  float halfH = orthographic ? orthographicSize : v.z * std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  float halfW = halfH * aspect();
  Vec3 local{(v.x - 0.5f) * 2.0f * halfW, (v.y - 0.5f) * 2.0f * halfH, v.z};
  const Transform& t = transform();
  return t.Position() + t.Rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
  return ViewportToWorldPoint({s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z});
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  Vec3 nearPt = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  if (orthographic) return {nearPt, transform().Forward().Normalized()};
  // A second point on the same pixel, one unit deeper, gives the direction; perspective rays fan
  // out, unlike the parallel orthographic ones above.
  Vec3 farPt = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1.0f});
  return {nearPt, (farPt - nearPt).Normalized()};
}

}  // namespace velmora
