#pragma once
// Keeps the sprite on its object filling the main camera's whole view at the object's depth,
// the picture's shape kept (it is cut at two edges rather than stretched), so a backdrop
// covers windows of any shape, and follows the camera as it moves.
#include "engine/Component.h"

namespace velmora {

class CameraBackdrop : public Component {
 public:
  float aspect = 16.0f / 9.0f;  // the picture's width over its height
  float depth = 40;             // in front of the camera along its view
  float overscan = 1.04f;       // a little extra, for camera moves between frames

  // Placed when switched on as well: a sky shown mid-frame (a flash) is whole at once.
  void OnEnable() override { LateUpdate(); }
  void LateUpdate() override;
};

}  // namespace velmora
