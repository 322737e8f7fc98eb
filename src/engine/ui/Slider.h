#pragma once
// A value between minValue and maxValue, set by pressing or dragging along the slider's own
// rectangle. The fill rectangle's anchors follow the value; the handle sits at its end.
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/ui/Selectable.h"

namespace velmora {

class UIRect;

class Slider : public Selectable {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Direction direction = Direction::LeftToRight;
  Ref<UIRect> fillRect;
  Ref<UIRect> handleRect;
  Event<float> onValueChanged;

  float value() const { return value_; }
  // Clamps (and rounds for wholeNumbers); raises onValueChanged when the value changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void Start() override;
  void HandlePointerDown(Vec2 screen) override;
  void HandleDrag(Vec2 screen) override;
  // Arrows along the slider move it a tenth of its range (one for whole numbers, at least).
  bool MoveValue(int dx, int dy) override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void SetFromScreen(Vec2 screen);
  float value_ = 0;
};

}  // namespace velmora
