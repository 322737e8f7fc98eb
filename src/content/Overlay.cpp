/*
 * Writes the shared scaling constants into a canvas, either passed in or newly added.
 */
#include "content/Overlay.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace velmora {

void Overlay::ApplyRule(Canvas& canvas) {
  canvas.referenceResolution = {kReferenceWidth, kReferenceHeight};
  canvas.matchWidthOrHeight = 1;
  // Caps a 720 x 1280 window at scale 0.9 (720 / 800) instead of 1.78 (1280 / 720).
  canvas.minimumSize = {kMinimumWidth, kMinimumHeight};
  canvas.safeMargin = kSafeMargin;
}

Canvas* Overlay::AddCanvas(GameObject* obj) {
  Canvas* c = obj->AddComponent<Canvas>();
  ApplyRule(*c);
  return c;
}

}  // namespace velmora
