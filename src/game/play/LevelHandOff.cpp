#include "game/play/LevelHandOff.h"

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "game/play/GameHooks.h"

namespace velmora {

std::vector<std::string> LevelHandOff::ChapterOneLevels() {
  std::vector<std::string> out;
  auto j = Assets::LoadJson(chapterOnePath);
  if (!j || !j->is_object() || !j->contains("levels") || !(*j)["levels"].is_array()) {
    Log::Warning(std::string("No level list in ") + chapterOnePath);
    return out;
  }
  for (auto& v : (*j)["levels"])
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

bool LevelHandOff::LoadLevel(int globalIndex, Level& out) {
  auto levels = ChapterOneLevels();
  if (globalIndex < 0 || globalIndex >= static_cast<int>(levels.size())) {
    Log::Warning("No level " + std::to_string(globalIndex) + " in chapter one");
    return false;
  }
  out = Level{};
  if (!Level::Load(levels[static_cast<size_t>(globalIndex)], out)) return false;
  out.index = globalIndex;
  return true;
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
