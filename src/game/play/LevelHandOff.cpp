#include "game/play/LevelHandOff.h"

#include <algorithm>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "game/play/GameHooks.h"

namespace velmora {

namespace {

bool ReadChapter(const std::string& path, const nlohmann::json& j, LevelHandOff::Chapter& out) {
  if (!j.is_object() || !j.contains("levels") || !j["levels"].is_array()) {
    Log::Warning("No level list in " + path);
    return false;
  }
  out.path = path;
  out.name = j.value("name", path);
  out.startIndex = j.contains("startIndex") && j["startIndex"].is_number_integer() ? j["startIndex"].get<int>() : 0;
  for (auto& v : j["levels"])
    if (v.is_string()) out.levels.push_back(v.get<std::string>());
  return true;
}

}  // namespace

std::vector<LevelHandOff::Chapter> LevelHandOff::Chapters() {
  std::vector<Chapter> out;
  for (auto& [path, j] : Assets::LoadAllJson(chapterFolder)) {
    Chapter c;
    if (ReadChapter(path, j, c)) out.push_back(std::move(c));
  }
  std::stable_sort(out.begin(), out.end(), [](const Chapter& a, const Chapter& b) { return a.startIndex < b.startIndex; });
  int next = 0;
  for (const Chapter& c : out) {
    if (c.startIndex != next)
      Log::Warning(c.path + " starts at level " + std::to_string(c.startIndex) + " where " + std::to_string(next) +
                   " was expected");
    next = c.startIndex + static_cast<int>(c.levels.size());
  }
  return out;
}

bool LevelHandOff::LoadLevel(int globalIndex, Level& out) {
  for (const Chapter& c : Chapters()) {
    const int i = globalIndex - c.startIndex;
    if (i < 0 || i >= static_cast<int>(c.levels.size())) continue;
    out = Level{};
    if (!Level::Load(c.levels[static_cast<size_t>(i)], out)) return false;
    out.index = globalIndex;
    return true;
  }
  Log::Warning("No level " + std::to_string(globalIndex) + " in any chapter");
  return false;
}

std::string LevelHandOff::StartLevel(int globalIndex) {
  Level level;
  if (!LoadLevel(globalIndex, level)) return {};
  const std::string scene = level.SceneToLoad();
  if (!SceneManager::Has(scene)) {
    Log::Warning("Level " + std::to_string(globalIndex) + " names an unknown scene " + scene);
    return {};
  }
  Prefs::SetString("currentlevel", level.ToJsonString());
  Prefs::SetInt("currentlevelindex", globalIndex);
  if (!GameHooks::LoadThroughLoadingScreen(scene)) SceneManager::LoadScene(scene);
  return scene;
}

}  // namespace velmora
