#pragma once
// The cards the local advertising platform shows: chapters still locked, achievements still
// open, and the daily gift. Lives on the ad manager's object.
#include <vector>

#include "engine/Component.h"
#include "engine/ads/LocalAdPlatform.h"

namespace velmora {

class HouseAds : public Component {
 public:
  // How many open achievements take part at a time.
  int achievementCards = 3;

  std::vector<ads::HouseCard> Cards() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  bool source_ = false;
};

}  // namespace velmora
