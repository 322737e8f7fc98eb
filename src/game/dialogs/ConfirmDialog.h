#pragma once
// A yes/no question that raises Yes or No and hides itself.
#include "engine/Component.h"
#include "engine/Event.h"

namespace velmora {

class ConfirmDialog : public Component {
 public:
  Event<> Yes;
  Event<> No;

  void ClickedYes();
  void ClickedNo();
};

}  // namespace velmora
