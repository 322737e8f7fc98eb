/*
 * Settles a timed-out level by coins, an advertisement or giving up. Start greys out the choices
 * that cannot be met at that moment. Paying ends in Reward, which raises ContinuePlay, resumes the
 * game and destroys the dialog, while Quit reports the time-out and then the refusal. Every
 * outcome sets answered_, which keeps the automatic answer in Update from adding a second one.
 */
#include "game/dialogs/ContinueDialog.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ads/AdManager.h"
#include "game/dialogs/AutoAnswer.h"
#include "game/dialogs/DialogZoom.h"
#include "game/play/EventDispatcher.h"
#include "game/profile/PlayerData.h"


namespace velmora {

VELMORA_REGISTER_COMPONENT(ContinueDialog);

namespace {
bool RewardedAdReady() {
  AdManager* ads = AdManager::Instance();
  return ads && ads->CanShowRewarded();
}
}  // namespace

void ContinueDialog::DisableButton(GameObject* button) {
  if (!button) return;
  if (Button* b = button->GetComponent<Button>()) b->interactable = false;
  if (Image* img = button->GetComponent<Image>()) img->color = Color{1, 1, 1, 0.5f};
}

void ContinueDialog::Start() {
  openedAt_ = Time::unscaledTime;
  PlayerData* pd = PlayerData::Instance();
  if (!pd || pd->coins() < CoinsCost) DisableButton(coinsButton.Get());
  if (!RewardedAdReady()) DisableButton(adButton.Get());
  ad_.Subscribe(this, true);
}

void ContinueDialog::OnDestroy() { ad_.Subscribe(this, false); }

bool ContinueDialog::WatchAd() { return RewardedAdOffer::Show("ContinueDialog"); }

bool ContinueDialog::PayCoins() {
  PlayerData* pd = PlayerData::Instance();
  // Checked again here because Start looked at the balance only once, on opening. Exactly 2500
  // coins are enough and leave 0.
  if (!pd || pd->coins() < CoinsCost) {
    Log::Info("ContinueDialog: not enough coins to continue");
    return false;
  }
  pd->SetCoins(pd->coins() - CoinsCost);
  Reward();
  return true;
}

void ContinueDialog::Reward() {
  answered_ = true;
  ContinuePlay.Raise();
  EventDispatcher::EmitGameResumed();
  Destroy(gameObject());
}

void ContinueDialog::RewardFailed() {}

void ContinueDialog::Quit() {
  answered_ = true;
  EventDispatcher::EmitTimeOut();
  DontContinuePlay.Raise();
}

void ContinueDialog::Close() {
  answered_ = true;
  Log::Info("CLOSE");
  EventDispatcher::EmitGameResumed();
  Destroy(gameObject());
}

void ContinueDialog::Update() {
  if (!AutoAnswer::enabled || answered_ || Time::unscaledTime - openedAt_ < AutoAnswer::delay) return;
  Button* ad = adButton ? adButton->GetComponent<Button>() : nullptr;
  // While the offer asks to wait, answered_ stays false and the question is put again next frame;
  // otherwise the dialog gives up.
  if (ad_.AutoAnswerWaits(ad, "Auto answer: watch an ad to continue")) return;
  // Quit does not hide the dialog itself, so the closing animation is started here.
  if (DialogZoom* zoom = gameObject()->GetComponentInChildren<DialogZoom>()) zoom->Close();
  Quit();
}

}  // namespace velmora
