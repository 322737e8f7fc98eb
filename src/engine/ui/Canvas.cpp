/*
 * Keeps a list of live canvases, gives each a UIRect on waking, and works out how many screen
 * pixels a canvas unit covers.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/ui/UIRect.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Canvas);

namespace {
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> all;
  return all;
}
}  // namespace

Canvas::Canvas() { Registry().push_back(this); }
// std::erase keeps the others in order, which All() promises.
Canvas::~Canvas() { std::erase(Registry(), this); }

void Canvas::Awake() {
  if (!GetComponent<UIRect>()) gameObject()->AddComponent<UIRect>();
}

const std::vector<Canvas*>& Canvas::All() { return Registry(); }

float Canvas::scaleFactor() const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  const float w = static_cast<float>(std::max(1, Screen::width)), h = static_cast<float>(std::max(1, Screen::height));
  float lw = std::log2(w / referenceResolution.x);
  float lh = std::log2(h / referenceResolution.y);
  // Blending logarithms makes doubling and halving cancel out. For a 1920x1080 reference on a
  // 3840x1080 screen at 0.5, lw is 1 and lh 0, so s is about 1.41.
  float s = std::exp2(Mathf::LerpUnclamped(lw, lh, Mathf::Clamp01(matchWidthOrHeight)));
  // Caps the scale so that minimumSize.x units still fit across: 800 pixels for 1000 units allow
  // at most 0.8.
  if (minimumSize.x > 0) s = std::min(s, w / minimumSize.x);
  if (minimumSize.y > 0) s = std::min(s, h / minimumSize.y);
  return s;
}

void Canvas::CopyScaling(const Canvas& other) {
  referenceResolution = other.referenceResolution;
  matchWidthOrHeight = other.matchWidthOrHeight;
  minimumSize = other.minimumSize;
  safeMargin = other.safeMargin;
}

Canvas* Canvas::Of(const GameObject* obj) {
  for (const Transform* t = obj ? &obj->transform() : nullptr; t; t = t->Parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) return c;
  return nullptr;
}

}  // namespace velmora
