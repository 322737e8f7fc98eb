#pragma once
// Widens the sprite on its object so that it reaches both sides of the main camera's view at
// the sprite's own depth, about its own centre and never narrower than it was built: a floor
// drawn a fixed width would end short of the edges of an ultra-wide window. The object keeps
// its place and its height; the sprite is taken to lie across the world's x axis.
#include "engine/Component.h"

namespace velmora {

class CameraSpan : public Component {
 public:
  float overscan = 1.04f;  // a little extra, for camera moves between frames

  void Start() override;
  void LateUpdate() override;

 private:
  float builtWidth_ = 0;
};

}  // namespace velmora
