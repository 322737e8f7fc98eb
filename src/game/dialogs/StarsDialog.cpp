/*
 * Paints the three star images once in Start, so the star count must be set before then, and turns
 * the earned ones each frame. Closing raises the resume event.
 */
#include "game/dialogs/StarsDialog.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "game/dialogs/AutoAnswer.h"
#include "game/dialogs/DialogZoom.h"
#include "game/dialogs/Motion.h"
#include "game/play/EventDispatcher.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(StarsDialog);

void StarsDialog::Start() {
  openedAt_ = Time::unscaledTime;
  for (int i = 0; i < 3; ++i) {
    Log::Info("set star sprite " + std::to_string(i) + " value: " + std::to_string(stars));
    Image* img = starImages[static_cast<size_t>(i)].Get();
    if (!img) continue;
    if (i < stars) {
      img->sprite = starSprite;
      img->color = Color{1, 1, 1, 1};
    } else {
      img->sprite = noStarSprite;
      img->color = Color{0.5f, 0.5f, 0.5f, 1};
    }
  }
}

void StarsDialog::Update() {
  // Unscaled time keeps the stars turning while the game clock is stopped: a 0.02 s frame gives
  // 100 * 0.02 = 2, or 0.5 with reduced motion.
  const float turn = 100 * Time::unscaledDeltaTime * Motion::Share();
  for (int i = 0; i < 3 && i < stars; ++i)
    if (Image* img = starImages[static_cast<size_t>(i)].Get()) img->transform().Rotate({0, 0, turn});

  if (AutoAnswer::enabled && !answered_ && Time::unscaledTime - openedAt_ >= AutoAnswer::delay) {
    // Marked first, so the automatic answer is given once.
    answered_ = true;
    if (DialogZoom* zoom = gameObject()->GetComponentInChildren<DialogZoom>()) zoom->Close();
    Close();
  }
}

void StarsDialog::Close() { EventDispatcher::EmitGameResumed(); }

}  // namespace velmora
