#pragma once
// While enabled, blasts every tile of the field each frame: selectable tiles are pushed out
// and bombs go off. RainCloud decides when it rains.
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class GameObject;

class TileRain : public Component {
 public:
  float delay = 0.1f;  // kept for authored data; the blast runs every frame

  void Push();
  void Update() override;

 private:
  std::vector<GameObject*> tiles_;
  std::vector<Ref<GameObject>> field_;
};

}  // namespace velmora
