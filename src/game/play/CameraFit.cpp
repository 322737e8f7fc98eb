/*
 * Places a perspective camera by geometry: the overlay's elements leave two free screen regions,
 * Solve finds the nearest camera for each, and Fit keeps the nearer of the two. The caller gathers
 * the world points that must show, with AddSpriteCorners for sprites. Everything is static and no
 * state is kept between calls.
 */
#include "game/play/CameraFit.h"

#include <algorithm>
#include <cmath>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UIRect.h"

namespace velmora {

namespace {

// An empty rectangle counts as nothing; otherwise a default one would drag the union to the
// screen's origin.
Rect Union(const Rect& a, const Rect& b) {
  if (a.width <= 0 || a.height <= 0) return b;
  if (b.width <= 0 || b.height <= 0) return a;
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// An element with what hangs off it (the timer's star markers stand outside its rectangle).
Rect Extent(GameObject* g) {
  Rect r{};
  if (auto* ui = g->GetComponent<UIRect>()) r = ui->ScreenRect();
  for (Transform* c : g->transform().Children())
    if (c->gameObject()->ActiveSelf())
      if (auto* ui = c->gameObject()->GetComponent<UIRect>()) r = Union(r, ui->ScreenRect());
  return r;
}

}  // namespace

std::vector<Rect> CameraFit::OverlayElements(GameObject* overlay) {
  std::vector<Rect> out;
  if (!overlay) return out;
  const float W = static_cast<float>(Screen::width), H = static_cast<float>(Screen::height);
  for (Transform* t : overlay->transform().Children()) {
    GameObject* g = t->gameObject();
    if (!g->ActiveSelf() || g->Destroyed() || !g->GetComponent<UIRect>()) continue;
    const Rect r = Extent(g);
    // The area is that of the element joined with its active children, so a small element with a
    // large child can drop out too.
    if (r.width > 0 && r.height > 0 && r.width * r.height <= 0.25f * W * H) out.push_back(r);
  }
  return out;
}

std::vector<Rect> CameraFit::FreeRegions(GameObject* overlay) {
  const float W = static_cast<float>(Screen::width), H = static_cast<float>(Screen::height);
  const float m = std::max(8.0f, marginShare * std::min(W, H));
  float bottom = m, top = H - m, left = m, right = W - m;
  for (const Rect& r : OverlayElements(overlay)) {
    const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
    // Low elements raise the floor of both regions. High ones lower the first region's top and
    // narrow the second from their own side. In a 1000 by 1000 window (m = 30), a 200 by 80 clock
    // at (20, 900) gives top 870 and left 250, so the regions measure 940 by 840 and 720 by 940.
    if (cy < H * 0.5f) {
      bottom = std::max(bottom, r.y + r.height + m);
    } else {
      top = std::min(top, r.y - m);
      if (cx < W * 0.5f) left = std::max(left, r.x + r.width + m);
      else right = std::min(right, r.x - m);
    }
  }
  return {{m, bottom, W - 2 * m, top - bottom}, {left, bottom, right - left, H - m - bottom}};
}

// Appends to out, so the points of several roots can share one list. A disabled sprite adds
// nothing, but its children are still visited.
void CameraFit::AddSpriteCorners(GameObject* root, std::vector<Vec3>& out) {
  if (!root) return;
  if (auto* sr = root->GetComponent<SpriteRenderer>(); sr && sr->enabled()) {
    const Transform& t = root->transform();
    const float w = sr->size.x * 0.5f, h = sr->size.y * 0.5f;
    for (Vec3 c : {Vec3{-w, -h, 0}, Vec3{w, -h, 0}, Vec3{-w, h, 0}, Vec3{w, h, 0}}) out.push_back(t.TransformPoint(c));
  }
  for (Transform* c : root->transform().Children()) AddSpriteCorners(c->gameObject(), out);
}

bool CameraFit::Solve(const Camera& cam, const std::vector<Vec3>& points, const Rect& region, Vec3& position) {
  if (cam.orthographic || points.empty() || region.width <= 1 || region.height <= 1) return false;
  const float W = static_cast<float>(cam.pixelWidth()), H = static_cast<float>(cam.pixelHeight());
  // A point p shows at W/2 + k (p.x - c.x) / (p.z + d) pixels across, d the camera's distance
  // from the plane z = 0; k turns a world unit at depth 1 into pixels.
  const float k = H * 0.5f / std::tan(cam.fieldOfView * 0.5f * Mathf::Deg2Rad);
  // The camera centres that keep every point inside on one axis: [cmin, cmax].
  auto axis = [&](float d, bool across, float& cmin, float& cmax) {
    // Solving the projection for the centre gives one bound from each region edge. With k = 500,
    // edges at -400 and 400, and points at -4 and 4 on z = 0, distance 5 leaves just the centre 0;
    // any nearer and cmin passes cmax.
    cmin = -1e30f;
    cmax = 1e30f;
    const float half = (across ? W : H) * 0.5f;
    const float r0 = (across ? region.x : region.y) - half;
    const float r1 = (across ? region.x + region.width : region.y + region.height) - half;
    for (const Vec3& p : points) {
      const float v = across ? p.x : p.y, depth = p.z + d;
      cmax = std::min(cmax, v - r0 * depth / k);
      cmin = std::max(cmin, v - r1 * depth / k);
    }
    return cmin <= cmax;
  };
  auto fits = [&](float d) {
    float a, b;
    return axis(d, true, a, b) && axis(d, false, a, b);
  };
  // Farther always fits more, so the nearest distance that fits is found by halving.
  float lo = 0;
  // No point may come nearer than the near plane, so the search starts where the foremost one
  // touches it.
  for (const Vec3& p : points) lo = std::max(lo, cam.nearClipPlane - p.z);
  float hi = lo + 1;
  for (int i = 0; i < 40 && !fits(hi); ++i) hi = lo + (hi - lo) * 2;
  if (!fits(hi)) return false;
  for (int i = 0; i < 40; ++i) {
    const float mid = (lo + hi) * 0.5f;
    (fits(mid) ? hi : lo) = mid;
  }
  float x0, x1, y0, y1;
  axis(hi, true, x0, x1);
  axis(hi, false, y0, y1);
  // hi is the end known to fit, so it is used and not the midpoint. The leftover play on both axes
  // is split evenly.
  position = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, -hi};
  return true;
}

bool CameraFit::Fit(const Camera& cam, const std::vector<Vec3>& points, GameObject* overlay, Vec3& position) {
  bool found = false;
  float best = 1e30f;
  for (const Rect& region : FreeRegions(overlay)) {
    Vec3 p;
    if (!Solve(cam, points, region, p)) continue;
    // Nearer shows the field larger.
    if (-p.z < best) {
      best = -p.z;
      position = p;
      found = true;
    }
  }
  return found;
}

}  // namespace velmora
