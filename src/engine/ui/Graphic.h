#pragma once
// Base of the visible on-screen elements (Image, Text). A graphic needs a UIRect on its
// object (one is added when missing) and draws only under a Canvas, while enabled and active.
// raycastTarget graphics catch the pointer: they are what UI::IsPointerOverControl sees.
#include "engine/Component.h"
#include "engine/Math.h"

namespace velmora {

class RenderSystem;
class UIRect;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  void Awake() override;
  UIRect* rectTransform() const;
  // color x the tint a Selectable gives it x the canvas groups' alpha.
  Color DrawColor() const;
  // The tint its control set for the control's state (white when none).
  Color tint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }

  virtual void Draw(RenderSystem& rs) = 0;

 private:
  Color tint_ = Color::White();
};

}  // namespace velmora
