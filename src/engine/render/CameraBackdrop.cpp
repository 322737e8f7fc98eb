/*
 * Sizes the object's sprite to cover the main camera's view at a set depth, then places it there
 * facing as the camera does. Position and rotation are overwritten on each run.
 */
#include "engine/render/CameraBackdrop.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(CameraBackdrop);

void CameraBackdrop::LateUpdate() {
  Camera* cam = Camera::Main();
  auto* sr = GetComponent<SpriteRenderer>();
  if (!cam || !sr) return;
  const Transform& ct = cam->transform();
  const float halfH = cam->orthographic ? cam->orthographicSize : depth * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
  const float halfW = halfH * cam->aspect();
  // Cover: the picture's shape, as large as the wider of the two needs.
  float h = std::max(2 * halfH, 2 * halfW / std::max(0.01f, aspect)) * overscan;
  // For a view 10 by 10, aspect 2 and overscan 1, h is max(10, 5), giving a 20 by 10 sprite.
  sr->size = {h * aspect, h};
  transform().SetPosition(ct.Position() + ct.Forward() * depth);
  transform().SetRotation(ct.Rotation());
}

}  // namespace velmora
