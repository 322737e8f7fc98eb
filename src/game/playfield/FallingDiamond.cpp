/*
 * Takes the bonus diamond from its spawn to the display. Start pins it at a random x and
 * subscribes Dock to the flight's arrival; Release hands it to physics, and a touch leads to
 * Catch, which pays out and starts the flight. isFalling is cleared by the first catch, so one
 * diamond pays once.
 */
#include "game/playfield/FallingDiamond.h"

#include <cmath>
#include <sstream>

#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIRect.h"
#include "game/play/EventDispatcher.h"
#include "game/playfield/FlyToUI.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(FallingDiamond);

void FallingDiamond::Start() {
  originalRotation = transform().Rotation();
  startPos.x = Random::Range(minxcoord, maxxcoord);
  // Only x is random; y and z come from startPos, by default 18 and -1.
  transform().SetPosition(startPos);
  rb = GetComponent<RigidBody>();
  if (RigidBody* body = rb.Get()) body->constraints = RigidBody::FreezeAll;
  fly = GetComponent<FlyToUI>();
  if (FlyToUI* f = fly.Get()) {
    // Dock parks this same object at the display, so it must outlive its arrival.
    f->destroyOnArrive = false;
    f->ReachedTarget.Subscribe(this, &FallingDiamond::Dock);
  }
  if (Transform* light = transform().Find("Light")) {
    spotlight = light->gameObject();
    light->gameObject()->SetActive(false);
  }
  Log::Info("diamond spawn at " + ToString(transform().Position()));
}

void FallingDiamond::OnDestroy() {
  if (FlyToUI* f = fly.Get()) f->ReachedTarget.Unsubscribe(this, &FallingDiamond::Dock);
}

void FallingDiamond::Release() {
  Log::Info("Release diamond");
  if (GameObject* light = spotlight.Get()) light->SetActive(true);
  if (RigidBody* body = rb.Get()) {
    body->constraints = RigidBody::None;
    body->AddTorque(transform().Up() * static_cast<float>(Random::Range(1, 10)), ForceMode::Force);
  }
}

void FallingDiamond::Update() {
  float degrees = rotateSpeed * Time::unscaledDeltaTime;
  // Multiplying from the left turns it about the world's up axis, however it is tilted: at 100
  // degrees a second, a 0.02 s frame adds 2 degrees.
  transform().SetRotation(Quat::AngleAxis(degrees, Vec3::Up()) * transform().Rotation());
  if (transform().Position().y < lostBelowY) Destroy(gameObject());
}

void FallingDiamond::OnPointerEnter() { Catch(); }
void FallingDiamond::OnPointerDown() { Catch(); }

void FallingDiamond::Catch() {
  if (!isFalling) return;
  isFalling = false;
  Log::Info("DIAMOND CATCH!");
  if (FlyToUI* f = fly.Get()) {
    // Restarts the flight clock and takes the current place as origin; otherwise the flight would
    // be timed from an earlier start.
    f->SetPosition();
    f->freeze = false;
  }
  EventDispatcher::EmitReceivedDiamonds(1);
  DiamondCatch.Raise();
}

void FallingDiamond::Dock() {
  RigidBody* body = rb.Get();
  if (body) body->constraints = RigidBody::FreezeAll;
  FlyToUI* f = fly.Get();
  GameObject* display = f ? GameObject::Find(f->targetObjectName) : nullptr;
  UIRect* rect = display ? display->GetComponent<UIRect>() : nullptr;
  Camera* cam = Camera::Main();
  if (rect && cam) {
    Rect screen = rect->ScreenRect();
    // Offset from the display by its own size: one 100 wide and 40 high gives (150, -40).
    Vec3 p = rect->position() + Vec3{1.5f * screen.width, -screen.height, 0};
    p.z = std::fabs(cam->transform().Position().z);
    transform().SetPosition(cam->ScreenToWorldPoint(p));
  }
  transform().SetRotation(originalRotation);
  transform().Rotate({60, 0, 0});
  // FlyToUI raises ReachedTarget every frame once its time is up, so without this Dock would run
  // again and again.
  if (f) f->freeze = true;
  if (body) body->isKinematic = true;
  if (GameObject* light = spotlight.Get()) Destroy(light);
  Log::Info("Docking diamond to: " + ToString(transform().Position()));
}

}  // namespace velmora
