#pragma once
// Low gravity for the whole level: tiles sink slowly and the player may reach further from one
// tile to the next. The world gravity comes back when the component goes, however the level
// ends.
#include "engine/Component.h"
#include "engine/Math.h"

namespace velmora {

class FreeFall : public Component {
 public:
  static constexpr float lowGravity = 0.75f;
  static constexpr int tileHolderLayer = 11;
  static constexpr float reach = 3;
  Vec3 originalGravity{0, -9.81f, 0};

  void Start() override;
  void OnDestroy() override;

 private:
  bool changed_ = false;
};

}  // namespace velmora
