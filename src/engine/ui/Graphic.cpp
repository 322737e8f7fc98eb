/*
 * Ensures a graphic has a UIRect on waking, and multiplies its colour, control tint and inherited
 * group alpha into the drawn colour.
 */
#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIRect.h"

namespace velmora {

void Graphic::Awake() {
  if (!GetComponent<UIRect>()) gameObject()->AddComponent<UIRect>();
}

UIRect* Graphic::rectTransform() const { return GetComponent<UIRect>(); }

Color Graphic::DrawColor() const {
  Color c = color * tint_;
  c.a *= CanvasGroup::AlphaOf(gameObject());
  return c;
}

}  // namespace velmora
