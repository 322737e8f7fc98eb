#pragma once
// The rectangle of an on-screen element, laid out against its parent's rectangle like a
// rect transform: anchors are fractions of the parent rectangle, the pivot a fraction of this
// one; the anchored position is the pivot's offset from the anchor reference point and
// sizeDelta what the size adds to the anchors' span.
//
// Screen points are pixels, origin bottom-left, y up (as for Camera). The element's Transform
// carries its placement: layout writes its local position (the pivot, relative to the
// parent's pivot), while its local scale and rotation are the element's own (zoom, spin)
// and apply to its children too. Read positions through this class (position(), rect()),
// which lays out first; transform().Position() is only current after a layout.
#include <cmath>

#include "engine/Component.h"
#include "engine/Math.h"

namespace velmora {

class Canvas;

class UIRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  Vec2 pivot{0.5f, 0.5f};
  // Shrinks the element uniformly about its pivot when it would not fit inside its parent less
  // the canvas's safe margin: dialogs stay whole in small windows (a centred panel stays
  // centred, one at the bottom edge stays there). The fit multiplies whatever scale the
  // element's own animations give it.
  bool fitInParent = false;
  // Grows the element uniformly about its pivot (never shrinks it) until it covers its whole
  // parent: a backdrop picture fills portrait and ultra-wide windows without bars.
  bool coverParent = false;

  // The rectangle in the element's own units, relative to its pivot (x, y bottom-left).
  Rect rect();
  Vec2 size() { Rect r = rect(); return {r.width, r.height}; }
  // Centre of rect() relative to the pivot.
  Vec2 center() { Rect r = rect(); return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }
  // The pivot on screen (pixels, z 0).
  Vec3 position();
  // Moves the element so its pivot lands on this screen point (changes anchoredPosition).
  void SetPosition(Vec3 screen);

  // Corners on screen in the order bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vec3 out[4]);
  // Axis-aligned bounds of the corners on screen.
  Rect ScreenRect();
  // True when the point lies inside the (possibly scaled or turned) rectangle.
  bool ContainsScreenPoint(Vec2 screen);

  // Corner offsets from the anchors: offsetMin for the bottom-left corner, offsetMax for the
  // top-right. Setting them changes anchoredPosition and sizeDelta.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  // Anchors stretched over the whole parent, no offsets.
  void Stretch();

  // Recomputes this element's layout (and its parents'), writing the transform.
  void Layout();
  Canvas* canvas() const;
  UIRect* parentRect() const;

  // The overlay's top-down pass: layout against an already laid-out parent rectangle, and
  // the rectangle from the last layout without laying out again.
  void LayoutAgainst(const Rect& parentRect);
  const Rect& lastRect() const { return rect_; }
  // The scale fitInParent or coverParent applied at the last layout (1: none).
  float fitScale() const { return fit_; }

 private:
  void ApplyFit(const Rect& parentRect);
  Rect rect_{};
  float fit_ = 1;
  Vec3 ownScale_{1, 1, 1};  // the scale others gave the element, before the fit
  Vec3 written_{1, 1, 1};   // the local scale the last fit wrote
};

}  // namespace velmora
