#pragma once
// Now and then freezes every tile of a random column of the field.
#include <vector>

#include "engine/Component.h"

namespace velmora {

class GameObject;

class FreezeColumn : public Component {
 public:
  static constexpr float averageDelay = 8;
  float lastFreeze = 0;
  float nextFreeze = 0;
  int rows = 0;
  int cols = 0;

  // Schedules the next freeze 0.5 to 2 times averageDelay from now.
  void SetNextFreeze();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  std::vector<GameObject*> hits_;
};

}  // namespace velmora
