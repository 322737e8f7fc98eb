/*
 * Start records the sprite's width, and LateUpdate then stretches it to both view edges, using
 * that record as the minimum so the sprite can shrink again when the view narrows.
 */
#include "engine/render/CameraSpan.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(CameraSpan);

void CameraSpan::Start() {
  if (auto* sr = GetComponent<SpriteRenderer>()) builtWidth_ = sr->size.x;
}

void CameraSpan::LateUpdate() {
  Camera* cam = Camera::Main();
  auto* sr = GetComponent<SpriteRenderer>();
  if (!cam || !sr) return;
  const Vec3 centre = transform().Position();
  const Transform& ct = cam->transform();
  const float depth = Vec3::Dot(centre - ct.Position(), ct.Forward());
  if (depth <= cam->nearClipPlane) return;
  const float vy = cam->WorldToViewportPoint(centre).y;
  const float left = cam->ViewportToWorldPoint({0, vy, depth}).x;
  const float right = cam->ViewportToWorldPoint({1, vy, depth}).x;
  // The sprite grows about its centre, so the farther edge decides: centre 2 with edges at -8 and
  // 8 needs 2 * 10 = 20 before overscan.
  const float reach = 2 * std::max(centre.x - left, right - centre.x) * overscan;
  const float scaleX = std::max(1e-4f, std::fabs(transform().LossyScale().x));
  sr->size.x = std::max(builtWidth_, reach / scaleX);
}

}  // namespace velmora
