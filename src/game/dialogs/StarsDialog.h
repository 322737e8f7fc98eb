#pragma once
// The success dialog: shows the stars the level earned (earned ones spin, also while the game
// is paused), the coins the win adds and the best result, and hands control back to the level
// controller on Close. Next level closes it too and has the map offer the level after this one
// once the finish is through.
#include <array>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class GameObject;
class Image;
class Text;

class StarsDialog : public Component {
 public:
  int stars = 0;
  std::array<Ref<Image>, 3> starImages;
  const Sprite* starSprite = nullptr;
  const Sprite* noStarSprite = nullptr;
  Ref<Text> coinsText;
  Ref<Text> bestText;
  // Shown while a level follows this one.
  Ref<GameObject> nextButton;

  void Close();
  void NextLevel();
  // The texts for the level's purse and its best result before this win.
  void ShowCoins(int collected, int bestBefore);
  // A level from outside the chapters: what it collected, which the wallet never gets.
  void ShowOutsideCoins(int collected);

  void Start() override;
  void Update() override;

 private:
  double openedAt_ = 0;
  bool answered_ = false;
  bool closed_ = false;
};

}  // namespace velmora
