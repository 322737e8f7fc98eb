#pragma once
// A coin counter: Set shows an amount at once; Add counts up with the coin sound and a short
// bump that runs on real time, so it also plays while the game is paused.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace velmora {

class Text;

class Coins : public Component {
 public:
  Ref<Text> text;
  float zoomScale = 2;
  float descaleSpeed = 2;
  int coins = 0;
  Vec3 origScale{1, 1, 1};
  float refScale = 1;
  float scale = 1;

  void Set(int amount);
  void Add(int amount);
  int Get() const { return coins; }

  void Start() override;

 protected:
  void Show();
  Routine Bump();
  int bumpGeneration_ = 0;
};

}  // namespace velmora
