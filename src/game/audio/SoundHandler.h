#pragma once
// Lets a button play one of the two click sounds.
#include "engine/Component.h"

namespace velmora {

class SoundHandler : public Component {
 public:
  void NormalButtonClick();
  void GreenButtonClick();
};

}  // namespace velmora
