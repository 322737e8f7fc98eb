#pragma once
// One item of the daily reward row: its reward, its state for today and its display parts.
#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class GameObject;
class Image;
class Reward;
class Text;
struct Sprite;

class RewardItem : public Component {
 public:
  enum class State { Taken = 0, Active = 1, Future = 2 };

  const Reward* reward = nullptr;
  Ref<Image> typeIcon;
  Ref<Text> amountText;
  Ref<GameObject> takeButton;
  Ref<GameObject> passiveButton;
  Ref<GameObject> checkMark;
  const Sprite* diamondSprite = nullptr;
  const Sprite* coinsSprite = nullptr;

  State state() const { return state_; }
  // Set by the dialog before the item's first frame; a later change shows at once.
  void SetState(State s);

  // The take control: pays the reward into the profile and closes the dialog.
  void TakeReward();

  void Start() override;

 private:
  void Show();
  State state_ = State::Future;
  bool started_ = false;
};

}  // namespace velmora
