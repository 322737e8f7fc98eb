// "Boot", the scene every run starts in: it creates the single instances that live across
// scenes, then moves on to the requested scene, the level of --level, or (through Boot) the
// intro on a first start and the level map after that.
#include <string>

#include "content/GameOptions.h"
#include "content/Overlay.h"
#include "engine/App.h"
#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "game/devtools/MapAutoPlayer.h"
#include "game/editor/LevelEditor.h"
#include "game/navigation/Boot.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameHooks.h"
#include "game/play/LevelHandOff.h"

namespace velmora {

namespace {

// Quits the app once the level scene started by --level has been left, and notes the result.
class LevelRunWatcher : public Component {
 public:
  std::string scene;
  int loadsAtStart = 0;
  void Awake() override {
    EventDispatcher::LevelFinished.Subscribe(this, &LevelRunWatcher::Won);
    EventDispatcher::LoseLife.Subscribe(this, &LevelRunWatcher::Lost);
  }
  void OnDestroy() override {
    EventDispatcher::LevelFinished.Unsubscribe(this, &LevelRunWatcher::Won);
    EventDispatcher::LoseLife.Unsubscribe(this, &LevelRunWatcher::Lost);
  }
  void Won(int index, int coins, int stars) {
    Log::Info("Level " + std::to_string(index) + " won with " + std::to_string(stars) + " stars and " +
              std::to_string(coins) + " coins");
  }
  void Lost(int index) { Log::Info("Level " + std::to_string(index) + " lost"); }
  void Update() override {
    if (SceneManager::LoadCount() > loadsAtStart && SceneManager::ActiveScene() != scene) {
      Log::Info("Level scene left, quitting");
      App::Quit();
    }
  }
};

// Runs after the single instances have started, so the next scene finds them.
class BootNext : public Component {
 public:
  void Start() override {
    if (GameOptions::level) {
      const std::string scene = LevelHandOff::StartLevel(*GameOptions::level);
      if (scene.empty()) {
        Log::Warning("Cannot start level " + std::to_string(*GameOptions::level));
        App::Quit();
        return;
      }
      GameObject* w = GameObject::Create("LevelRunWatcher");
      GameObject::DontDestroyOnLoad(w);
      auto* watcher = w->AddComponent<LevelRunWatcher>();
      watcher->scene = scene;
      // The level scene itself is one more load; leaving it is the next.
      watcher->loadsAtStart = SceneManager::LoadCount() + 1;
      return;
    }
    const std::string& requested = GameOptions::editor ? std::string(LevelEditor::sceneName) : App::RequestedScene();
    if (!GameOptions::dialog.empty()) {
      if (!GameHooks::LoadThroughLoadingScreen("DialogPreview")) SceneManager::LoadScene("DialogPreview");
      return;
    }
    if (requested.empty()) {
      if (GameOptions::autoplay) {
        GameObject* pilot = GameObject::Create("MapAutoPlayer");
        GameObject::DontDestroyOnLoad(pilot);
        pilot->AddComponent<MapAutoPlayer>()->quitOnceWon = GameOptions::untilWon.value_or(-1);
      }
      gameObject()->AddComponent<Boot>();
      return;
    }
    if (!GameHooks::LoadThroughLoadingScreen(requested)) SceneManager::LoadScene(requested);
  }
};

// A single instance by its template when one is registered, else by its class.
void CreateKept(const char* templatePath, const char* className) {
  GameObject* obj = nullptr;
  if (Assets::HasTemplate(templatePath)) {
    obj = Assets::Instantiate(templatePath);
  } else if (ComponentRegistry::Has(className)) {
    obj = GameObject::Create(className);
    obj->AddComponent(className);
  }
  if (obj) GameObject::DontDestroyOnLoad(obj);
}

void BuildBoot() {
  CreateKept("PlayerData", "PlayerData");
  CreateKept("Audio/AudioManager", "AudioManager");
  CreateKept("Audio/MusicManager", "MusicManager");
  CreateKept("Ads/AdManager", "AdManager");
  if (GameOptions::autoplay) CreateKept("Devtools/AdAutoClose", "AdAutoClose");
  CreateKept("LoadingScreen", "LoadingScreen");
  GameObject::Create("Boot")->AddComponent<BootNext>();
}

const bool registered = [] {
  SceneManager::Register("Boot", BuildBoot);
  App::SetFirstScene("Boot", true);
  return true;
}();

}  // namespace

}  // namespace velmora
