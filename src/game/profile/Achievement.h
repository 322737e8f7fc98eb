#pragma once
// One row of the achievements dialog: title, description, the achieved mark and a tint.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/profile/Achievements.h"

namespace velmora {

class GameObject;
class Image;
class Text;

class Achievement : public Component {
 public:
  Ref<Text> title;
  Ref<Text> description;
  Ref<GameObject> achieved;

  void SetFrom(const Achievements::Achievement& a);
};

}  // namespace velmora
