#pragma once
// Moves a wide on-screen picture slowly to the left: round and round, or back and forth
// between its two edges (ping-pong).
#include "engine/Component.h"
#include "engine/Math.h"

namespace velmora {

class BackgroundScroller : public Component {
 public:
  float scrollSpeed = 25;
  bool pingPong = false;

  void Start() override;
  void Update() override;

 private:
  float imageWidth_ = 0;
  Vec2 startPos_{};
};

}  // namespace velmora
