#pragma once
// A hanging sign with the number still required; it swings now and then, and its part drops
// away once the requirement is met.
#include <string>

#include "engine/Ref.h"
#include "game/goals/RequirementCounter.h"

namespace velmora {

class ParticleEffect;
class RigidBody;
class TextLabel;

class RequirementCounterChained : public RequirementCounter {
 public:
  float effectSpeed = 8;
  int windChance = 10;
  int remainingAmount = 97;
  Ref<TextLabel> text;
  Ref<ParticleEffect> effect;
  Ref<RigidBody> counterRb;
  const Sprite* partType = nullptr;

  int GetRemaining() const override { return remainingAmount; }
  void SetRemaining(int value) override;
  void TilesCollected(const std::string& collectedTypeName, int amount) override;
  void SetSprite(const Sprite* sprite) override;
  const Sprite* GetSprite() const override { return partType; }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowRemaining();
  void ReleasePart();
  bool subscribed_ = false;
};

}  // namespace velmora
