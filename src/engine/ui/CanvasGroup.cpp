/*
 * Answers alpha, interactable and raycast queries by walking from an object up through its
 * ancestors' enabled groups.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/GameObject.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(CanvasGroup);

namespace {
// Visits the enabled groups from obj upwards until one ignores its parents; stops early
// when visit answers false.
template <class F>
void WalkGroups(const GameObject* obj, F visit) {
  for (const Transform* t = obj ? &obj->transform() : nullptr; t; t = t->Parent()) {
    for (auto& c : t->gameObject()->Components()) {
      auto* g = dynamic_cast<CanvasGroup*>(c.get());
      if (!g || !g->Alive() || !g->enabled()) continue;
      if (!visit(*g)) return;
      // Tested after visit, so a group that ignores its parents still counts itself.
      if (g->ignoreParentGroups) return;
    }
  }
}
}  // namespace

float CanvasGroup::AlphaOf(const GameObject* obj) {
  float a = 1;
  WalkGroups(obj, [&](const CanvasGroup& g) {
    // Nested groups at 0.5 and 0.5 give 0.25; no group leaves 1.
    a *= g.alpha;
    return true;
  });
  return a;
}

bool CanvasGroup::InteractableAt(const GameObject* obj) {
  bool ok = true;
  // The assignment is also the answer to the walk, so the first false ends it and no outer group
  // can overwrite the result.
  WalkGroups(obj, [&](const CanvasGroup& g) { return ok = g.interactable; });
  return ok;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject* obj) {
  bool ok = true;
  WalkGroups(obj, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
  return ok;
}

}  // namespace velmora
