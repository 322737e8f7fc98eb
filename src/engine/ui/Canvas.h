#pragma once
// The root of an on-screen overlay. Its UIRect always covers the whole screen; everything
// under it is laid out by UIRect and drawn after the world, in hierarchy order (parents before
// children, siblings in order). Canvases draw in sortingOrder (ties: creation order).
//
// With a referenceResolution the overlay is authored in reference units and scaled to the
// screen (matchWidthOrHeight 0 follows the width, 1 the height, in between a blend of both).
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace velmora {

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  Vec2 referenceResolution{0, 0};  // (0, 0): one canvas unit per screen pixel
  float matchWidthOrHeight = 0.5f;

  Canvas();
  ~Canvas() override;
  void Awake() override;

  // Screen pixels per canvas unit.
  float scaleFactor() const;
  // Every canvas alive, in creation order.
  static const std::vector<Canvas*>& All();
  // The canvas an object draws under (nearest ancestor-or-self), or null.
  static Canvas* Of(const GameObject* obj);
};

}  // namespace velmora
