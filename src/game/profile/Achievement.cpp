#include "game/profile/Achievement.h"

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Achievement);

void Achievement::SetFrom(const Achievements::Achievement& a) {
  // The English title is the achievement's name in the store; players read it translated.
  if (title) title->Localize(a.title);
  if (description) description->Localize(a.description);
  if (achieved) achieved->SetActive(a.achieved);
  if (Image* own = GetComponent<Image>()) own->color = a.achieved ? Color(1, 1, 1, 1) : Color(0.5f, 0.5f, 0.5f, 1);
}

}  // namespace velmora
