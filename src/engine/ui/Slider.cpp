/*
 * Turns pointer positions and arrow steps into a value, and the value into anchors for the fill
 * and handle. Every change goes through Set, which clamps, rounds, updates the visuals and only
 * then raises the event, so listeners see the slider already in its new place.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/UIRect.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Slider);

void Slider::Start() {
  // Brings the initial value into range and places the visuals without raising the event.
  Set(value_, false);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  // An empty range would otherwise divide by zero.
  return maxValue == minValue ? 0.0f : Mathf::InverseLerp(minValue, maxValue, value_);
}

void Slider::SetNormalizedValue(float t) { SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(t))); }

void Slider::Set(float v, bool notify) {
  // minValue may be larger than maxValue; clamping needs them in order.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN would pass through the clamp, as its comparisons are false.
  if (std::isnan(v)) v = lo;
  v = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  bool changed = v != value_;
  value_ = v;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Raise(value_);
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  auto place = [&](UIRect* r, bool isFill) {
    Vec2 mn{0, 0}, mx{1, 1};
    float& lo = vertical ? mn.y : mn.x;
    float& hi = vertical ? mx.y : mx.x;
    if (isFill) {
      // At t = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed.
      if (reverse) lo = 1 - t; else hi = t;
    } else {
      lo = hi = reverse ? 1 - t : t;
    }
    r->anchorMin = mn;
    r->anchorMax = mx;
    if (!isFill) {
      // The handle keeps its own size across the slider's thickness axis.
      if (vertical) r->anchorMin.x = 0, r->anchorMax.x = 1;
      else r->anchorMin.y = 0, r->anchorMax.y = 1;
    }
  };
  if (UIRect* f = fillRect.Get()) place(f, true);
  if (UIRect* h = handleRect.Get()) place(h, false);
}

void Slider::SetFromScreen(Vec2 screen) {
  UIRect* r = GetComponent<UIRect>();
  if (!r) return;
  Rect local = r->rect();
  // Working in local space takes the element's scale and rotation into account. A drag beyond the
  // ends gives t outside 0..1, which SetNormalizedValue clamps.
  Vec3 p = transform().InverseTransformPoint({screen.x, screen.y, 0});
  bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  float t = vertical ? (local.height > 0 ? (p.y - local.y) / local.height : 0)
                     : (local.width > 0 ? (p.x - local.x) / local.width : 0);
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::HandlePointerDown(Vec2 screen) {
  if (IsInteractable()) SetFromScreen(screen);
}
void Slider::HandleDrag(Vec2 screen) {
  if (IsInteractable()) SetFromScreen(screen);
}

bool Slider::MoveValue(int dx, int dy) {
  bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  int d = vertical ? dy : dx;
  if (d == 0 || !IsInteractable()) return false;
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) d = -d;
  float step = std::fabs(maxValue - minValue) / 10.0f;
  // A whole-number range of 0 to 4 gives 0.4, which rounds to 0; the minimum of 1 keeps the arrows
  // working.
  if (wholeNumbers) step = std::max(1.0f, std::round(step));
  // With swapped limits the step is negated, so the handle still follows the arrow.
  SetValue(value_ + (maxValue >= minValue ? step : -step) * static_cast<float>(d));
  return true;
}

}  // namespace velmora
