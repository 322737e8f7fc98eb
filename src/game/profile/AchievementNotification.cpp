#include "game/profile/AchievementNotification.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/navigation/LoadingScreen.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(AchievementNotification);

namespace {
// Banners in the order they were raised; the first live one shows.
std::vector<Ref<AchievementNotification>>& Queue() {
  static std::vector<Ref<AchievementNotification>> q;
  return q;
}
}  // namespace

void AchievementNotification::SetText(const std::string& value) {
  pending_ = value;
  if (text) text->text = value;
}

// With fadeTime 1 and showTime 2, t = 0.5 gives 0.5, t = 2.5 gives 1 and t = 3.25 gives 0.75. A
// zero fadeTime skips the divisions.
float AchievementNotification::AlphaAt(float t) const {
  if (t < fadeTime) return fadeTime > 0 ? t / fadeTime : 1;
  if (t <= fadeTime + showTime) return 1;
  return fadeTime > 0 ? (fadeTime - (t - fadeTime - showTime)) / fadeTime : 0;
}

void AchievementNotification::Start() {
  startedTime = static_cast<float>(Time::time);
  group_ = GetComponent<CanvasGroup>();
  if (!group_) group_ = gameObject()->AddComponent<CanvasGroup>();
  group_->alpha = 0;
  Log::Info("AchievementNotification: " + (text ? text->text : pending_));
  std::erase_if(Queue(), [](const Ref<AchievementNotification>& n) { return !n; });
  Queue().emplace_back(this);
}

bool AchievementNotification::TakeTurn() {
  if (showing_) return true;
  // A level starts under the loading screen: a banner shown there would play out unseen.
  if (LoadingScreen* l = LoadingScreen::Instance(); l && l->Loading()) return false;
  auto& q = Queue();
  std::erase_if(q, [](const Ref<AchievementNotification>& n) { return !n; });
  if (q.empty() || q.front().Get() != this) return false;
  // From here the first test answers at once, so a loading screen that appears later doesn't
  // interrupt the banner.
  showing_ = true;
  startedTime = static_cast<float>(Time::time);
  return true;
}

void AchievementNotification::Update() {
  if (!TakeTurn()) return;
  float t = static_cast<float>(Time::time) - startedTime;
  if (t > 2 * fadeTime + showTime) {
    Destroy(gameObject());
    return;
  }
  if (group_) group_->alpha = AlphaAt(t);
  // Over whatever opened after it too: a dialog's dimmed backdrop would grey it out.
  if (Transform* parent = transform().Parent(); parent && parent->Children().back() != &transform()) transform().SetAsLastSibling();
}

}  // namespace velmora
