#pragma once
// The rate dialog the map opens now and then: the game's store page and the feedback form.
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class Text;

class RateFeedback : public Component {
 public:
  Ref<Text> message;  // why a link did not open

  // The "store_address" setting.
  static std::string StoreAddress();
  void OpenStore();
  void OpenFeedback();
  void OnEnable() override;
};

// A single link to the feedback form.
class Feedback : public Component {
 public:
  Ref<Text> message;

  void OpenFeedbackPage();
  // The "feedback_address" setting.
  static std::string Address();
  void OnEnable() override;
};

}  // namespace velmora
