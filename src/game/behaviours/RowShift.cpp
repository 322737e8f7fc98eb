/*
 * At random intervals picks a row, gathers its rigid bodies with a physics overlap box and pushes
 * them together along +x. The work runs in the fixed step on fixed time, and a row with a moving
 * body is left untouched. Shoved tiles get a PushOutlier, which takes over once they cross the
 * field's edge.
 */
#include "game/behaviours/RowShift.h"

#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "game/behaviours/PushOutlier.h"
#include "game/play/GameManager.h"
#include "game/playfield/TileSpawner.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(RowShift);

void RowShift::Awake() {
  GameManager* gm = GameManager::Instance();
  if (gm && gm->level) {
    width = gm->level->fieldSize.x;
    height = gm->level->fieldSize.y;
  }
}

void RowShift::FixedUpdate() {
  const double now = Time::fixedTime;
  // Without a level both sizes stay 0 and no shift happens.
  if (now < nextShiftTime || width <= 0 || height <= 0) return;
  Log::Info("RowShift: checking shift");
  // With the average at 2 the next attempt comes 1 to 4 seconds later, even if this one finds the
  // row moving and gives up.
  nextShiftTime = static_cast<float>(now) + Random::Range(0.5f * averageShiftDelaySec, 2 * averageShiftDelaySec);

  const int r = Random::Range(0, height);
  // Row r rests between heights r and r + 1 on the floor; the probe runs through its middle.
  const Vec3 center{0.5f * TileSpawner::columnPitch * static_cast<float>(width) - 0.5f, static_cast<float>(r) + 0.5f, 0};
  // These are half extents: a width of 7 gives 3 by integer division, and 0.1 in height keeps the
  // box clear of the rows above and below.
  const Vec3 half{static_cast<float>(width / 2), 0.1f, 0.1f};
  Physics::OverlapBox(center, half, Quat::Identity(), hits_);
  Log::Info("RowShift: objects in row " + std::to_string(r) + ": " + std::to_string(hits_.size()));

  bodies_.clear();
  bool moving = false;
  for (GameObject* g : hits_) {
    RigidBody* body = g->GetComponent<RigidBody>();
    if (!body) continue;
    // Both sides are squares, which spares a root; 0.1 is a speed of about 0.32.
    if (body->velocity().SqrLength() > speedThreshold) {
      moving = true;
      break;
    }
    bodies_.push_back(body);
  }
  Log::Info(std::string("RowShift: any moving: ") + (moving ? "True" : "False"));
  // No body has been changed up to here, so giving up never leaves a row half shoved.
  if (moving) return;

  Log::Info("RowShift: bodies to shift: " + std::to_string(bodies_.size()));
  for (RigidBody* body : bodies_) {
    // A tile shoved before slides freely; a second shove locks it in its new column.
    if (HasAll(body->constraints, RigidBody::FreezePositionX))
      body->constraints &= ~RigidBody::FreezePositionX;
    else
      body->constraints |= RigidBody::FreezePositionX;
    body->AddForce({force, 0, 0}, ForceMode::Force);
    GameObject* g = body->gameObject();
    if (!g->GetComponent<PushOutlier>()) g->AddComponent<PushOutlier>();
    Log::Info("RowShift: Add force to: " + ToString(g->transform().Position()));
  }
}

}  // namespace velmora
