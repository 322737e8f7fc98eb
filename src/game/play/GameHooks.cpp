/*
 * Thin static calls from the level controller to the profile, overlay, sound and physics. Getters
 * answer a missing target with a neutral value and setters do nothing. Where the controller must
 * act on a failure itself, the hook returns false, as with story pages and the loading screen.
 */
#include "game/play/GameHooks.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UIRect.h"
#include "game/audio/AudioManager.h"
#include "game/dialogs/DialogHandler.h"
#include "game/dialogs/DoubleCoins.h"
#include "game/dialogs/StarsDialog.h"
#include "game/goals/RequirementCounter.h"
#include "game/goals/Timer.h"
#include "game/navigation/LoadingScreen.h"
#include "game/profile/Coins.h"
#include "game/profile/PlayerData.h"


namespace velmora {

// The record is a copy, so it does not follow later changes in the profile. Ask again after an
// event that may have changed it.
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

int GameHooks::LevelCount() { return PlayerData::LevelCount(); }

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

// Without a camera this answers true, so a search that backs off until a point is visible ends at
// once.
bool GameHooks::OnScreen(Vec3 worldPoint) {
  Camera* c = Camera::Main();
  if (!c) return true;
  Vec3 s = c->WorldToScreenPoint(worldPoint);
  // A point behind the camera can still project inside the window, hence the test on z. The upper
  // bounds are exclusive: x equal to the width is off screen.
  return s.z > 0 && s.x >= 0 && s.x < static_cast<float>(c->pixelWidth()) && s.y >= 0 &&
         s.y < static_cast<float>(c->pixelHeight());
}

Ref<Coins> GameHooks::CoinsOf(GameObject* obj) {
  return obj ? obj->GetComponent<Coins>() : nullptr;
}

void GameHooks::SetCoins(Coins* c, int value) {
  if (c) c->Set(value);
}

void GameHooks::AddCoins(Coins* c, int amount) {
  if (c) c->Add(amount);
}

int GameHooks::GetCoins(Coins* c) {
  return c ? c->Get() : 0;
}

Ref<Timer> GameHooks::TimerOf(GameObject* obj) {
  return obj ? obj->GetComponent<Timer>() : nullptr;
}

// Without a timer the player gets the full 3 stars, the same as when the controller finds no
// stopwatch.
int GameHooks::TimerStars(Timer* t) {
  return t ? t->Stars() : 3;
}

void GameHooks::TimerFreezeSeconds(Timer* t, int seconds) {
  if (t) t->FreezeSeconds(seconds);
}

Ref<RequirementCounter> GameHooks::CounterOf(GameObject* obj) {
  return obj ? obj->GetComponent<RequirementCounter>() : nullptr;
}

void GameHooks::SetupCounter(RequirementCounter* c, const Sprite* type, int amount) {
  if (!c) return;
  c->SetSprite(type);
  c->SetRemaining(amount);
}

const Sprite* GameHooks::CounterSprite(RequirementCounter* c) {
  return c ? c->GetSprite() : nullptr;
}

int GameHooks::CounterRemaining(RequirementCounter* c) {
  return c ? c->remaining() : 0;
}

// The controller reads a zero position as having no target, so a missing counter sends tiles
// nowhere.
Vec3 GameHooks::CounterPosition(RequirementCounter* c) {
  return c ? c->transform().Position() : Vec3::Zero();
}

// The caller needs the answer: on false it must not wait in the dialog's state, since nobody could
// close it.
bool GameHooks::ShowPages(GameObject* dialog, const std::vector<Level::Dialog>& pages) {
  if (DialogHandler* h = dialog ? dialog->GetComponent<DialogHandler>() : nullptr) {
    h->ShowDialog(pages);
    return true;
  }
  return false;
}

void GameHooks::SetStars(GameObject* d, int stars) {
  if (StarsDialog* s = d ? d->GetComponent<StarsDialog>() : nullptr) s->stars = stars;
}

void GameHooks::SetDoubleCoinsAmount(GameObject* d, int amount) {
  if (DoubleCoins* dc = d ? d->GetComponent<DoubleCoins>() : nullptr) dc->SetAmount(amount);
}

void GameHooks::StretchToParent(GameObject* obj) {
  if (UIRect* r = obj ? obj->GetComponent<UIRect>() : nullptr) {
    r->SetOffsetMin(Vec2{0, 0});
    r->SetOffsetMax(Vec2{0, 0});
  }
}

void GameHooks::PlayTimeOutSound() {
  if (AudioManager* a = AudioManager::Instance()) a->TimeOut();
}

void GameHooks::PlayRequirementCollected() {
  if (AudioManager* a = AudioManager::Instance()) a->RequirementCollected();
}

void GameHooks::PlayBombPowerup() {
  if (AudioManager* a = AudioManager::Instance()) a->BombPowerup();
}

// On false nothing has been loaded, and the caller has to load the scene directly.
bool GameHooks::LoadThroughLoadingScreen(const std::string& scene) {
  if (LoadingScreen* l = LoadingScreen::Instance()) {
    l->LoadScene(scene);
    return true;
  }
  return false;
}

bool GameHooks::BackKeyDown() {
  return Input::GetKeyDown(Key::Escape);
}

void GameHooks::StopBody(GameObject* tile) {
  if (RigidBody* rb = tile ? tile->GetComponent<RigidBody>() : nullptr) {
    rb->SetVelocity(Vec3::Zero());
    rb->SetAngularVelocity(Vec3::Zero());
    // This assignment replaces the body's earlier constraints. Y is the one axis left out, so the
    // tile can still fall when the one below it goes.
    rb->constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                      RigidbodyConstraints::FreezeRotation;
  }
}

// Changes just the picture on the child named "Image". What the tile counts as is the click
// handler's type, which has to be set separately.
void GameHooks::ShowOnImage(GameObject* tile, const Sprite* sprite) {
  if (!tile) return;
  if (Transform* image = tile->transform().Find("Image"))
    if (auto* sr = image->gameObject()->GetComponent<SpriteRenderer>()) sr->sprite = sprite;
}

}  // namespace velmora
