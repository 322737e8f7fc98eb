// "Boot", the scene every run starts in: it creates the single instances that live across
// scenes, then moves on to the requested scene, the level of --level, or (through Boot) the
// intro on a first start and the level map after that.
#include <algorithm>
#include <iostream>
#include <string>

#include "content/GameOptions.h"
#include "content/Overlay.h"
#include "engine/App.h"
#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "game/behaviours/MoveCount.h"
#include "game/devtools/MapAutoPlayer.h"
#include "game/editor/LevelCheck.h"
#include "game/editor/LevelEditor.h"
#include "game/editor/LevelFile.h"
#include "game/goals/Timer.h"
#include "game/navigation/Boot.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameManager.h"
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
  // A level file from --play: its result also goes to standard output, for the level check.
  std::string file;
  void Won(int index, int coins, int stars) {
    Log::Info(Name(index) + " won with " + std::to_string(stars) + " stars and " + std::to_string(coins) + " coins");
    Report(true, stars);
  }
  void Lost(int index) {
    Log::Info(Name(index) + " lost");
    Report(false, 0);
  }
  std::string Name(int index) const { return file.empty() ? "Level " + std::to_string(index) : "Level file " + file; }
  void Report(bool won, int stars) {
    if (file.empty() || reported_) return;
    reported_ = true;
    GameManager* gm = GameManager::Instance();
    int seconds = -1, moves = -1;
    if (gm && gm->level && gm->level->timeSeconds > 0)
      if (Ref<Timer> t = GameHooks::TimerOf(GameObject::Find("StopWatch")))
        seconds = static_cast<int>(std::max(0.0f, t->RemainingTime()));
    if (MoveCount* m = gm ? gm->GetComponent<MoveCount>() : nullptr) moves = std::max(0, m->stepsLeft);
    std::cout << LevelCheck::ResultLine(won, stars, won ? seconds : std::min(seconds, 0), moves) << std::endl;
  }
  bool reported_ = false;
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
  static LevelRunWatcher* Watch(const std::string& scene) {
    GameObject* w = GameObject::Create("LevelRunWatcher");
    GameObject::DontDestroyOnLoad(w);
    auto* watcher = w->AddComponent<LevelRunWatcher>();
    watcher->scene = scene;
    // The level scene itself is one more load; leaving it is the next.
    watcher->loadsAtStart = SceneManager::LoadCount() + 1;
    return watcher;
  }
  void Start() override {
    if (!GameOptions::playFile.empty()) {
      LevelFile::Reading r = LevelFile::Read(GameOptions::playFile);
      LevelHandOff::Run run{LevelHandOff::Source::Trial, GameOptions::playFile, "PlayEnd"};
      const std::string scene = r.ok ? LevelHandOff::StartOutside(r.level, run) : "";
      if (scene.empty()) {
        for (const std::string& p : r.problems) Log::Warning("Cannot play " + GameOptions::playFile + ": " + p);
        App::Quit();
        return;
      }
      Watch(scene)->file = GameOptions::playFile;
      return;
    }
    if (GameOptions::level) {
      const std::string scene = LevelHandOff::StartLevel(*GameOptions::level);
      if (scene.empty()) {
        Log::Warning("Cannot start level " + std::to_string(*GameOptions::level));
        App::Quit();
        return;
      }
      Watch(scene);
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
  // Where a --play level leads: nowhere, the run ends. Not the map, whose start would set up
  // the player's daily reminder from a check's throwaway profile.
  SceneManager::Register("PlayEnd", [] {});
  App::SetFirstScene("Boot", true);
  return true;
}();

}  // namespace

}  // namespace velmora
