#pragma once
// An on/off switch: a click flips it; `graphic` (the check mark) shows only while on.
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/ui/Selectable.h"

namespace velmora {

class Graphic;

class Toggle : public Selectable {
 public:
  Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Raises onValueChanged when the state changed.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void Start() override;
  void HandleClick(Vec2 screen) override;
  bool Submit() override;

 private:
  void Set(bool on, bool notify);
  bool isOn_ = false;
};

}  // namespace velmora
