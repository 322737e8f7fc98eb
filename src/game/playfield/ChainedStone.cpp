/*
 * One link of a hanging column. Each stone's ChainBottom carries a hinge to the ChainTop body of
 * the stone below, and those hinges are the only record of the chain's order. FixedUpdate freezes
 * a falling stone at its set height, while Disconnect follows the hinges down to free everything
 * beneath a removed tile.
 */
#include "game/playfield/ChainedStone.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/Fireworks.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(ChainedStone);

void ChainedStone::Awake() {
  rb = GetComponent<RigidBody>();
  if (Transform* t = transform().Find("ChainTop")) rbTop = t->gameObject()->GetComponent<RigidBody>();
  if (Transform* t = transform().Find("ChainBottom")) rbBottom = t->gameObject()->GetComponent<RigidBody>();
  tile_ = GetComponent<ClickHandler>();
  if (ClickHandler* tile = tile_.Get()) tile->Removed.Subscribe(this, &ChainedStone::Disconnect);
  // Only a rocket already on the template is seen here; one the draw adds later is not.
  rocket_ = GetComponent<Fireworks>();
  if (Fireworks* rocket = rocket_.Get()) rocket->Launched.Subscribe(this, &ChainedStone::FireworksLaunched);
}

// Both sources are held weakly, as either may be destroyed before this stone.
void ChainedStone::OnDestroy() {
  if (ClickHandler* tile = tile_.Get()) tile->Removed.Unsubscribe(this, &ChainedStone::Disconnect);
  if (Fireworks* rocket = rocket_.Get()) rocket->Launched.Unsubscribe(this, &ChainedStone::FireworksLaunched);
}

HingeJoint* ChainedStone::BottomHinge() const {
  Transform* t = transform().Find("ChainBottom");
  return t ? t->gameObject()->GetComponent<HingeJoint>() : nullptr;
}

void ChainedStone::ConnectBottomTo(RigidBody* body) {
  if (HingeJoint* hinge = BottomHinge()) hinge->SetConnectedBody(body);
}

void ChainedStone::RemoveJoint() {
  if (HingeJoint* hinge = BottomHinge()) Destroy(hinge);
}

void ChainedStone::Fix() {
  if (RigidBody* body = rb.Get()) {
    body->useGravity = false;
    body->constraints = RigidBody::FreezeAll;
  }
}

// Stops a stone that has reached its height and otherwise sways it. Frozen stones leave early, so
// a fixed top stone is not pushed by wind.
void ChainedStone::FixedUpdate() {
  RigidBody* body = rb.Get();
  if (!body || HasAll(body->constraints, RigidBody::FreezeAll)) return;
  Vec3 p = transform().Position();
  // One physics step can carry the stone past the mark, so it is set back: at 11.05 with a height
  // of 11.2 it moves up to 11.2. Clearing the height afterwards keeps a stone that Disconnect
  // later frees from being caught again.
  if (p.y <= fixAtY) {
    transform().SetPosition({p.x, fixAtY, p.z});
    Fix();
    fixAtY = neverFix;
  }
  // Roughly one step in fifty gives a push of random strength.
  if (Random::Range(0, 100) < 2)
    body->AddForce(transform().Forward() * Random::Range(0.0f, maxWind), ForceMode::Force);
}

// Lets this stone and all those linked below it fall, and makes their tiles unselectable.
void ChainedStone::Disconnect() {
  ChainedStone* stone = this;
  // Bounded by the number of stones: each step moves to the stone below, and a cut link ends it.
  for (int guard = 0; stone && guard < 10000; ++guard) {
    if (RigidBody* body = stone->rb.Get()) {
      body->useGravity = true;
      body->constraints = RigidBody::None;
    }
    if (Transform* top = stone->transform().Find("ChainTop")) Destroy(top->gameObject());
    if (ClickHandler* tile = stone->tile_.Get()) tile->SetSelectable(false);
    HingeJoint* hinge = stone->BottomHinge();
    RigidBody* below = hinge ? hinge->connectedBody() : nullptr;
    // The hinge holds the lower stone's ChainTop body, so the stone itself is that body's parent.
    Transform* owner = below ? below->transform().Parent() : nullptr;
    stone = owner ? owner->gameObject()->GetComponent<ChainedStone>() : nullptr;
  }
}

// The hinge sits on ChainBottom and goes with it, which cuts off the stones below.
void ChainedStone::FireworksLaunched() {
  if (Transform* bottom = transform().Find("ChainBottom")) Destroy(bottom->gameObject());
}

}  // namespace velmora
