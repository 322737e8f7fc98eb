#pragma once
// The player's diamond count: its start reads the profile, then it follows DiamondsChanged.
#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class PlayerData;
class Text;

class Diamonds : public Component {
 public:
  Ref<Text> text;
  int amount = 0;

  void Set(int newAmount);
  void Add(int count);
  int Get() const { return amount; }

  void Start() override;
  void OnDestroy() override;

 private:
  void Show();
  Ref<PlayerData> profile_;
};

}  // namespace velmora
