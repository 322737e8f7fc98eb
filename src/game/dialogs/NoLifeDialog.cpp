#include "game/dialogs/NoLifeDialog.h"

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/dialogs/DialogZoom.h"
#include "game/profile/NextLifeText.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(NoLifeDialog);

void NoLifeDialog::OnEnable() {
  adState_ = -1;
  ShowAdState();
  ShowNextLife();
}

// An advertisement can finish loading while the dialog is open; the countdown runs.
void NoLifeDialog::Update() {
  ShowAdState();
  ShowNextLife();
}

void NoLifeDialog::ShowNextLife() {
  Text* t = nextLife.Get();
  if (!t) return;
  PlayerData* pd = PlayerData::Instance();
  std::string shown;
  if (pd && pd->lifes() == 0)
    // TRANSLATORS: in the dialog that opens when a level is chosen with no lives; %s is minutes:seconds.
    shown = Printf(_("The next life comes in %s."), NextLifeText::Format(pd->NextLifeIn()).c_str());
  else if (pd && pd->lifes() > 0)
    shown = _("A life is back: choose your level again.");
  if (t->text != shown) t->text = shown;
}

void NoLifeDialog::ShowAdState() {
  AdManager* ads = AdManager::Instance();
  const int ready = ads && ads->CanShowRewarded() ? 1 : 0;
  if (ready == adState_) return;
  adState_ = ready;
  if (Button* b = adButton.Get()) {
    b->interactable = ready == 1;
    if (Image* img = b->GetComponent<Image>()) img->color = Color{1, 1, 1, ready ? 1.0f : 0.5f};
  }
  if (Text* t = adNote.Get()) t->text = ready ? "" : _(noAdReason);
}

void NoLifeDialog::WatchAd() {
  PlayerData* pd = PlayerData::Instance();
  auto it = pd ? pd->powerups.find(oneLifeKey) : decltype(pd->powerups)::iterator{};
  if (!pd || it == pd->powerups.end()) {
    Log::Warning(std::string("No shop item ") + oneLifeKey + " to buy a life with");
  } else {
    // The life itself comes with the profile's reward step once the advertisement was watched.
    pd->BuyPowerup(it->second);
  }
  Hide();
}

void NoLifeDialog::OpenShop() {
  Hide();
  if (shopDialog) shopDialog->SetActive(true);
}

void NoLifeDialog::Hide() {
  // The map's selection lock follows the zoom's shown and hidden events: leaving at once
  // without saying so would keep the map locked.
  if (gameObject()->ActiveInHierarchy() && gameObject()->GetComponentInChildren<DialogZoom>())
    DialogZoom::DialogHidden.Raise();
  gameObject()->SetActive(false);
}

}  // namespace velmora
