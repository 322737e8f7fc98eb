/*
 * Watches how long GameManager stays in one state and answers for the player once the delay is
 * over. Update keeps the clock; AnswerNow maps the state to an action, calling the live dialog's
 * method if one is found and otherwise emitting the event that moves the level on.
 */
#include "game/devtools/DialogAutoAnswer.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ads/LocalAdPlatform.h"
#include "game/dialogs/ContinueDialog.h"
#include "game/dialogs/DialogHandler.h"
#include "game/dialogs/DoubleCoins.h"
#include "game/dialogs/StarsDialog.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameManager.h"
#include "game/profile/DiamondReward.h"

namespace velmora {

namespace {
template <class T>
T* Live() {
  return GameObject::FindObjectOfType<T>();
}
}  // namespace

bool DialogAutoAnswer::AnswerNow() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return false;
  using S = GameManager::State;
  switch (gm->GameState()) {
    case S::StartDialog:
    case S::FailedDialog:
      // The dialog cases share this pattern: a live dialog is preferred, and the event is emitted
      // directly only when none is found.
      if (auto* h = Live<DialogHandler>()) {
        Log::Info("Auto answer: next page");
        h->ShowNextPage();
        return true;
      }
      Log::Info("Auto answer: pages passed");
      EventDispatcher::EmitGameResumed();
      return true;
    case S::ContinueDialog:
      if (auto* c = Live<ContinueDialog>()) {
        Log::Info("Auto answer: quit the continue dialog");
        c->Quit();
        return true;
      }
      Log::Info("Auto answer: no continue");
      // Declining a continue ends the level, so the fallback here is a time-out, where the other
      // dialog states resume the game.
      EventDispatcher::EmitTimeOut();
      return true;
    case S::FinishDialog:
      if (auto* s = Live<StarsDialog>()) {
        Log::Info("Auto answer: close the stars dialog");
        s->Close();
        return true;
      }
      Log::Info("Auto answer: stars closed");
      EventDispatcher::EmitGameResumed();
      return true;
    case S::DoubleCoinsDialog:
      if (auto* d = Live<DoubleCoins>()) {
        Log::Info("Auto answer: no ad");
        d->NoAd();
        return true;
      }
      Log::Info("Auto answer: double coins closed");
      EventDispatcher::EmitGameResumed();
      return true;
    case S::DiamondRewardDialog:
      if (auto* r = Live<DiamondReward>()) {
        Log::Info("Auto answer: take the diamond reward");
        r->TakeReward();
        return true;
      }
      Log::Info("Auto answer: diamond reward taken");
      EventDispatcher::EmitGameResumed();
      return true;
    case S::Init:
    case S::Playing:
    case S::Paused:
    case S::Exiting:
      // There is nothing to answer in these states, and false leaves Update's clock as it is.
      return false;
  }
  return false;
}

void DialogAutoAnswer::Update() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  const int s = static_cast<int>(gm->GameState());
  // A change of state restarts the wait, so a dialog that has just opened gets the full delay.
  if (s != lastState_) {
    lastState_ = s;
    since_ = Time::unscaledTime;
    return;
  }
  // A card on screen is the dialog's own answer under way (--autoplay=ads).
  if (ads::Local() && ads::Local()->Card()) since_ = Time::unscaledTime;
  if (Time::unscaledTime - since_ < delay) return;
  // Restarting the clock spaces out repeated answers: a start dialog with several pages advances
  // one page per delay, 3 seconds by default, instead of one per frame.
  if (AnswerNow()) since_ = Time::unscaledTime;
}

VELMORA_REGISTER_COMPONENT(DialogAutoAnswer);

}  // namespace velmora
