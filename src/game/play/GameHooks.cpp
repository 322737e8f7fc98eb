#include "game/play/GameHooks.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/profile/PlayerData.h"

#if __has_include("engine/physics/RigidBody.h")
#include "engine/physics/RigidBody.h"
#define VELMORA_HAS_RIGIDBODY 1
#endif
#if __has_include("engine/input/Input.h")
#include "engine/input/Input.h"
#define VELMORA_HAS_INPUT 1
#endif
#if __has_include("game/goals/RequirementCounter.h")
#include "game/goals/RequirementCounter.h"
#define VELMORA_HAS_COUNTER 1
#endif
#if __has_include("game/goals/Timer.h")
#include "game/goals/Timer.h"
#define VELMORA_HAS_TIMER 1
#endif
#if __has_include("game/profile/Coins.h")
#include "game/profile/Coins.h"
#define VELMORA_HAS_COINS 1
#endif
#if __has_include("game/dialogs/DialogHandler.h")
#include "game/dialogs/DialogHandler.h"
#define VELMORA_HAS_DIALOGHANDLER 1
#endif
#if __has_include("game/dialogs/StarsDialog.h")
#include "game/dialogs/StarsDialog.h"
#define VELMORA_HAS_STARS 1
#endif
#if __has_include("game/dialogs/DoubleCoins.h")
#include "game/dialogs/DoubleCoins.h"
#define VELMORA_HAS_DOUBLECOINS 1
#endif
#if __has_include("game/audio/AudioManager.h")
#include "game/audio/AudioManager.h"
#define VELMORA_HAS_AUDIO 1
#endif
#if __has_include("game/navigation/LoadingScreen.h")
#include "game/navigation/LoadingScreen.h"
#define VELMORA_HAS_LOADING 1
#endif
#if __has_include("engine/ui/UIRect.h")
#include "engine/ui/UIRect.h"
#define VELMORA_HAS_UIRECT 1
#endif

