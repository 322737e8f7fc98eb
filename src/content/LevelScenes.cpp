// The level scenes: "GamePlay" (the grid spawner), "GamePlayChained" (hanging chains) and
// "GamePlayStorm" (the grid under a storm, StormScene.cpp), each
// with the camera, the floor, the overlay the controller finds by name and the controller with
// its spawner. Also the small templates the controller names when nobody else provides them.
#include "content/LevelScenes.h"

#include "content/GameOptions.h"
#include "content/Overlay.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBackdrop.h"
#include "engine/render/CameraSpan.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/devtools/AutoPlayer.h"
#include "game/devtools/ScreenPlayer.h"
#include "game/devtools/ScreenPose.h"
#include "game/goals/Timer.h"
#include "game/devtools/DialogAutoAnswer.h"
#include "game/dialogs/Pause.h"
#include "game/play/GameManager.h"
#include "game/play/PowerupBar.h"
#include "game/playfield/ChainedSpawner.h"
#include "game/playfield/HintPulse.h"
#include "game/playfield/SelectionView.h"
#include "game/playfield/TileCursor.h"
#include "game/playfield/TileSpawner.h"
#include "game/profile/Coins.h"
#include "game/profile/Diamonds.h"

namespace velmora {

namespace {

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

}  // namespace

GameObject* LevelScenes::BuildFloor() {
  constexpr float thickness = 1;
  GameObject* floor = GameObject::Create("Floor");
  floor->transform().SetPosition({4, -thickness * 0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {40, thickness, 4};
  RigidBody* rb = floor->AddComponent<RigidBody>();
  rb->isKinematic = true;
  rb->useGravity = false;
  rb->constraints = RigidbodyConstraints::FreezeAll;
  GameObject* look = GameObject::Create("FloorImage", floor);
  look->transform().SetLocalPosition({0, 0, -0.6f});
  auto* sr = look->AddComponent<SpriteRenderer>();
  sr->sprite = Assets::GetSprite("floor");
  sr->size = {40, thickness};
  // Only the picture reaches the window's sides; the floor that holds the tiles stays 40 wide.
  look->AddComponent<CameraSpan>();
  return floor;
}

GameObject* LevelScenes::BuildSky(const char* name, const char* sprite, float depth, int sortingOrder) {
  GameObject* sky = GameObject::Create(name);
  auto* sr = sky->AddComponent<SpriteRenderer>();
  sr->sprite = Assets::GetSprite(sprite);
  sr->sortingOrder = sortingOrder;
  auto* cover = sky->AddComponent<CameraBackdrop>();
  cover->depth = depth;
  if (sr->sprite && sr->sprite->width > 0 && sr->sprite->height > 0)
    cover->aspect = static_cast<float>(sr->sprite->width) / static_cast<float>(sr->sprite->height);
  return sky;
}

namespace {

// A soft backdrop far behind the field, covering the camera's view at any window shape.
void BuildBackdrop() { LevelScenes::BuildSky("Backdrop", "background", 40, -100); }

GameObject* BuildOverlay() {
  GameObject* overlay = GameObject::Create("CanvasOverlay");
  Overlay::AddCanvas(overlay);

  GameObject* coins = UiImage("LevelCoins", overlay, "coin", {0, 1}, {20, -20}, {64, 64});
  GameObject* coinsText = UiText("CoinsText", coins, "0", {1, 0.5f}, {10, 0}, {220, 64});
  coinsText->GetComponent<UIRect>()->pivot = {0, 0.5f};
  coinsText->GetComponent<Text>()->alignment = TextAnchor::MiddleLeft;
  coins->AddComponent<Coins>()->text = coinsText->GetComponent<Text>();

  // Under the coins: where a caught falling diamond flies and docks.
  GameObject* diamonds = UiImage("Diamonds", overlay, "diamond", {0, 1}, {20, -96}, {64, 64});
  GameObject* diamondsText = UiText("DiamondsText", diamonds, "0", {1, 0.5f}, {10, 0}, {220, 64});
  diamondsText->GetComponent<UIRect>()->pivot = {0, 0.5f};
  diamondsText->GetComponent<Text>()->alignment = TextAnchor::MiddleLeft;
  diamonds->AddComponent<Diamonds>()->text = diamondsText->GetComponent<Text>();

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

  // Under the pause dialog, so its dimmed backdrop covers the control and the keyboard focus
  // goes to the dialog's buttons.
  GameObject* pauseButton = UiImage("PauseButton", overlay, "icon-pause", {0, 0}, {20, 20}, {72, 72});
  GameObject* pauseDialog = Assets::InstantiateUnder("Dialogs/Pause", overlay);
  Ref<Pause> pause = pauseDialog ? pauseDialog->GetComponent<Pause>() : nullptr;
  Button* open = pauseButton->AddComponent<Button>();
  open->onClick.Subscribe(pauseButton, [pause] {
    if (pause) pause->Open();
  });
  if (pause) pause->openButton = open;
  return overlay;
}

GameObject* BuildReplaceEffect();

// The keyboard and gamepad cursor: a warm frame over the tile, in front of the field's sparkles.
void BuildTileCursor() {
  GameObject* cursor = GameObject::Create("TileCursor");
  GameObject* frameObject = GameObject::Create("Frame", cursor);
  auto* frame = frameObject->AddComponent<SpriteRenderer>();
  frame->sprite = Assets::GetSprite("cursor-frame");
  frame->size = {1.3f, 1.3f};
  frame->color = Color{1.0f, 0.92f, 0.4f, 1};
  frame->sortingOrder = 20;
  frame->SetEnabled(false);
  cursor->AddComponent<TileCursor>()->frame = frame;
}

void BuildLevelScene(bool chained) {
  // The bomb flash is the one template the controller names that nobody else provides.
  if (!Assets::HasTemplate("ReplaceEffect")) Assets::RegisterTemplate("ReplaceEffect", BuildReplaceEffect);
  BuildCamera();
  BuildBackdrop();
  if (!chained) LevelScenes::BuildFloor();
  GameObject* overlay = BuildOverlay();

  GameObject* root = GameObject::Create("GameManager");
  // The controller must start before the spawner: it hands over the level.
  GameManager* gm = root->AddComponent<GameManager>();
  gm->canvasOverlay = overlay;
  gm->bombSprite = Assets::GetSprite("bomb");
  // The counters' signs are 1.9 wide: a little air between them.
  gm->requirementSpacing = {2.3f, 0, 0};
  gm->failedDialog = {Level::Dialog{nullptr, N_("Out of time! Try again.")}};
  if (chained)
    root->AddComponent<ChainedSpawner>();
  else
    root->AddComponent<TileSpawner>();

  BuildTileCursor();
  GameObject::Create("SelectionView")->AddComponent<SelectionView>();
  GameObject::Create("HintPulse")->AddComponent<HintPulse>();

  if (ScreenPose::pose != ScreenPose::Pose::None && !ScreenPose::OnTheMap())
    root->AddComponent<ScreenPose>();
  if (GameOptions::autoplay && GameOptions::screenPlay) {
    root->AddComponent<ScreenPlayer>();
  } else if (GameOptions::autoplay) {
    root->AddComponent<AutoPlayer>();
    root->AddComponent<DialogAutoAnswer>();
  }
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
  SceneManager::Register("GamePlayStorm", [] {
    BuildLevelScene(false);
    LevelScenes::BuildStorm();
  });
  return true;
}();

}  // namespace

}  // namespace velmora
