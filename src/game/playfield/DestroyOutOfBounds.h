#pragma once
// Removes an object once it has fallen below the field, out of sight.
#include "engine/Component.h"

namespace velmora {

class DestroyOutOfBounds : public Component {
 public:
  float bottom = -5;
  void Update() override;
};

}  // namespace velmora
