// The level scenes: "GamePlay" (the grid spawner) and "GamePlayChained" (hanging chains), each
// with the camera, the floor, the overlay the controller finds by name and the controller with
// its spawner. Also the small templates the controller names when nobody else provides them.
#include "content/GameOptions.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TextLabel.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/devtools/AutoPlayer.h"
#include "game/goals/RequirementCounterChained.h"
#include "game/goals/Timer.h"
#include "game/devtools/DialogAutoAnswer.h"
#include "game/play/GameManager.h"
#include "game/play/PowerupBar.h"
#include "game/playfield/ChainedSpawner.h"
#include "game/playfield/TileSpawner.h"
#include "game/profile/Coins.h"

namespace velmora {

namespace {

// Attaches a class that another subsystem registers by name; the scene still builds without it.
Component* AddNamed(GameObject* obj, const char* className) {
  return ComponentRegistry::Has(className) ? obj->AddComponent(className) : nullptr;
}

UIRect* Rect(GameObject* obj, Vec2 anchor, Vec2 pos, Vec2 size) {
  UIRect* r = obj->GetComponent<UIRect>();
  if (!r) r = obj->AddComponent<UIRect>();
  r->anchorMin = r->anchorMax = anchor;
  r->pivot = anchor;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return r;
}

GameObject* UiImage(const char* name, GameObject* parent, const char* sprite, Vec2 anchor, Vec2 pos, Vec2 size) {
  GameObject* g = GameObject::Create(name, parent);
  Rect(g, anchor, pos, size);
  g->AddComponent<Image>()->sprite = Assets::GetSprite(sprite);
  return g;
}

GameObject* UiText(const char* name, GameObject* parent, const char* text, Vec2 anchor, Vec2 pos, Vec2 size) {
  GameObject* g = GameObject::Create(name, parent);
  Rect(g, anchor, pos, size);
  Text* t = g->AddComponent<Text>();
  t->text = text;
  t->fontSize = 40;
  return g;
}

void BuildCamera() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  cam->transform().SetPosition({3, 5, -12});
}

void BuildFloor() {
  GameObject* floor = GameObject::Create("Floor");
  floor->transform().SetPosition({4, -1, 0});
  floor->AddComponent<BoxCollider>()->size = {40, 1, 4};
  RigidBody* rb = floor->AddComponent<RigidBody>();
  rb->isKinematic = true;
  rb->useGravity = false;
  rb->constraints = RigidbodyConstraints::FreezeAll;
  GameObject* look = GameObject::Create("FloorImage", floor);
  look->transform().SetLocalPosition({0, 0, -0.6f});
  auto* sr = look->AddComponent<SpriteRenderer>();
  sr->sprite = Assets::GetSprite("floor");
  sr->size = {40, 1};
}

GameObject* BuildOverlay() {
  GameObject* overlay = GameObject::Create("CanvasOverlay");
  Canvas* canvas = overlay->AddComponent<Canvas>();
  canvas->referenceResolution = {1280, 720};

  GameObject* coins = UiImage("LevelCoins", overlay, "coin", {0, 1}, {20, -20}, {64, 64});
  GameObject* coinsText = UiText("CoinsText", coins, "0", {1, 0.5f}, {10, 0}, {220, 64});
  coinsText->GetComponent<UIRect>()->pivot = {0, 0.5f};
  coinsText->GetComponent<Text>()->alignment = TextAnchor::MiddleLeft;
  coins->AddComponent<Coins>()->text = coinsText->GetComponent<Text>();

  if (Assets::HasTemplate("StopWatch")) {
    Assets::InstantiateUnder("StopWatch", overlay);
  } else {
    GameObject* sw = GameObject::Create("StopWatch", overlay);
    Rect(sw, {1, 1}, {-20, -20}, {96, 128});
    Timer* timer = sw->AddComponent<Timer>();
    timer->image = UiImage("Hourglass", sw, "hourglass-0", {0.5f, 0.5f}, {0, 0}, {96, 128})->GetComponent<Image>();
    timer->freezeImage = UiImage("FreezeImage", sw, "freeze", {0.5f, 0.5f}, {0, 0}, {96, 96})->GetComponent<Image>();
    for (int i = 0; i < 5; ++i)
      timer->timerPhases.push_back(Assets::GetSprite("hourglass-" + std::to_string(i)));
    for (int i = 0; i < 3; ++i)
      timer->starObjects.emplace_back(
          UiImage("Star", sw, "star", {0, 0.5f}, {-44.0f, 40.0f - 40.0f * static_cast<float>(i)}, {36, 36}));
  }

  GameObject* bar = GameObject::Create("PowerupBar", overlay);
  Rect(bar, {0.5f, 0}, {0, 20}, {400, 72});
  bar->AddComponent<PowerupBar>();

  GameObject* pause = UiImage("PauseButton", overlay, "icon-pause", {0, 0}, {20, 20}, {72, 72});
  AddNamed(pause, "PauseButton");
  return overlay;
}

GameObject* BuildReplaceEffect();
GameObject* BuildRequirementCounter();

void BuildLevelScene(bool chained) {
  // Fallbacks for the small templates the controller names, unless their owners provide them.
  if (!Assets::HasTemplate("ReplaceEffect")) Assets::RegisterTemplate("ReplaceEffect", BuildReplaceEffect);
  if (!Assets::HasTemplate("RequirementCounter"))
    Assets::RegisterTemplate("RequirementCounter", BuildRequirementCounter);
  BuildCamera();
  if (!chained) BuildFloor();
  GameObject* overlay = BuildOverlay();

  GameObject* root = GameObject::Create("GameManager");
  // The controller must start before the spawner: it hands over the level.
  GameManager* gm = root->AddComponent<GameManager>();
  gm->canvasOverlay = overlay;
  gm->bombSprite = Assets::GetSprite("bomb");
  gm->failedDialog = {Level::Dialog{nullptr, "Out of time! Try again."}};
  if (chained)
    root->AddComponent<ChainedSpawner>();
  else
    root->AddComponent<TileSpawner>();

  if (GameOptions::autoplay) {
    root->AddComponent<AutoPlayer>();
    root->AddComponent<DialogAutoAnswer>();
  }
}

// A hanging sign with the number still required and the required stone below it.
GameObject* BuildRequirementCounter() {
  GameObject* root = GameObject::Create("RequirementCounter");
  GameObject* counter = GameObject::Create("Counter", root);
  RigidBody* crb = counter->AddComponent<RigidBody>();
  crb->useGravity = false;
  crb->constraints = RigidbodyConstraints::FreezePosition;
  // Triggers: the bodies need a shape, and new stones fall through the counters into the field.
  auto* cc = counter->AddComponent<BoxCollider>();
  cc->size = {1.3f, 0.8f, 0.2f};
  cc->center = {0, 0.9f, 0};
  cc->isTrigger = true;
  GameObject* board = GameObject::Create("Board", counter);
  board->transform().SetLocalPosition({0, 0.9f, 0.05f});
  auto* bs = board->AddComponent<SpriteRenderer>();
  bs->sprite = Assets::GetSprite("panel");
  bs->size = {1.3f, 0.8f};
  GameObject* label = GameObject::Create("RemainingText", counter);
  label->transform().SetLocalPosition({0, 0.9f, -0.05f});
  label->AddComponent<TextLabel>()->characterSize = 0.35f;
  GameObject* fx = GameObject::Create("SelectionEffect", counter);
  fx->AddComponent<ParticleEffect>()->playOnAwake = false;
  GameObject* part = GameObject::Create("RequiredPart", root);
  RigidBody* prb = part->AddComponent<RigidBody>();
  prb->useGravity = false;
  prb->constraints = RigidbodyConstraints::FreezeAll;
  auto* pc = part->AddComponent<BoxCollider>();
  pc->size = {0.6f, 0.6f, 0.6f};
  pc->isTrigger = true;
  GameObject* sprite = GameObject::Create("Sprite", part);
  sprite->transform().SetLocalPosition({0, 0, -0.35f});
  sprite->AddComponent<SpriteRenderer>()->size = {0.8f, 0.8f};
  root->AddComponent<RequirementCounterChained>();
  return root;
}

// The flash on a tile that turns into a bomb.
GameObject* BuildReplaceEffect() {
  GameObject* fx = GameObject::Create("ReplaceEffect");
  fx->transform().SetLocalPosition({0, 0, -0.3f});
  auto* sr = fx->AddComponent<SpriteRenderer>();
  sr->sprite = Assets::GetSprite("spark");
  sr->size = {1.2f, 1.2f};
  Destroy(fx, 0.6f);
  return fx;
}

const bool registered = [] {
  SceneManager::Register("GamePlay", [] { BuildLevelScene(false); });
  SceneManager::Register("GamePlayChained", [] { BuildLevelScene(true); });
  return true;
}();

}  // namespace

}  // namespace velmora
