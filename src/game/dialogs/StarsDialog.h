#pragma once
// The success dialog: shows the stars the level earned (earned ones spin, also while the game
// is paused) and hands control back to the level controller on Close.
#include <array>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class Image;

class StarsDialog : public Component {
 public:
  int stars = 0;
  std::array<Ref<Image>, 3> starImages;
  const Sprite* starSprite = nullptr;
  const Sprite* noStarSprite = nullptr;

  void Close();

  void Start() override;
  void Update() override;

 private:
  double openedAt_ = 0;
  bool answered_ = false;
};

}  // namespace velmora
