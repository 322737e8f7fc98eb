/*
 * Turns the pause controls into game-wide events and lets the panel follow those events rather
 * than the buttons. Open and Resume only emit; Show and Hide, subscribed in Start, switch the
 * panel on and off. Exit and Restart both go through Ask, which keeps the choice in restartAsked_
 * until the confirm dialog's Yes reaches Confirmed. There the choice and the lives left decide
 * between a new start and the exit event.
 */
#include "game/dialogs/Pause.h"

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/dialogs/ConfirmDialog.h"
#include "game/dialogs/DialogHandler.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameManager.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Pause);

void Pause::Start() {
  EventDispatcher::GamePaused.Subscribe(this, &Pause::Show);
  EventDispatcher::GameResumed.Subscribe(this, &Pause::Hide);
  if (ConfirmDialog* c = confirmDialog ? confirmDialog->GetComponent<ConfirmDialog>() : nullptr)
    c->Yes.Subscribe(this, &Pause::Confirmed);
  subscribed_ = true;
}

void Pause::Update() {
  if (Button* b = openButton.Get()) {
    GameManager* gm = GameManager::Instance();
    b->interactable = gm && gm->GameState() == GameManager::State::Playing;
  }
}

void Pause::OnDestroy() {
  // Start may not have run yet, and then there is nothing to take off.
  if (!subscribed_) return;
  EventDispatcher::GamePaused.Unsubscribe(this, &Pause::Show);
  EventDispatcher::GameResumed.Unsubscribe(this, &Pause::Hide);
  if (ConfirmDialog* c = confirmDialog ? confirmDialog->GetComponent<ConfirmDialog>() : nullptr)
    c->Yes.Unsubscribe(this, &Pause::Confirmed);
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
  PlayerData* pd = PlayerData::Instance();
  // Without a profile -1 is passed, which gives the question that names no life, the same as for
  // infinite lives.
  Ask(ExitQuestion(pd ? pd->lifes() : -1), false);
}

void Pause::Restart() {
  PlayerData* pd = PlayerData::Instance();
  Ask(RestartQuestion(pd ? pd->lifes() : -1), true);
}

void Pause::Ask(const std::string& question, bool restart) {
  // Both questions share one dialog and one Yes, so the choice is noted before the dialog can
  // answer.
  restartAsked_ = restart;
  GameObject* c = confirmDialog.Get();
  if (!c) return;
  if (ConfirmDialog* d = c->GetComponent<ConfirmDialog>(); d && d->question) d->question->Localize(question);
  c->SetActive(true);
}

std::string Pause::ExitQuestion(int lives) {
  return lives < 0 ? N_("Leave this level?") : N_("Leave this level? The life it took is lost.");
}

std::string Pause::RestartQuestion(int lives) {
  // -1 asks plainly, 0 offers the map instead, and 3 warns that a life is spent. Confirmed also
  // leaves on 0, so the two must change together.
  if (lives < 0) return N_("Start this level again?");
  if (lives == 0) return N_("No life left for a new start. Leave for the map?");
  return N_("Start this level again? It costs a life.");
}

void Pause::Confirmed() {
  PlayerData* pd = PlayerData::Instance();
  // Without a life left a new start could not be paid: the map, where one comes back.
  if (restartAsked_ && !(pd && pd->lifes() == 0))
    if (GameManager* gm = GameManager::Instance()) {
      gm->Restart();
      return;
    }
  // Leaving also covers a restart when there is no GameManager to carry it out.
  EmitExit();
}

void Pause::Show() {
  // Story pages pause the game too; the panel under them would answer through their gaps.
  if (DialogHandler::AnyOpen()) {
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
