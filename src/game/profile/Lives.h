#pragma once
// A row of hearts: full up to the lives count, empty up to the profile's maximum, hidden
// beyond it and all hidden for infinite lives.
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class Image;
class PlayerData;

class Lives : public Component {
 public:
  const Sprite* sprite = nullptr;
  const Sprite* emptySprite = nullptr;
  std::vector<Ref<Image>> images;

  int lives() const { return _lives; }
  void SetLives(int value);
  void LivesChanged(int count);
  void Draw();

  void Start() override;
  void OnDestroy() override;

 private:
  int _lives = 0;
  Ref<PlayerData> profile_;
};

}  // namespace velmora
