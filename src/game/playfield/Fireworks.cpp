/*
 * Flies a rocket from launch to blast. Launch frees the body along one axis and starts the fuse;
 * from then on each physics step probes just ahead, launches or pushes what it finds, and adds
 * thrust. Update gives gravity back once the rocket has left the field, and DelayedExplosion sets
 * off the bomb and removes the object. Until launched is set, both per-frame methods do nothing.
 */
#include "game/playfield/Fireworks.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEffect.h"
#include "game/dialogs/Motion.h"
#include "game/play/EventDispatcher.h"
#include "game/playfield/Bomb.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FieldQuery.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Fireworks);

namespace {
void ShowEffect(Transform& root, const char* path) {
  if (Transform* t = root.Find(path)) {
    t->gameObject()->SetActive(true);
    Motion::Play(t->gameObject()->GetComponent<ParticleEffect>());
  }
}
}  // namespace

void Fireworks::Start() {
  rb = GetComponent<RigidBody>();
  transform().Rotate({0, 0, 90.0f * static_cast<float>(Random::Range(0, 4))});
  if (RigidBody* body = rb.Get()) body->mass = 1;
  ShowEffect(transform(), "Image/Sparks");
}

void Fireworks::Launch() {
  gameObject()->layer = flightLayer;
  Launched.Raise();
  EventDispatcher::EmitFireworksLaunched(gameObject());
  Log::Info("Launch fireworks");
  gameObject()->tag = "Untagged";

  launched = true;
  if (RigidBody* body = rb.Get()) {
    body->useGravity = false;
    body->isKinematic = false;
    body->drag = 0;
  }
  // Must come before the axis lock below: SetFixed(false) writes its own constraints, which freeze
  // x and would stop a rocket lying sideways.
  if (auto* tile = GetComponent<ClickHandler>()) tile->SetFixed(false);

  // Quarter turns, halves to even; an angle just under 360 reads as 4 quarters, which is up.
  int q = static_cast<int>(std::nearbyint(transform().LocalEulerAngles().z / 90.0f)) % 4;
  if (RigidBody* body = rb.Get()) {
    const auto rotations = RigidBody::FreezeRotation;
    // Upright or upside down, it may move only along y; at 90 or 270 degrees (q 1 or 3), only
    // along x.
    body->constraints = (q == 0 || q == 2)
                            ? RigidBody::FreezePositionX | RigidBody::FreezePositionZ | rotations
                            : RigidBody::FreezePositionY | RigidBody::FreezePositionZ | rotations;
  }
  ShowEffect(transform(), "Image/Sparks/RocketTrail");
  StartRoutine(DelayedExplosion());
}

void Fireworks::FixedUpdate() {
  if (!launched) return;
  Vec3 up = transform().Up();
  // The sphere reaches from 0.4 to 0.6 ahead of the rocket's centre along its up axis.
  FieldQuery::OverlapSphere(transform().Position() + up * 0.5f, 0.1f, hits_);
  // Hold the hits weakly: a push or launch can destroy what the query found.
  probe_.assign(hits_.begin(), hits_.end());
  for (auto& ref : probe_) {
    GameObject* g = ref.Get();
    // The probe touches the rocket's own shape; a flying rocket does not launch itself again.
    if (!g || g == gameObject()) continue;
    // Tested before ClickHandler because a rocket can carry both, and it should launch rather than
    // be pushed.
    if (auto* other = g->GetComponent<Fireworks>()) {
      other->Launch();
    } else if (auto* tile = g->GetComponent<ClickHandler>()) {
      tile->Push();
    }
  }
  if (RigidBody* body = rb.Get()) body->AddForce(up * launchForce, ForceMode::Force);
}

void Fireworks::Update() {
  if (!launched) return;
  Vec3 p = transform().Position();
  if (p.y > 7 || p.x > 9 || p.x < -1 || p.y < -1) {
    if (auto* tile = GetComponent<ClickHandler>()) tile->Push();
    if (RigidBody* body = rb.Get()) body->useGravity = true;
  }
}

Routine Fireworks::DelayedExplosion() {
  co_await WaitForSeconds(explosionDelay);
  // The object stays for another half second after the blast; without a Bomb it is simply removed.
  if (Bomb* bomb = GetComponent<Bomb>()) bomb->Explode(0);
  Destroy(gameObject(), 0.5f);
}

}  // namespace velmora
