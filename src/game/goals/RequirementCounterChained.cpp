/*
 * Follows one requirement from Start until it is met. A collection event whose name matches the
 * part's sprite pays coins and lowers the number; then it either plays the effect or, once nothing
 * is left, unsubscribes, announces the requirement as fulfilled and drops the part. The count
 * lives in remainingAmount, and writing through `remaining` lands in SetRemaining here, which also
 * refreshes the label. Until SetSprite has supplied a part, collections are ignored.
 */
#include "game/goals/RequirementCounterChained.h"

#include <algorithm>
#include <cstdint>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "game/dialogs/Motion.h"
#include "game/play/EventDispatcher.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(RequirementCounterChained);

void RequirementCounterChained::SetRemaining(int value) {
  remainingAmount = value;
  Log::Info("RCC: set remaining: " + std::to_string(value));
  ShowRemaining();
}

void RequirementCounterChained::ShowRemaining() {
  if (TextLabel* t = text.Get()) t->text = std::to_string(remainingAmount);
}

void RequirementCounterChained::SetSprite(const Sprite* sprite) {
  Log::Info(std::string("RequirementCounterChained: SetSprite ") + (sprite ? sprite->name : "none"));
  if (Transform* t = transform().Find("RequiredPart/Sprite"))
    if (auto* sr = t->gameObject()->GetComponent<SpriteRenderer>()) sr->sprite = sprite;
  partType = sprite;
  Log::Info(std::string("Sprite set: ") + (sprite ? sprite->name : "none"));
  Log::Info("THIS: " + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
}

void RequirementCounterChained::Start() {
  Log::Info("RCC Start");
  if (Transform* t = transform().Find("Counter/RemainingText")) text = t->gameObject()->GetComponent<TextLabel>();
  if (Transform* t = transform().Find("Counter/SelectionEffect")) effect = t->gameObject()->GetComponent<ParticleEffect>();
  if (Transform* t = transform().Find("Counter")) counterRb = t->gameObject()->GetComponent<RigidBody>();
  // A number set before the label was looked up had nowhere to show, so it is written now.
  ShowRemaining();
  if (ParticleEffect* e = effect.Get()) {
    e->loop = false;
    e->playOnAwake = false;
    e->simulationSpeed = effectSpeed;
    e->gameObject()->SetActive(true);
  }
  EventDispatcher::TilesCollected.Subscribe(this, &RequirementCounterChained::TilesCollected);
  subscribed_ = true;
}

void RequirementCounterChained::Update() {
  if (remainingAmount <= 0) return;
  int r = Random::Range(0, 100);
  // With windChance 10 and a 0.02 s frame the left side is 0.2, so only a draw of 0 pushes the
  // sign, roughly once in a hundred frames.
  if (Time::deltaTime * static_cast<float>(windChance) > static_cast<float>(r)) {
    int k = Random::Range(1, 10);
    if (RigidBody* rb = counterRb.Get()) rb->AddRelativeForce({0, 0, static_cast<float>(k)}, ForceMode::Force);
  }
}

void RequirementCounterChained::TilesCollected(const std::string& name, int amount) {
  if (!partType || name != partType->name || remainingAmount <= 0) return;
  // Paid before the subtraction, because CoinsFor needs the number that was still required when
  // the tiles came in.
  SpawnCoins(CoinsFor(amount, remainingAmount), true);
  remaining -= amount;
  if (remainingAmount > 0) {
    Motion::Play(effect.Get());
    return;
  }
  EventDispatcher::TilesCollected.Unsubscribe(this, &RequirementCounterChained::TilesCollected);
  subscribed_ = false;
  EventDispatcher::EmitRequirementFulfilled(partType);
  // Brings an overshoot back to 0, in the count and on the label: 3 required minus 5 collected had
  // left -2.
  remaining = 0;
  ReleasePart();
}

void RequirementCounterChained::ReleasePart() {
  Transform* part = transform().Find("RequiredPart");
  RigidBody* rb = part ? part->gameObject()->GetComponent<RigidBody>() : nullptr;
  if (!rb) return;
  // The body is freed before the impulses so that it can follow them. Only the spin is scaled for
  // reduced motion; the push that throws the part off stays the same.
  rb->constraints = RigidbodyConstraints::None;
  rb->useGravity = true;
  float x = static_cast<float>(Random::Range(-10, 0));
  float y = static_cast<float>(Random::Range(-2, 2));
  float z = static_cast<float>(Random::Range(10, 20));
  rb->AddForce({x, y, z}, ForceMode::Impulse);
  float a = static_cast<float>(Random::Range(-2, 2));
  float b = static_cast<float>(Random::Range(-2, 2));
  float c = static_cast<float>(Random::Range(-2, 2));
  rb->AddTorque(Vec3{a, b, c} * Motion::Share(), ForceMode::Impulse);
}

void RequirementCounterChained::OnDestroy() {
  // The subscription may already have ended in TilesCollected, when the requirement was met.
  if (subscribed_) EventDispatcher::TilesCollected.Unsubscribe(this, &RequirementCounterChained::TilesCollected);
  subscribed_ = false;
}

}  // namespace velmora