namespace velmora {

GameHooks::LevelRecord GameHooks::RecordFor(int levelIndex) {
  LevelRecord r;
  PlayerData* pd = PlayerData::Instance();
  if (!pd) return r;
  if (PlayerData::LevelData* d = pd->LevelDataFor(levelIndex)) {
    r.tutorialShown = d->tutorialShown;
    r.diamondCaught = d->diamondCaught;
    r.bestCoins = d->bestCoins;
    r.winCount = d->winCount;
  }
  return r;
}

void GameHooks::SeenDialog(int levelIndex) {
  if (PlayerData* pd = PlayerData::Instance()) pd->SeenDialog(levelIndex);
}

bool GameHooks::UsePowerup(const std::string& key) {
  PlayerData* pd = PlayerData::Instance();
  return pd && pd->UsePowerup(key);
}

Ref<Camera> GameHooks::MainCamera() { return Camera::Main(); }

Transform* GameHooks::MainCameraTransform() {
  Camera* c = Camera::Main();
  return c ? &c->transform() : nullptr;
}

bool GameHooks::OnScreen(Vec3 worldPoint) {
  Camera* c = Camera::Main();
  if (!c) return true;
  Vec3 s = c->WorldToScreenPoint(worldPoint);
  return s.z > 0 && s.x >= 0 && s.x < static_cast<float>(c->pixelWidth()) && s.y >= 0 &&
         s.y < static_cast<float>(c->pixelHeight());
}

Ref<Coins> GameHooks::CoinsOf(GameObject* obj) {
#ifdef VELMORA_HAS_COINS
  return obj ? obj->GetComponent<Coins>() : nullptr;
#else
  (void)obj;
  return {};
#endif
}

void GameHooks::SetCoins(Coins* c, int value) {
#ifdef VELMORA_HAS_COINS
  if (c) c->Set(value);
#else
  (void)c, (void)value;
#endif
}

void GameHooks::AddCoins(Coins* c, int amount) {
#ifdef VELMORA_HAS_COINS
  if (c) c->Add(amount);
#else
  (void)c, (void)amount;
#endif
}

int GameHooks::GetCoins(Coins* c) {
#ifdef VELMORA_HAS_COINS
  return c ? c->Get() : 0;
#else
  (void)c;
  return 0;
#endif
}

Ref<Timer> GameHooks::TimerOf(GameObject* obj) {
#ifdef VELMORA_HAS_TIMER
  return obj ? obj->GetComponent<Timer>() : nullptr;
#else
  (void)obj;
  return {};
#endif
}

int GameHooks::TimerStars(Timer* t) {
#ifdef VELMORA_HAS_TIMER
  return t ? t->Stars() : 3;
#else
  (void)t;
  return 3;
#endif
}

void GameHooks::TimerFreezeSeconds(Timer* t, int seconds) {
#ifdef VELMORA_HAS_TIMER
  if (t) t->FreezeSeconds(seconds);
#else
  (void)t, (void)seconds;
#endif
}

Ref<RequirementCounter> GameHooks::CounterOf(GameObject* obj) {
#ifdef VELMORA_HAS_COUNTER
  return obj ? obj->GetComponent<RequirementCounter>() : nullptr;
#else
  (void)obj;
  return {};
#endif
}

void GameHooks::SetupCounter(RequirementCounter* c, const Sprite* type, int amount) {
#ifdef VELMORA_HAS_COUNTER
  if (!c) return;
  c->SetSprite(type);
  c->SetRemaining(amount);
#else
  (void)c, (void)type, (void)amount;
#endif
}

const Sprite* GameHooks::CounterSprite(RequirementCounter* c) {
#ifdef VELMORA_HAS_COUNTER
  return c ? c->GetSprite() : nullptr;
#else
  (void)c;
  return nullptr;
#endif
}

int GameHooks::CounterRemaining(RequirementCounter* c) {
#ifdef VELMORA_HAS_COUNTER
  return c ? c->remaining() : 0;
#else
  (void)c;
  return 0;
#endif
}

Vec3 GameHooks::CounterPosition(RequirementCounter* c) {
#ifdef VELMORA_HAS_COUNTER
  return c ? c->transform().Position() : Vec3::Zero();
#else
  (void)c;
  return Vec3::Zero();
#endif
}

bool GameHooks::ShowPages(GameObject* dialog, const std::vector<Level::Dialog>& pages) {
#ifdef VELMORA_HAS_DIALOGHANDLER
  if (DialogHandler* h = dialog ? dialog->GetComponent<DialogHandler>() : nullptr) {
    h->ShowDialog(pages);
    return true;
  }
#else
  (void)dialog, (void)pages;
#endif
  return false;
}

void GameHooks::SetStars(GameObject* d, int stars) {
#ifdef VELMORA_HAS_STARS
  if (StarsDialog* s = d ? d->GetComponent<StarsDialog>() : nullptr) s->stars = stars;
#else
  (void)d, (void)stars;
#endif
}

void GameHooks::SetDoubleCoinsAmount(GameObject* d, int amount) {
#ifdef VELMORA_HAS_DOUBLECOINS
  if (DoubleCoins* dc = d ? d->GetComponent<DoubleCoins>() : nullptr) dc->SetAmount(amount);
#else
  (void)d, (void)amount;
#endif
}

void GameHooks::StretchToParent(GameObject* obj) {
#ifdef VELMORA_HAS_UIRECT
  if (UIRect* r = obj ? obj->GetComponent<UIRect>() : nullptr) {
    r->SetOffsetMin(Vec2{0, 0});
    r->SetOffsetMax(Vec2{0, 0});
  }
#else
  (void)obj;
#endif
}

void GameHooks::PlayTimeOutSound() {
#ifdef VELMORA_HAS_AUDIO
  if (AudioManager* a = AudioManager::Instance()) a->TimeOut();
#endif
}

void GameHooks::PlayRequirementCollected() {
#ifdef VELMORA_HAS_AUDIO
  if (AudioManager* a = AudioManager::Instance()) a->RequirementCollected();
#endif
}

void GameHooks::PlayBombPowerup() {
#ifdef VELMORA_HAS_AUDIO
  if (AudioManager* a = AudioManager::Instance()) a->BombPowerup();
#endif
}

bool GameHooks::LoadThroughLoadingScreen(const std::string& scene) {
#ifdef VELMORA_HAS_LOADING
  if (LoadingScreen* l = LoadingScreen::Instance()) {
    l->LoadScene(scene);
    return true;
  }
#else
  (void)scene;
#endif
  return false;
}

bool GameHooks::BackKeyDown() {
#ifdef VELMORA_HAS_INPUT
  return Input::GetKeyDown(Key::Escape);
#else
  return false;
#endif
}

void GameHooks::StopBody(GameObject* tile) {
#ifdef VELMORA_HAS_RIGIDBODY
  if (RigidBody* rb = tile ? tile->GetComponent<RigidBody>() : nullptr) {
    rb->SetVelocity(Vec3::Zero());
    rb->SetAngularVelocity(Vec3::Zero());
    rb->constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                      RigidbodyConstraints::FreezeRotation;
  }
#else
  (void)tile;
#endif
}

void GameHooks::ShowOnImage(GameObject* tile, const Sprite* sprite) {
  if (!tile) return;
  if (Transform* image = tile->transform().Find("Image"))
    if (auto* sr = image->gameObject()->GetComponent<SpriteRenderer>()) sr->sprite = sprite;
}

}  // namespace velmora
