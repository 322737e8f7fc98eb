#pragma once
// The unlock dialog all chapters share: how many more stars the clicked chapter needs, and a
// shop row that sells it for diamonds (its item is re-pointed at the clicked chapter).
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class PowerupBuyable;
class Text;

class UnlockChapter : public Component {
 public:
  Ref<Text> starsText;
  // Under the stars: how to open it now, and when the diamonds fall short, by how much (the buy
  // control is greyed then, and a greyed control alone tells a player nothing).
  Ref<Text> offerText;
  Ref<PowerupBuyable> buyPowerup;

  int starsNeeded() const { return _stars; }
  void SetStarsNeeded(int v);
  int diamondCost() const { return _diamonds; }
  void SetDiamondCost(int v);
  void SetBuyPrefsKey(const std::string& key);

  void OnEnable() override;

 private:
  void ShowOffer();

  int _stars = 0;
  int _diamonds = 0;
};

}  // namespace velmora
