#pragma once
// A chapter tab on the level map: its first global level index, its list of level stones and
// its lock. A locked chapter opens by total stars, by a result on its first level, or when it
// is bought for diamonds in the unlock dialog; an unlock is remembered in the preferences.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"

namespace velmora {

class Chapter : public Component {
 public:
  static inline Event<Chapter*> Selected;

  bool locked = true;
  int StartIndex = 0;
  int unlockCost = 20;
  int starsRequired = 50;
  Ref<GameObject> levelList;
  Ref<GameObject> unlockDialog;

  int StarsRequired() const { return starsRequired; }
  int UnlockCost() const { return unlockCost; }
  GameObject* LevelsContainer() const { return levelList.Get(); }
  std::string PrefsKey() const { return "Chapter" + std::to_string(StartIndex); }
  std::string LockedKey() const { return PrefsKey() + "-locked"; }
  std::string BuyKey() const { return PrefsKey() + "-buy"; }

  void Show(bool active);
  // The tab's click; the map's chapter arrows run it too.
  void Click();
  void Unlock();
  void CheckReward(const std::string& reward);

  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

}  // namespace velmora
