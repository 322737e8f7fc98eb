#pragma once
// Fades and locks a whole branch of the overlay: alpha multiplies every graphic below, a
// non-interactable group makes every control below non-interactable, and a group that does
// not block raycasts lets the pointer pass through its branch. Nested groups multiply,
// unless ignoreParentGroups stops the walk at this one.
#include "engine/Component.h"

namespace velmora {

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The product of the alphas of the enabled groups from obj up.
  static float AlphaOf(const GameObject* obj);
  static bool InteractableAt(const GameObject* obj);
  static bool BlocksRaycastsAt(const GameObject* obj);
};

}  // namespace velmora
