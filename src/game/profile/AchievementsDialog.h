#pragma once
// Lists every achievement, in order, as rows under a scroll container. Needs the Achievements
// component of its own scene object to have built its list first.
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class GameObject;

class AchievementsDialog : public Component {
 public:
  Ref<GameObject> achievementsContainer;
  std::string rowTemplate = "AchievementRow";

  void Start() override;
};

}  // namespace velmora
