/*
 * Scales a panel between almost nothing and its original size, one step a frame. Opening and
 * closing share Zoom, which reads the curve backwards to close.
 */
#include "game/dialogs/DialogZoom.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(DialogZoom);

void DialogZoom::Awake() { originalScale = transform().LocalScale(); }

void DialogZoom::OnEnable() {
  closing_ = false;
  StartRoutine(Zoom(false));
  DialogShown.Raise();
}

void DialogZoom::Close() {
  Log::Info("DialogZoom Close");
  closing_ = true;
  DialogHidden.Raise();
  if (gameObject()->ActiveInHierarchy()) StartRoutine(Zoom(true));
}

Routine DialogZoom::Zoom(bool reverse) {
  float elapsed = 0;
  transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  co_await NextFrame();
  for (;;) {
    elapsed += Time::unscaledDeltaTime;
    float t = zoomDuration > 0 ? elapsed / zoomDuration : 1;
    // With a duration of 0.25 and 0.1 elapsed, t is 0.4; closing reads the curve at 0.6 instead.
    float v = std::clamp(zoomCurve.Evaluate(reverse ? 1 - t : t), 0.0f, 1.0f);
    transform().SetLocalScale(originalScale * v);
    if (elapsed >= zoomDuration) break;
    co_await NextFrame();
  }
  // Full size is restored after closing too, just before the parent is hidden.
  transform().SetLocalScale(originalScale);
  if (reverse)
    if (Transform* parent = transform().Parent()) parent->gameObject()->SetActive(false);
}

}  // namespace velmora
