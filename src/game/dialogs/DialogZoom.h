#pragma once
// Opening and closing animation of a pop-up dialog, on the dialog's panel (whose parent is the
// dialog's root): grows in when enabled, shrinks away on Close and then hides the root.
// Runs on unscaled time.
#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace velmora {

class DialogZoom : public Component {
 public:
  static inline Event<> DialogShown;
  static inline Event<> DialogHidden;

  float zoomDuration = 0.25f;
  Curve zoomCurve = Curve::EaseInOut(0, 0, 1, 1);
  Vec3 originalScale{1, 1, 1};

  void Close();
  // Between Close and the next opening: on its way out.
  bool Closing() const { return closing_; }
  Routine Zoom(bool reverse);

  void Awake() override;
  void OnEnable() override;

 private:
  bool closing_ = false;
};

}  // namespace velmora
