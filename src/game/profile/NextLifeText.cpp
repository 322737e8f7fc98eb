/*
 * Picks on every frame what to show from the profile's lives: nothing, the full label or the
 * countdown.
 */
#include "game/profile/NextLifeText.h"

#include <cmath>
#include <cstdio>

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/ui/Text.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(NextLifeText);

std::string NextLifeText::Format(float seconds) {
  // A recharge that is already due can give 0 or less, hence the floor of 1, shown as 0:01; 59.2
  // rounds up to 60 and shows as 1:00.
  const long s = std::max(1L, static_cast<long>(std::ceil(seconds)));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

void NextLifeText::Update() {
  if (!text) return;
  PlayerData* pd = PlayerData::Instance();
  std::string shown;
  if (!pd || pd->lifes() < 0)
    shown = "";
  else if (pd->lifes() >= pd->maxLifes())
    // TRANSLATORS: beside the hearts on the map, when no life is missing.
    shown = C_("lives", "Full");
  else
    shown = Format(pd->NextLifeIn());
  if (text->text != shown) text->text = shown;
}

}  // namespace velmora
