#pragma once
// Shows the player's coins on the level overlay and, when a level is won, counts up by what
// the win added over the level's best result before it.
#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class Coins;

class PlayerUIHandler : public Component {
 public:
  Ref<Coins> coins;

  void LevelFinished(int index, int levelCoins, int stars);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

}  // namespace velmora
