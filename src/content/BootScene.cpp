// "Boot", the scene every run starts in: it creates the single instances that live across
// scenes, then moves on to the requested scene, the level of --level, or the level map.
#include <string>

#include "content/GameOptions.h"
#include "content/Overlay.h"
#include "engine/App.h"
#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameHooks.h"
#include "game/play/LevelHandOff.h"

namespace velmora {

void BuildInterimLevelSelect();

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
    const std::string& requested = App::RequestedScene();
    const std::string next = !GameOptions::dialog.empty() ? std::string("DialogPreview")
                             : requested.empty()           ? std::string("LevelSelect")
                                                           : requested;
    if (!GameHooks::LoadThroughLoadingScreen(next)) SceneManager::LoadScene(next);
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
  // The map is a later piece of work; until it exists a plain level list stands in for it.
  if (!SceneManager::Has("LevelSelect")) SceneManager::Register("LevelSelect", BuildInterimLevelSelect);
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

// ---------------------------------------------------------------- interim level list

#include <algorithm>

#include "engine/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace velmora {

namespace {
// The chapter the list shows; it opens on the chapter of the level played last.
int gInterimChapter = -1;

GameObject* InterimButton(GameObject* root, const std::string& name, const std::string& text, Vec2 pos, Vec2 size) {
  GameObject* b = GameObject::Create(name, root);
  UIRect* r = b->AddComponent<UIRect>();
  r->anchorMin = r->anchorMax = {0.5f, 1};
  r->sizeDelta = size;
  r->anchoredPosition = pos;
  b->AddComponent<Image>()->sprite = Assets::GetSprite("button");
  b->AddComponent<Button>();
  GameObject* label = GameObject::Create("Label", b);
  label->AddComponent<UIRect>()->Stretch();
  Text* t = label->AddComponent<Text>();
  t->fontSize = 26;
  t->text = text;
  return b;
}
}  // namespace

// One chapter's levels as a grid of buttons, with arrows to the other chapters; a press starts
// the level as the map would.
void BuildInterimLevelSelect() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  GameObject* root = GameObject::Create("CanvasOverlay");
  Overlay::AddCanvas(root);

  const auto chapters = LevelHandOff::Chapters();
  if (chapters.empty()) return;
  const int count = static_cast<int>(chapters.size());
  if (gInterimChapter < 0) {
    const int last = Prefs::GetInt("currentlevelindex", 0);
    gInterimChapter = 0;
    for (int c = 0; c < count; ++c)
      if (chapters[static_cast<size_t>(c)].startIndex <= last) gInterimChapter = c;
  }
  gInterimChapter = std::clamp(gInterimChapter, 0, count - 1);
  const LevelHandOff::Chapter& chapter = chapters[static_cast<size_t>(gInterimChapter)];

  GameObject* title = GameObject::Create("Title", root);
  UIRect* tr = title->AddComponent<UIRect>();
  tr->anchorMin = tr->anchorMax = tr->pivot = {0.5f, 1};
  tr->anchoredPosition = {0, -30};
  tr->sizeDelta = {800, 70};
  Text* tt = title->AddComponent<Text>();
  tt->text = chapter.name;
  tt->fontSize = 56;

  for (int step : {-1, 1}) {
    const int to = gInterimChapter + step;
    if (to < 0 || to >= count) continue;
    GameObject* arrow = InterimButton(root, step < 0 ? "PreviousChapter" : "NextChapter", step < 0 ? "<" : ">",
                                      {step * 520.0f, -40}, {80, 64});
    arrow->GetComponent<Button>()->onClick.Subscribe(arrow, [to] {
      gInterimChapter = to;
      SceneManager::LoadScene("LevelSelect");
    });
  }

  for (int i = 0; i < static_cast<int>(chapter.levels.size()); ++i) {
    const int index = chapter.startIndex + i;
    Level level;
    const bool ok = Level::Load(chapter.levels[static_cast<size_t>(i)], level);
    GameObject* b = InterimButton(root, "Level" + std::to_string(index),
                                  std::to_string(index + 1) + ". " + (ok ? level.levelName : std::string("?")),
                                  {-420.0f + 280.0f * static_cast<float>(i % 4), -140.0f - 76.0f * static_cast<float>(i / 4)},
                                  {260, 64});
    b->GetComponent<Button>()->onClick.Subscribe(b, [index] { LevelHandOff::StartLevel(index); });
  }
}

}  // namespace velmora
