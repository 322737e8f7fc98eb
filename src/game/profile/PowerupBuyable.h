#pragma once
// One row of a shop or powerup dialog: the item's icon, how many the player holds, its
// description and price with its currency icon, and a buy button that becomes a check mark
// once the item is bought and cannot be bought again. Rows redraw after every granted reward
// (PurchaseMade) and whenever they are enabled. An item the player cannot afford is greyed;
// with a PurchaseAsk a press on it says what is missing (without one it takes no presses),
// and a large purchase asks first.
#include <string>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/play/Level.h"

namespace velmora {

class Image;
class PurchaseAsk;
class Text;

class PowerupBuyable : public Component {
 public:
  Powerup* powerup = nullptr;  // shared asset, not owned
  const Sprite* coinSprite = nullptr;
  const Sprite* diamondSprite = nullptr;
  const Sprite* adSprite = nullptr;
  Ref<Image> iconImage;
  Ref<Text> descriptionText;
  Ref<Text> counterText;
  Ref<GameObject> buyButton;  // children "PriceText" and "CostIcon"
  Ref<GameObject> checkMark;
  Ref<Text> costText;
  bool purchased = false;
  Ref<PurchaseAsk> ask;

  // A press on the buy control: asks or says what is missing where that is due, else buys.
  void Buy();
  // Buys at once.
  void BuyNow();
  // What the wallet lacks for the item, in its currency (0 when it can pay, and for ads).
  int Shortfall() const;
  virtual void SetEnabledState(bool enable);
  virtual void SetStates();
  void UpdateUI();
  // What the player already has of the item, shown by its icon ("" for items that act at once).
  virtual std::string OwnedText() const;
  // Whether a press on the buy button buys now.
  bool BuyEnabled() const;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
  bool short_ = false;  // greyed for the price, at the last redraw
};

}  // namespace velmora
