#pragma once
// The first-run age question: a slider and a typed age; confirm stores it in the profile and
// announces it (the ad manager listens).
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"

namespace velmora {

class GameObject;
class Text;

class AgeDialog : public Component {
 public:
  static inline Event<int> AgeSelected;
  static constexpr int lastShownAge = 41;  // from 42 the label reads "42+"

  Ref<Text> text;
  Ref<GameObject> hideWhileActive;
  // Says what is missing when confirm cannot go on; may be absent.
  Ref<Text> hint;
  int age = 0;

  void setAgeText(float value);
  void ageInputModified(const std::string& value);
  void confirm();

  // The label for an age: decimal up to 41, "42+" from 42.
  static std::string AgeLabel(int age);

  void OnEnable() override;
};

}  // namespace velmora
