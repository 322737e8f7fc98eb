#pragma once
// Turns tiles about the vertical axis so their faces are hidden, preferring tiles already turned
// so that few stay hidden. RotateTile also turns a tile while it becomes a bomb.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace velmora {

class GameObject;

class TileRotate : public Component {
 public:
  float delay = 0.5f;
  float duration = 0.5f;
  int retryFacing = 5;

  void RotateRandomTile();
  // A half turn over rotateDuration seconds of game time, ending on an exact half turn.
  static Routine RotateTile(Ref<GameObject> tile, float rotateDuration);

  void Awake() override;
  void Start() override;
};

}  // namespace velmora
