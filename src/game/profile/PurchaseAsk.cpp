#include "game/profile/PurchaseAsk.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/dialogs/DialogZoom.h"
#include "game/play/Level.h"
#include "game/profile/PowerupBuyable.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(PurchaseAsk);

namespace {
std::string CurrencyName(const Powerup& item, int amount) {
  const bool one = amount == 1;
  return item.currency == Powerup::Currency::Diamond ? (one ? "diamond" : "diamonds") : (one ? "coin" : "coins");
}
}  // namespace

bool PurchaseAsk::Asks(const Powerup& item) {
  if (item.currency == Powerup::Currency::Coin) return item.price > askAboveCoins;
  return item.currency == Powerup::Currency::Diamond && item.price > 0;
}

void PurchaseAsk::Confirm(PowerupBuyable* row) {
  if (!row || !row->powerup) return;
  const Powerup& item = *row->powerup;
  row_ = row;
  confirming_ = true;
  if (title) title->text = "Buy this?";
  if (message)
    message->text = "\"" + item.description + "\" for " + std::to_string(item.price) + " " + CurrencyName(item, item.price) + ".";
  if (answerLabel) answerLabel->text = "Buy";
  if (dismissLabel) dismissLabel->text = "Not now";
  if (answer) {
    answer->gameObject()->SetActive(true);
    answer->defaultFocus = false;
  }
  // Enter on a buy control should not spend twice in a row without a look.
  if (dismiss) dismiss->defaultFocus = true;
  Open();
}

void PurchaseAsk::NotEnough(PowerupBuyable* row) {
  if (!row || !row->powerup) return;
  const Powerup& item = *row->powerup;
  const int missing = row->Shortfall();
  row_ = row;
  confirming_ = false;
  const bool diamonds = item.currency == Powerup::Currency::Diamond;
  if (title) title->text = diamonds ? "Not enough diamonds" : "Not enough coins";
  // The shop is offered from the other dialogs; inside it, its own rows are the offer.
  const bool offerShop = shopDialog && !shopDialog->ActiveInHierarchy();
  std::string text = "You need " + std::to_string(missing) + " more " + CurrencyName(item, missing) + ".";
  if (offerShop) text += diamonds ? " The shop sells diamonds for coins." : " The shop sells coins.";
  if (message) message->text = text;
  if (answerLabel) answerLabel->text = "Shop";
  if (dismissLabel) dismissLabel->text = "OK";
  if (answer) {
    answer->gameObject()->SetActive(offerShop);
    answer->defaultFocus = offerShop;
  }
  if (dismiss) dismiss->defaultFocus = !offerShop;
  Log::Info("Not enough for " + item.prefsKey + ": " + std::to_string(missing) + " missing");
  Open();
}

void PurchaseAsk::Open() {
  // Over whichever dialog asked.
  transform().SetAsLastSibling();
  gameObject()->SetActive(true);
}

void PurchaseAsk::Close() {
  row_.Reset();
  if (DialogZoom* z = gameObject()->GetComponentInChildren<DialogZoom>())
    z->Close();
  else
    gameObject()->SetActive(false);
}

void PurchaseAsk::Answer() {
  PowerupBuyable* row = row_.Get();
  const bool confirming = confirming_;
  Close();
  if (confirming) {
    if (row) row->BuyNow();
    return;
  }
  if (GameObject* shop = shopDialog.Get()) {
    shop->transform().SetAsLastSibling();
    shop->SetActive(true);
  }
}

void PurchaseAsk::Dismiss() { Close(); }

}  // namespace velmora
