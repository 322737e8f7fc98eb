/*
 * Draws the lives count as a row of images. Start copies the profile's count and then subscribes,
 * so later changes pass through LivesChanged, SetLives and Draw; OnDestroy ends that subscription.
 */
#include "game/profile/Lives.h"

#include <string>

#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Lives);

void Lives::Start() {
  profile_ = PlayerData::Instance();
  if (!profile_) return;
  SetLives(profile_->lifes());
  profile_->LifesChanged.Subscribe(this, &Lives::LivesChanged);
}

void Lives::OnDestroy() {
  if (profile_) profile_->LifesChanged.Unsubscribe(this, &Lives::LivesChanged);
}

void Lives::SetLives(int value) {
  Log::Info("LIVES set lives: " + std::to_string(value));
  _lives = value;
  Draw();
}

void Lives::LivesChanged(int count) { SetLives(count); }

void Lives::Draw() {
  if (_lives < 0) {
    for (const Ref<Image>& img : images)
      if (img) img->SetEnabled(false);
    return;
  }
  // Without a profile the default record supplies the maximum. With 2 lives, a maximum of 3 and 5
  // images, 0 and 1 are full, 2 is empty, 3 and 4 are hidden.
  const int maximum = profile_ ? profile_->maxLifes() : PlayerData::Data{}.maxLifes;
  for (size_t i = 0; i < images.size(); ++i) {
    const int n = static_cast<int>(i);
    const bool full = n < _lives;
    Log::Info("Set life sprite " + std::to_string(n) + " -> " + (full ? "True" : "False"));
    Image* img = images[i].Get();
    if (!img) continue;
    img->sprite = full ? sprite : emptySprite;
    img->SetEnabled(n < maximum);
  }
}

}  // namespace velmora
