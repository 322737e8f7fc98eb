#pragma once
// The one-button dialog after the first win of a level that pays diamonds.
#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class Text;

class DiamondReward : public Component {
 public:
  int amount = 1;
  Ref<Text> amountText;  // shows "+amount"

  void TakeReward();

  void Start() override;
  void Update() override;

 private:
  bool taken_ = false;
  double openedAt_ = 0;
};

}  // namespace velmora
