#pragma once
// The root of an on-screen overlay. Its UIRect always covers the whole screen; everything
// under it is laid out by UIRect and drawn after the world, in hierarchy order (parents before
// children, siblings in order). Canvases draw in sortingOrder (ties: creation order).
//
// With a referenceResolution the overlay is authored in reference units and scaled to the
// screen (matchWidthOrHeight 0 follows the width, 1 the height, in between a blend of both).
// minimumSize is the area, in reference units, that every screen keeps whole: the scale
// shrinks further when the window is too narrow or too low for it, so whatever is authored
// to fit that area fits in every window. safeMargin is kept clear at the screen's edges by
// elements that fit themselves into their parent (UIRect::fitInParent).
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace velmora {

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  Vec2 referenceResolution{0, 0};  // (0, 0): one canvas unit per screen pixel
  float matchWidthOrHeight = 0.5f;
  Vec2 minimumSize{0, 0};  // (0, 0): no minimum
  float safeMargin = 0;    // canvas units

  // Takes the whole scaling rule of another canvas (lists and pop-ups that open their own).
  void CopyScaling(const Canvas& other);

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
