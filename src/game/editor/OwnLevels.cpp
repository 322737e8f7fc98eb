/*
 * Lists the level files, starts one of them and keeps wins, losses and best stars for each in one
 * JSON file. Play hands the level over and leaves behind a watcher object that outlives scene
 * loads; the watcher hears the level's end events and passes them to Record, which rewrites the
 * results file. ResultOf and List read that file afresh at each call, so no results are cached in
 * memory. The watcher depends on LevelHandOff::run still naming its file when the level ends.
 */
#include "game/editor/OwnLevels.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "game/editor/LevelFile.h"
#include "game/play/EventDispatcher.h"
#include "game/play/LevelHandOff.h"

namespace velmora {

namespace {

// Results are keyed by the file's name in the folder, so that the folder may move.
std::string Key(const std::string& file) { return std::filesystem::path(file).filename().string(); }

// The whole results file; a damaged one reads as empty and is replaced at the next result.
nlohmann::json ReadResults() {
  std::string reason;
  auto text = Files::ReadAll(OwnLevels::ResultsPath(), 1 << 20, &reason);
  if (!text) return nlohmann::json::object();
  auto j = JsonText::Parse(*text, &reason);
  // operator[] on a non-const object adds a missing key as null, so a file without "levels" fails
  // the is_object test here and counts as damaged.
  if (!j || !j->is_object() || !(*j)["levels"].is_object()) {
    Log::Warning("Own levels' results " + OwnLevels::ResultsPath() + " cannot be read: " + (j ? "not an object" : reason));
    return nlohmann::json::object();
  }
  return *j;
}

// A missing or non-integer value counts as 0 and others are held to 0..most: with most 3, a 7
// reads as 3 and a -2 as 0.
int Count(const nlohmann::json& j, const char* key, int most) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return 0;
  return static_cast<int>(std::clamp<long long>(it->get<long long>(), 0, most));
}

// Watches the one level in play and keeps its end; it goes with the level's scene.
class OwnLevelWatcher : public Component {
 public:
  std::string file;
  std::string scene;
  bool kept = false;
  void OnEnable() override {
    EventDispatcher::LevelFinished.Subscribe(this, &OwnLevelWatcher::Won);
    EventDispatcher::LoseLife.Subscribe(this, &OwnLevelWatcher::Lost);
  }
  void OnDisable() override {
    EventDispatcher::LevelFinished.Unsubscribe(this, &OwnLevelWatcher::Won);
    EventDispatcher::LoseLife.Unsubscribe(this, &OwnLevelWatcher::Lost);
  }
  void Won(int, int, int stars) { Keep(true, stars); }
  void Lost(int) { Keep(false, 0); }
  void Keep(bool won, int stars) {
    // The events are shared by all levels, so the run must be this very file as an own level; kept
    // lets only the first end of an attempt count.
    if (kept || LevelHandOff::run.source != LevelHandOff::Source::OwnLevel || LevelHandOff::run.file != file) return;
    kept = true;
    OwnLevels::Record(file, won, stars);
  }
  // Tells a retry from leaving by the load count. If Play is called at count 5, loads is 6: the
  // level's first load matches and changes nothing, a retry makes it 7 and clears kept, and
  // another scene at 8 destroys the watcher.
  void Update() override {
    // A retry plays the level again: another result to keep.
    if (SceneManager::ActiveScene() == scene && SceneManager::LoadCount() != loads) {
      loads = SceneManager::LoadCount();
      kept = false;
    }
    if (SceneManager::ActiveScene() != scene && SceneManager::LoadCount() > loads) Destroy(gameObject());
  }
  int loads = 0;
};

}  // namespace

std::string OwnLevels::ResultsPath() { return Files::DataDir() + "/mylevels.json"; }

OwnLevels::Result OwnLevels::ResultOf(const std::string& file) {
  const nlohmann::json all = ReadResults();
  Result r;
  // operator[] on a const json needs the key to exist, and ReadResults may give an empty object.
  if (!all.contains("levels")) return r;
  const auto it = all["levels"].find(Key(file));
  if (it == all["levels"].end() || !it->is_object()) return r;
  r.wins = Count(*it, "wins", 1 << 30);
  r.losses = Count(*it, "losses", 1 << 30);
  r.bestStars = Count(*it, "bestStars", 3);
  return r;
}

void OwnLevels::Record(const std::string& file, bool won, int stars) {
  nlohmann::json all = ReadResults();
  Result r = ResultOf(file);
  if (won) {
    r.wins = std::min(r.wins + 1, 1 << 30);
    r.bestStars = std::max(r.bestStars, std::clamp(stars, 0, 3));
  } else {
    r.losses = std::min(r.losses + 1, 1 << 30);
  }
  all["levels"][Key(file)] = {{"wins", r.wins}, {"losses", r.losses}, {"bestStars", r.bestStars}};
  if (!Files::WriteAtomic(ResultsPath(), all.dump(2) + "\n"))
    Log::Warning("Own levels' results could not be written to " + ResultsPath());
  Log::Info("Own level " + Key(file) + (won ? " won with " + std::to_string(stars) + " stars" : " lost"));
}

std::vector<OwnLevels::Entry> OwnLevels::List() {
  std::vector<Entry> out;
  for (const std::string& file : LevelFile::List()) {
    Entry e;
    e.file = file;
    LevelFile::Reading r = LevelFile::Read(file);
    // Tests read and not ok: a level with problems still shows its own name.
    e.name = r.read && !r.level.levelName.empty() ? r.level.levelName : std::filesystem::path(file).stem().string();
    if (!r.ok) e.problem = r.problems.empty() ? "cannot be read" : r.problems.front();
    e.result = ResultOf(file);
    out.push_back(std::move(e));
  }
  return out;
}

std::string OwnLevels::Play(const std::string& file, const std::string& returnScene) {
  LevelFile::Reading r = LevelFile::Read(file);
  if (!r.ok) {
    for (const std::string& p : r.problems) Log::Warning("Own level " + file + " cannot be played: " + p);
    return {};
  }
  const std::string scene =
      LevelHandOff::StartOutside(r.level, {LevelHandOff::Source::OwnLevel, file, returnScene});
  if (scene.empty()) return {};
  GameObject* g = GameObject::Create("OwnLevelWatcher");
  // The load of the level's scene would otherwise destroy the watcher before the level begins.
  GameObject::DontDestroyOnLoad(g);
  auto* w = g->AddComponent<OwnLevelWatcher>();
  w->file = file;
  w->scene = scene;
  // The level's scene is the next load.
  w->loads = SceneManager::LoadCount() + 1;
  return scene;
}

}  // namespace velmora
