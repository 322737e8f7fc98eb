#pragma once
// On the level map, when a level is chosen with no lives left: when the next life comes, a life
// for a rewarded advertisement, or the shop. The advertisement control is offered only while
// one is loaded; otherwise it stays greyed with the reason written under it.
#include "engine/Component.h"
#include "engine/Language.h"
#include "engine/Ref.h"

namespace velmora {

class Button;
class Text;

class NoLifeDialog : public Component {
 public:
  static constexpr const char* oneLifeKey = "shop_one_life_recharge";
  static constexpr const char* noAdReason = N_("No ad ready right now");
  Ref<GameObject> shopDialog;
  Ref<Button> adButton;
  Ref<Text> adNote;
  // The countdown to the next life, as the map's bar shows it.
  Ref<Text> nextLife;

  void WatchAd();
  void OpenShop();

  void OnEnable() override;
  void Update() override;

 private:
  void ShowAdState();
  void ShowNextLife();
  void Hide();
  int adState_ = -1;  // -1 unknown, 0 greyed, 1 offered
};

}  // namespace velmora
