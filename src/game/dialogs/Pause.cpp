/*
 * Turns button presses into game-wide events and lets those events drive the panel: Open and
 * Resume only emit, while Show and Hide react as subscribers, so a pause raised elsewhere brings
 * up the same panel. Exit goes through the confirm dialog, whose Yes event leads to EmitExit.
 */
#include "game/dialogs/Pause.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/dialogs/ConfirmDialog.h"
#include "game/dialogs/DialogHandler.h"
#include "engine/ui/Button.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameManager.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Pause);

void Pause::Start() {
  EventDispatcher::GamePaused.Subscribe(this, &Pause::Show);
  EventDispatcher::GameResumed.Subscribe(this, &Pause::Hide);
  if (ConfirmDialog* c = confirmDialog ? confirmDialog->GetComponent<ConfirmDialog>() : nullptr)
    c->Yes.Subscribe(this, &Pause::EmitExit);
  subscribed_ = true;
}

void Pause::Update() {
  if (Button* b = openButton.Get()) {
    GameManager* gm = GameManager::Instance();
    // Polled every frame, so the button follows the state without an event of its own; with no
    // GameManager it is greyed.
    b->interactable = gm && gm->GameState() == GameManager::State::Playing;
  }
}

void Pause::OnDestroy() {
  if (!subscribed_) return;
  EventDispatcher::GamePaused.Unsubscribe(this, &Pause::Show);
  EventDispatcher::GameResumed.Unsubscribe(this, &Pause::Hide);
  if (ConfirmDialog* c = confirmDialog ? confirmDialog->GetComponent<ConfirmDialog>() : nullptr)
    c->Yes.Unsubscribe(this, &Pause::EmitExit);
  subscribed_ = false;
}

void Pause::Open() { EventDispatcher::EmitGamePaused(); }
void Pause::Resume() { EventDispatcher::EmitGameResumed(); }

void Pause::OpenSettings() {
  if (GameObject* s = settingsDialog.Get())
    s->SetActive(true);
  else
    Log::Info("Pause: no settings dialog");
}

void Pause::Exit() {
  if (GameObject* c = confirmDialog.Get()) c->SetActive(true);
}

void Pause::Show() {
  // Story pages pause the game too; the panel under them would answer through their gaps.
  if (DialogHandler::AnyOpen()) {
    // Hides instead of just returning, because the panel may already be up when another pause
    // event arrives.
    Hide();
    return;
  }
  if (GameObject* p = pauseDialog.Get()) p->SetActive(true);
}

void Pause::Hide() {
  if (GameObject* p = pauseDialog.Get()) p->SetActive(false);
}

void Pause::EmitExit() { EventDispatcher::EmitGameExit(); }

}  // namespace velmora
