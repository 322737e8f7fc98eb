#pragma once
// In the first scene: moves on to the intro on a first start (the title layer then greets the
// player on the map) and straight to the map through the loading screen after that.
#include "engine/Component.h"

namespace velmora {

class Boot : public Component {
 public:
  // Set once the intro has played (or been skipped); later starts go straight to the map.
  static constexpr const char* introSeenKey = "intro_seen";

  void Start() override;
};

}  // namespace velmora
