#pragma once
// A yes/no question that raises Yes or No and hides itself.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"

namespace velmora {

class Text;

class ConfirmDialog : public Component {
 public:
  Event<> Yes;
  // What it asks; whoever opens it may say it anew.
  Ref<Text> question;
  Event<> No;

  void ClickedYes();
  void ClickedNo();
};

}  // namespace velmora
