/*
 * Runs one shop row: it paints the price, icon, description and held count of its powerup, and
 * turns a press into a purchase. SetStates redraws the row on enabling, at start, on every
 * PurchaseMade event and after a purchase attempt, working out the button's state from the
 * purchased flag and the balance in PlayerData. Buy handles the press: it hands over to the
 * attached PurchaseAsk when the price is out of reach or the item needs confirming, and otherwise
 * goes straight to BuyNow.
 */
#include "game/profile/PowerupBuyable.h"

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/play/EventDispatcher.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PurchaseAsk.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(PowerupBuyable);

void PowerupBuyable::Awake() {
  if (!buyButton) return;
  if (Transform* t = buyButton->transform().Find("PriceText")) costText = t->gameObject()->GetComponent<Text>();
}

void PowerupBuyable::OnEnable() {
  // Built rows are enabled before their fields are set; the first-frame redraw covers them.
  if (powerup) SetStates();
}

void PowerupBuyable::Start() {
  // Repeats the lookup for a row whose button was set only after Awake had run.
  if (!costText) Awake();
  SetStates();
  EventDispatcher::PurchaseMade.Subscribe(this, &PowerupBuyable::SetStates);
  subscribed_ = true;
}

void PowerupBuyable::OnDestroy() {
  // A row destroyed before its Start has no subscription to remove.
  if (subscribed_) EventDispatcher::PurchaseMade.Unsubscribe(this, &PowerupBuyable::SetStates);
}

void PowerupBuyable::UpdateUI() {
  if (!powerup) return;
  Log::Info("UpdateUI: " + powerup->prefsKey);
  Image* costIcon = nullptr;
  if (buyButton)
    if (Transform* t = buyButton->transform().Find("CostIcon")) costIcon = t->gameObject()->GetComponent<Image>();
  switch (powerup->currency) {
    case Powerup::Currency::Coin:
      if (costIcon) costIcon->sprite = coinSprite;
      // The lambda keeps its own copy of the price, so it does not depend on the powerup pointer
      // later.
      if (costText) costText->Localize([n = powerup->price] { return Language::Number(n); });
      break;
    case Powerup::Currency::Diamond:
      if (costIcon) costIcon->sprite = diamondSprite;
      if (costText) costText->Localize([n = powerup->price] { return Language::Number(n); });
      break;
    case Powerup::Currency::Ad:
      if (costIcon) costIcon->sprite = adSprite;
      // TRANSLATORS: where a row's price stands, for an item paid with a watched advertisement;
      // the slot is narrow ("Werbung" rather than "Werbung ansehen").
      if (costText) costText->Localize([] { return std::string(C_("price", "Watch ad")); });
      break;
  }
  if (descriptionText) descriptionText->Localize(powerup->description);
  if (iconImage) iconImage->sprite = powerup->icon;
  if (counterText) counterText->text = OwnedText();
}

std::string PowerupBuyable::OwnedText() const {
  // Items that act at once have no count to show; three waiting uses read "×3".
  if (!powerup || !PlayerData::KeptUntilUsed(powerup->prefsKey)) return "";
  return "\u00d7" + Language::Number(PlayerData::PowerupsHeld(powerup->prefsKey));
}

void PowerupBuyable::SetStates() {
  if (!powerup) return;
  Log::Info("SetStates powerupbuyable: " + powerup->description);
  UpdateUI();
  PlayerData* pd = PlayerData::Instance();
  if (!pd) return;
  // Infinite lives stay bought: a second purchase would pay for nothing.
  if (powerup->prefsKey == "shop_infinite_hearts" && pd->lifes() < 0) purchased = true;
  bool enable = !purchased || powerup->multiPurchase;
  // Must be set before SetEnabledState, which reads it to choose the tint. With an ask attached
  // the button stays pressable, so that Buy can report the shortage.
  short_ = Shortfall() > 0;
  if (short_ && !ask) enable = false;
  SetEnabledState(enable);
}

int PowerupBuyable::Shortfall() const {
  PlayerData* pd = PlayerData::Instance();
  if (!powerup || !pd) return 0;
  // An ad item counts as having exactly its price, so it is never short. With 30 coins and a price
  // of 50 the result is 20.
  const long long have = powerup->currency == Powerup::Currency::Coin      ? pd->coins()
                         : powerup->currency == Powerup::Currency::Diamond ? pd->diamonds()
                                                                           : powerup->price;
  return have < powerup->price ? static_cast<int>(powerup->price - have) : 0;
}

void PowerupBuyable::SetEnabledState(bool enable) {
  Log::Info("SetEnabledState for " + (powerup ? powerup->prefsKey : std::string()) + " : " + (enable ? "True" : "False"));
  if (!buyButton) return;
  if (Button* b = buyButton->GetComponent<Button>()) b->interactable = enable;
  // Greyed also while the price is out of reach, though the press still says what is missing.
  const bool full = enable && !short_;
  if (Image* img = buyButton->GetComponent<Image>()) img->color = Color{1, 1, 1, full ? 1.0f : 0.5f};
  // Both are reset first, so a row that becomes available again gets its button back.
  if (checkMark) checkMark->SetActive(false);
  buyButton->SetActive(true);
  if (!enable && purchased) {
    if (checkMark) checkMark->SetActive(true);
    buyButton->SetActive(false);
  }
}

bool PowerupBuyable::BuyEnabled() const {
  if (!buyButton || !buyButton->ActiveInHierarchy()) return false;
  Button* b = buyButton->GetComponent<Button>();
  // An interactable button is not proof enough: with an ask attached it stays interactable while
  // the balance is short.
  return b && b->IsInteractable() && Shortfall() == 0;
}

void PowerupBuyable::Buy() {
  if (!powerup) {
    Log::Warning("Tried to buy NULL powerup from " + gameObject()->name);
    return;
  }
  if (PurchaseAsk* a = ask.Get()) {
    // Checked before the confirmation, so the player is not asked to confirm a price they cannot
    // pay.
    if (Shortfall() > 0) {
      a->NotEnough(this);
      return;
    }
    if (PurchaseAsk::Asks(*powerup)) {
      a->Confirm(this);
      return;
    }
  }
  BuyNow();
}

void PowerupBuyable::BuyNow() {
  if (!powerup) return;
  Log::Info("Buying powerup: " + powerup->prefsKey);
  PlayerData* pd = PlayerData::Instance();
  // A refused purchase leaves the flag as it was; the row is redrawn either way.
  if (pd && pd->BuyPowerup(powerup)) purchased = true;
  SetStates();
}

}  // namespace velmora
