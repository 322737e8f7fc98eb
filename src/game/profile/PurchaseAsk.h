#pragma once
// The map's question before a row spends: a large purchase asks once before it goes through,
// and a press on an item the wallet cannot pay says what is missing and offers the shop, which
// sells coins and diamonds. One dialog serves every row of the map.
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class Button;
class PowerupBuyable;
class Text;
class Powerup;

class PurchaseAsk : public Component {
 public:
  // Coin prices above this ask first. Every diamond price does: the cheapest diamond item is
  // worth thousands of coins.
  static constexpr int askAboveCoins = 300;

  Ref<Text> title;
  Ref<Text> message;
  // Buy in the question, Shop in the shortfall; the other control says no or OK.
  Ref<Button> answer;
  Ref<Text> answerLabel;
  Ref<Button> dismiss;
  Ref<Text> dismissLabel;
  Ref<GameObject> shopDialog;

  static bool Asks(const Powerup& item);
  // Asks before the row buys.
  void Confirm(PowerupBuyable* row);
  // Says what the row's item still needs.
  void NotEnough(PowerupBuyable* row);
  // The row asked about, while the dialog is open.
  PowerupBuyable* Row() const { return row_.Get(); }
  bool Confirming() const { return confirming_; }

  void Answer();
  void Dismiss();

 private:
  void Open();
  void Close();
  Ref<PowerupBuyable> row_;
  bool confirming_ = false;
};

}  // namespace velmora
