/*
 * Fills one shared dialog in either of two modes and carries out the player's answer. Confirm and
 * NotEnough each remember the row, set confirming_, write the texts and end in Open; Answer later
 * reads that flag to choose between buying and showing the shop. Both ways out go through Close,
 * which forgets the row.
 */
#include "game/profile/PurchaseAsk.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/dialogs/DialogZoom.h"
#include "game/play/Level.h"
#include "game/profile/PowerupBuyable.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(PurchaseAsk);


// The coin limit itself passes unasked: a price of 300 buys at once, 301 asks. A diamond item asks
// from a price of 1, and any other currency never does.
bool PurchaseAsk::Asks(const Powerup& item) {
  if (item.currency == Powerup::Currency::Coin) return item.price > askAboveCoins;
  return item.currency == Powerup::Currency::Diamond && item.price > 0;
}

void PurchaseAsk::Confirm(PowerupBuyable* row) {
  if (!row || !row->powerup) return;
  const Powerup& item = *row->powerup;
  row_ = row;
  confirming_ = true;
  if (title) title->text = _("Buy this?");
  // The plural form takes an unsigned count, so a negative price is held at 0 instead of wrapping
  // to a huge number.
  const auto n = static_cast<unsigned long>(std::max(0, item.price));
  // TRANSLATORS: %1$s is the item as the shop describes it, %2$s its price.
  const char* form = item.currency == Powerup::Currency::Diamond ? _n("\"%1$s\" for %2$s diamond.", "\"%1$s\" for %2$s diamonds.", n)
                                                                : _n("\"%1$s\" for %2$s coin.", "\"%1$s\" for %2$s coins.", n);
  if (message) message->text = Printf(form, _(item.description).c_str(), Language::Number(item.price).c_str());
  if (answerLabel) answerLabel->text = _("Buy");
  if (dismissLabel) dismissLabel->text = _("Not now");
  // An earlier NotEnough may have hidden this button and given it the focus, so both are set again
  // here.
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
  if (title) title->text = diamonds ? _("Not enough diamonds") : _("Not enough coins");
  // The shop is offered from the other dialogs; inside it, its own rows are the offer.
  const bool offerShop = shopDialog && !shopDialog->ActiveInHierarchy();
  const auto n = static_cast<unsigned long>(std::max(0, missing));
  std::string text = Printf(diamonds ? _n("You need %s more diamond.", "You need %s more diamonds.", n)
                                     : _n("You need %s more coin.", "You need %s more coins.", n),
                            Language::Number(missing).c_str());
  if (offerShop) text += std::string(" ") + (diamonds ? _("The shop sells diamonds for coins.") : _("The shop sells coins."));
  if (message) message->text = text;
  if (answerLabel) answerLabel->text = _("Shop");
  if (dismissLabel) dismissLabel->text = _("OK");
  if (answer) {
    // With the shop already open, or none set, the answer button is hidden and the default focus
    // moves to the dismiss button, so it never rests on a hidden control.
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
  // Close resets row_, so the row and the mode are copied out first. The dialog is thus already
  // closing when BuyNow runs or the shop comes up.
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
