/*
 * Ends the coin reward dialog in one of two ways, doubled by an advertisement or plain. Reward and
 * NoAd both set answered_, send coins flying and schedule Close, which resumes the game. Update
 * can give the answer itself when automatic play is on.
 */
#include "game/dialogs/DoubleCoins.h"

#include <algorithm>
#include <cstdio>

#include "engine/Assets.h"
#include "engine/Language.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/ads/AdManager.h"
#include "game/dialogs/AutoAnswer.h"
#include "game/play/EventDispatcher.h"
#include "game/playfield/FlyToUI.h"


namespace velmora {

VELMORA_REGISTER_COMPONENT(DoubleCoins);

namespace {
constexpr int maxFlyingCoins = 20;
constexpr int coinLayer = 11;
}  // namespace

// Reward and NoAd schedule Close by this name through Invoke.
void DoubleCoins::Awake() { RegisterOperation("Close", [this] { Close(); }); }

void DoubleCoins::SetAmount(int value) {
  defaultAmount = value;
  if (noAdText) noAdText->Localize([value] { return Language::Number(value); });
  // 2LL widens the value before doubling, so a large amount does not overflow int.
  if (withAdText) withAdText->Localize([value] { return Language::Number(2LL * value); });
}

void DoubleCoins::Start() {
  openedAt_ = Time::unscaledTime;
  ad_.Subscribe(this, true);
}

void DoubleCoins::OnDestroy() { ad_.Subscribe(this, false); }

bool DoubleCoins::WatchAd() { return RewardedAdOffer::Show("DoubleCoins"); }

void DoubleCoins::Reward() {
  // One burst and one Close per dialog: a second would resume the level controller twice.
  if (answered_) {
    Log::Info("DoubleCoins: already answered");
    return;
  }
  answered_ = true;
  EventDispatcher::EmitReceivedExtraCoins(defaultAmount);
  // Only the extra half is announced above, while the burst stands for the doubled sum, up to the
  // cap: 8 shows 16 coins, 50 shows 20.
  CreateCoins(noAdText ? noAdText->rectTransform() : nullptr, std::min(2 * defaultAmount, maxFlyingCoins));
  // Must follow CreateCoins, which sets closeDelay from the coins' flight time.
  Invoke("Close", closeDelay);
}

// Leaves answered_ unset, so the player can still choose either way after a failed advertisement.
void DoubleCoins::RewardFailed() {}

void DoubleCoins::NoAd() {
  if (answered_) {
    Log::Info("DoubleCoins: already answered");
    return;
  }
  answered_ = true;
  Log::Info("NO AD");
  char buf[48];
  std::snprintf(buf, sizeof buf, "%g", Time::timeScale);
  Log::Info(std::string("TIMESCALE: ") + buf);
  // No extra coins are announced here; the burst shows the plain amount, again capped at 20.
  CreateCoins(noAdText ? noAdText->rectTransform() : nullptr, std::min(defaultAmount, maxFlyingCoins));
  Invoke("Close", closeDelay);
}

int DoubleCoins::CreateCoins(UIRect* from, int n) {
  Vec3 labelPos = from ? from->position() : Vec3::Zero();
  char buf[128];
  if (from) {
    Rect r = from->rect();
    std::snprintf(buf, sizeof buf, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.width, r.height);
  } else {
    std::snprintf(buf, sizeof buf, "none");
  }
  Log::Info("Create coins: " + std::to_string(n) + " at: " + buf);
  // Hides only the child panel; this object stays active while the coins fly.
  if (Transform* panel = transform().Find("Panel")) panel->gameObject()->SetActive(false);
  if (Image* backdrop = GetComponent<Image>()) Destroy(backdrop);

  Camera* cam = Camera::Main();
  // Places the burst 20 units in front of the camera, behind the label's screen position. Without
  // a camera the screen coordinates are used as they are.
  Vec3 start = cam ? cam->ScreenToWorldPoint({labelPos.x, labelPos.y, 20}) : Vec3{labelPos.x, labelPos.y, 20};
  std::string target = coinChest ? coinChest->gameObject()->name : std::string();
  int made = 0;
  for (int i = 0; i < n; ++i) {
    GameObject* coin = Assets::HasTemplate(coinTemplate) ? Assets::Instantiate(coinTemplate) : nullptr;
    if (!coin) {
      Log::Warning("DoubleCoins: no coin template " + coinTemplate);
      break;
    }
    Transform& t = coin->transform();
    t.SetPosition(start);
    float x = Random::Range(-2.0f, 2.0f), y = Random::Range(-2.0f, 2.0f), z = Random::Range(-2.0f, 2.0f);
    // Scatters each coin by up to 2 units along its own axes, so the burst does not start as a
    // single point.
    t.SetPosition(t.Position() + t.TransformDirection({x, y, z}));
    coin->layer = coinLayer;
    if (FlyToUI* fly = coin->GetComponent<FlyToUI>()) {
      fly->targetObjectName = target;
      // Twice the flight time: a duration of 1.5 closes the dialog after 3 seconds.
      closeDelay = 2 * fly->duration;
    }
    ++made;
  }
  return made;
}

void DoubleCoins::Close() {
  Log::Info("CLOSE");
  EventDispatcher::EmitGameResumed();
}

void DoubleCoins::Update() {
  if (!AutoAnswer::enabled || answered_ || Time::unscaledTime - openedAt_ < AutoAnswer::delay) return;
  // The ad control stays pressable without an advertisement: it is pressed only while one is loaded.
  AdManager* ads = AdManager::Instance();
  Transform* t = ads && ads->CanShowRewarded() ? transform().Find("Panel/WatchAd") : nullptr;
  Button* watch = t ? t->gameObject()->GetComponent<Button>() : nullptr;
  // While this holds, the choice is put off to a later frame; otherwise the dialog falls through
  // to the plain answer. watch is null when no advertisement can be shown.
  if (ad_.AutoAnswerWaits(watch, "Auto answer: watch an ad to double the coins")) return;
  NoAd();
}

}  // namespace velmora
