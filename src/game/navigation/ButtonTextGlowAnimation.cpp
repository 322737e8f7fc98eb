/*
 * Each frame evaluates the curve at the seconds since Start times glowSpeed and writes the result
 * into the font material; a label without one is skipped.
 */
#include "game/navigation/ButtonTextGlowAnimation.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(ButtonTextGlowAnimation);

void ButtonTextGlowAnimation::Start() { startTime_ = Time::time; }

void ButtonTextGlowAnimation::Update() {
  Text* t = GetComponent<Text>();
  if (!t || !t->fontMaterial) return;
  t->fontMaterial->glowPower = glowCurve.Evaluate(glowSpeed * static_cast<float>(Time::time - startTime_));
}

}  // namespace velmora
