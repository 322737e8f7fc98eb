#pragma once
// Beside the hearts: the time to the next life while lives are missing, "Full" when none is,
// and nothing for unlimited lives.
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class Text;

class NextLifeText : public Component {
 public:
  Ref<Text> text;
  // "12:05" for 725 seconds; whole seconds, rounded up so "0:00" is never shown while waiting.
  static std::string Format(float seconds);
  void Update() override;
};

}  // namespace velmora
