#include "game/playfield/FlyToUI.h"

#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIRect.h"
#include "game/dialogs/Motion.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(FlyToUI);

void FlyToUI::Start() {
  if (!freeze) SetPosition();
}

void FlyToUI::SetPosition() {
  started = Time::unscaledTime;
  float rx = static_cast<float>(Random::Range(0, 360));
  float ry = static_cast<float>(Random::Range(0, 360));
  float rz = static_cast<float>(Random::Range(0, 360));
  rotation = {rx, ry, rz};
  origin = transform().Position();
  if (explicitSetTarget) return;

  GameObject* display = GameObject::Find(targetObjectName);
  UIRect* rect = display ? display->GetComponent<UIRect>() : nullptr;
  if (!rect) {
    // Ending where it is beats flying to the world origin, off in a corner of the field.
    Log::Warning("FlyTo target not found: " + targetObjectName);
    target = origin;
    return;
  }
  // Recomputed at every start, so a display that has moved is followed.
  Rect screen = rect->ScreenRect();
  Vec3 point{screen.x + screen.width * 0.5f, screen.y + screen.height * 0.5f, zpos};
  Log::Info(LogText() << "Setting FlyTo target position: " << point);
  if (Camera* cam = Camera::Main()) target = cam->ScreenToWorldPoint(point);
}

void FlyToUI::SetTargetPosition(Vec3 worldPoint) {
  target = worldPoint;
  explicitSetTarget = true;
  SetPosition();
}

void FlyToUI::Unfreeze() {
  SetPosition();
  freeze = false;
}

void FlyToUI::Update() {
  if (freeze) return;
  const double elapsed = Time::unscaledTime - started;
  float share = duration > 0 ? Mathf::Clamp01(static_cast<float>(elapsed / duration)) : 1.0f;
  float c = speedCurve.Evaluate(share);
  transform().SetPosition(origin + (target - origin) * c);
  transform().Rotate(rotation * (Time::unscaledDeltaTime * rotateSpeed * Motion::Share()));
  // A little slack, so summed frame times that land a hair short of the duration still arrive.
  if (elapsed + 1e-6 >= duration) {
    ReachedTarget.Raise();
    if (destroyOnArrive) Destroy(gameObject());
  }
}

}  // namespace velmora
