#pragma once
// On a tile that a row shift has shoved: once the tile is outside the field sideways, it is
// pushed out of play, again every frame while it stays there.
#include "engine/Component.h"

namespace velmora {

class PushOutlier : public Component {
 public:
  static constexpr float leftLimit = -1.05f;
  float rightLimit = 0;  // the column pitch × the field's width

  void Awake() override;
  void Update() override;
};

}  // namespace velmora
