#pragma once
// Pulses the glow of a label's shared font material along a curve, so every label sharing
// that material glows together.
#include "engine/Component.h"
#include "engine/Curve.h"

namespace velmora {

class ButtonTextGlowAnimation : public Component {
 public:
  float glowSpeed = 1;
  Curve glowCurve;

  void Start() override;
  void Update() override;

 private:
  double startTime_ = 0;
};

}  // namespace velmora
