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
  Ref<PowerupBuyable> buyPowerup;

  int starsNeeded() const { return _stars; }
  void SetStarsNeeded(int v);
  int diamondCost() const { return _diamonds; }
  void SetDiamondCost(int v);
  void SetBuyPrefsKey(const std::string& key);

  void OnEnable() override;

 private:
  int _stars = 0;
  int _diamonds = 0;
};

}  // namespace velmora
