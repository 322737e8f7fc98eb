#include "game/dialogs/NoLifeDialog.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(NoLifeDialog);

void NoLifeDialog::WatchAd() {
  PlayerData* pd = PlayerData::Instance();
  auto it = pd ? pd->powerups.find(oneLifeKey) : decltype(pd->powerups)::iterator{};
  if (!pd || it == pd->powerups.end()) {
    Log::Warning(std::string("No shop item ") + oneLifeKey + " to buy a life with");
  } else {
    pd->BuyPowerup(it->second);
  }
  gameObject()->SetActive(false);
}

void NoLifeDialog::OpenShop() {
  gameObject()->SetActive(false);
  if (shopDialog) shopDialog->SetActive(true);
}

}  // namespace velmora
