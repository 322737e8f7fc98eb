#pragma once
// Operations the dialog animations call by name when they finish.
#include "engine/Component.h"

namespace velmora {

class DialogEvents : public Component {
 public:
  void DialogShown();
  void DialogHidden();
  void Awake() override;
};

}  // namespace velmora
