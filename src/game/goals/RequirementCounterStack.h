#pragma once
// A stack of stones, one per tile still required; collected stones fall off the front and the
// stack turns so that the next stone takes the front place.
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "game/goals/RequirementCounter.h"

namespace velmora {

class GameObject;

class RequirementCounterStack : public RequirementCounter {
 public:
  const Sprite* partSprite = nullptr;
  std::vector<Ref<GameObject>> stones;
  float rotationAngle = 12;
  float rotationSpeed = 50;
  Vec3 originalPosition;
  // Copies of the "Stone" pattern are built from this template (the pattern is made from it).
  std::string stoneTemplate = "Goals/RequirementStone";

  void TilesCollected(const std::string& collectedTypeName, int amount) override;
  void SetSprite(const Sprite* sprite) override;
  const Sprite* GetSprite() const override { return partSprite; }

  Routine RotateToNull(float angle);

  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

}  // namespace velmora
