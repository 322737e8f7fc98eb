#pragma once
// For the automatic player: closes the local platform's interstitial card as soon as it can be
// closed, and a rewarded card at once unless the player takes the advertisement path
// (--autoplay=ads), so that unattended play never stands before a card.
#include "engine/Component.h"

namespace velmora {

class AdAutoClose : public Component {
 public:
  void Update() override;
};

}  // namespace velmora
