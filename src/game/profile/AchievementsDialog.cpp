/*
 * Fills the dialog with one row per achievement and sizes the container to hold them. The data
 * comes from the Achievements component on the same object; each row's Achievement component only
 * displays it.
 */
#include "game/profile/AchievementsDialog.h"

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/UIRect.h"
#include "game/profile/Achievement.h"
#include "game/profile/Achievements.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(AchievementsDialog);

void AchievementsDialog::Start() {
  Achievements* list = GetComponent<Achievements>();
  if (!list || !achievementsContainer) {
    Log::Warning("The achievements dialog has no achievements or no container to fill");
    return;
  }
  // Either component may start first: if the list isn't built yet, it is built here, and
  // Achievements then keeps it.
  if (list->achievements.empty()) list->Load();
  float rowHeight = 0;
  for (const Achievements::Achievement& a : list->achievements) {
    GameObject* row = Assets::InstantiateUnder(rowTemplate, achievementsContainer.Get());
    if (!row) return;
    if (rowHeight == 0)
      if (UIRect* r = row->GetComponent<UIRect>()) rowHeight = r->sizeDelta.y;
    if (Achievement* view = row->GetComponent<Achievement>()) view->SetFrom(a);
  }
  // The height comes from the first row that reports one: 28 rows of height 80 give 2240.
  if (UIRect* c = achievementsContainer->GetComponent<UIRect>())
    c->sizeDelta.y = rowHeight * static_cast<float>(list->achievements.size());
}

}  // namespace velmora
