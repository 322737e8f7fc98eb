/*
 * Lays the chapters' level lists end to end as one range of global indices, and starts levels by
 * handing them to the next scene. StartLevel finds a chapter's level by index through LoadLevel,
 * while StartOutside takes a level from elsewhere and checks it with Problems itself. Both finish
 * their checks first, then set run and write the level's JSON to the "currentlevel" pref, and
 * change the scene last. They return the scene's name, or an empty string when the start is
 * refused.
 */
#include "game/play/LevelHandOff.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "engine/Assets.h"
#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "game/play/GameHooks.h"

namespace velmora {

// Changes only once a start has passed its checks, so a refused start leaves the previous run in
// place.
LevelHandOff::Run LevelHandOff::run;

bool LevelHandOff::ChapterFromJson(const std::string& path, const nlohmann::json& j, Chapter& out, std::string* why) {
  auto refuse = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (!j.is_object() || !j.contains("levels") || !j["levels"].is_array()) return refuse("No level list in " + path);
  Chapter c;
  c.path = path;
  // The path stands in as the name when the JSON gives none.
  c.name = path;
  if (j.contains("startIndex") && !(JsonText::ToInt(j["startIndex"], c.startIndex) && c.startIndex >= 0))
    return refuse(path + ": startIndex holds " + JsonText::Shown(j["startIndex"]) + ", not a whole number from 0");
  for (auto [key, field] : {std::pair{"starsRequired", &c.starsRequired}, std::pair{"unlockCost", &c.unlockCost}})
    if (j.contains(key) && !(JsonText::ToInt(j[key], *field) && *field >= 0))
      return refuse(path + ": " + key + " holds " + JsonText::Shown(j[key]) + ", not a whole number from 0");
  for (auto [key, field] : {std::pair{"name", &c.name}, std::pair{"background", &c.background}, std::pair{"tab", &c.tab}}) {
    if (!j.contains(key)) continue;
    if (!j[key].is_string()) return refuse(path + ": " + key + " holds " + JsonText::Shown(j[key]) + ", not a text");
    *field = j[key].get<std::string>();
  }
  // An entry left out would move every later level to another index.
  for (auto& v : j["levels"]) {
    // Entries are pushed one by one, so the size so far is the index of the entry being checked.
    if (!v.is_string())
      return refuse(path + ": levels[" + std::to_string(c.levels.size()) + "] is not a level path");
    c.levels.push_back(v.get<std::string>());
  }
  // Guarantees that startIndex plus the level count fits in an int, which LevelCount and
  // ReadChapters rely on. Subtracting avoids the overflow that adding could cause in the test
  // itself.
  if (c.levels.size() > static_cast<size_t>(INT_MAX - c.startIndex)) return refuse(path + ": its levels run past the last index");
  out = std::move(c);
  return true;
}

int LevelHandOff::LevelCount() {
  int end = 0;
  // One past the last index: chapters at 0 with 10 levels and at 10 with 5 give 15. Without
  // chapters the answer is 0.
  for (const Chapter& c : Chapters()) end = std::max(end, c.startIndex + static_cast<int>(c.levels.size()));
  return end;
}

std::vector<LevelHandOff::Chapter> LevelHandOff::Chapters() {
  // Read once for the assets folder: the map, the level hand-off and the options all ask, and
  // each reading would warn again about the same chapter.
  static std::optional<unsigned> readAt;
  static std::vector<Chapter> chapters;
  // An empty optional differs from every revision, so the first call always reads.
  if (readAt != Assets::Revision()) {
    chapters = ReadChapters();
    readAt = Assets::Revision();
  }
  return chapters;
}

std::vector<LevelHandOff::Chapter> LevelHandOff::ReadChapters() {
  std::vector<Chapter> out;
  for (auto& [path, j] : Assets::LoadAllJson(chapterFolder)) {
    Chapter c;
    std::string why;
    if (ChapterFromJson(path, j, c, &why))
      out.push_back(std::move(c));
    else
      Log::Warning(why);
  }
  std::stable_sort(out.begin(), out.end(), [](const Chapter& a, const Chapter& b) { return a.startIndex < b.startIndex; });
  // Each level index belongs to one chapter and none is skipped: the profile keeps a record
  // for every index up to the last level, so a chapter far past the others would make
  // records for the whole gap.
  int next = 0;
  // Needs the sorted order, as next carries over from one chapter to the following one. After a
  // chapter at 0 with 10 levels, one at 12 is dropped and next stays 10, so later chapters
  // starting beyond 10 go too.
  std::erase_if(out, [&](const Chapter& c) {
    if (c.startIndex == next) {
      next = c.startIndex + static_cast<int>(c.levels.size());
      return false;
    }
    Log::Warning(c.path + " starts at level " + std::to_string(c.startIndex) + " where " + std::to_string(next) +
                 " was expected; it is left out");
    return true;
  });
  return out;
}

bool LevelHandOff::LoadLevel(int globalIndex, Level& out) {
  for (const Chapter& c : Chapters()) {
    // In a chapter that starts at 10, global index 12 is its entry 2.
    const int i = globalIndex - c.startIndex;
    if (i < 0 || i >= static_cast<int>(c.levels.size())) continue;
    out = Level{};
    if (!Level::Load(c.levels[static_cast<size_t>(i)], out)) return false;
    // Replaces whatever index the level's own JSON gave.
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
  // Clears what an earlier StartOutside left behind.
  run = Run{};
  Prefs::SetString("currentlevel", level.ToJsonString());
  Prefs::SetInt("currentlevelindex", globalIndex);
  // The scene is loaded directly only when the loading screen hook answers false.
  if (!GameHooks::LoadThroughLoadingScreen(scene)) SceneManager::LoadScene(scene);
  return scene;
}

std::string LevelHandOff::StartOutside(Level level, Run how) {
  level.index = -1;
  const std::string name = how.file.empty() ? "\"" + level.levelName + "\"" : how.file;
  // Level::Load makes this check for chapter levels, but this level arrives as an object.
  if (const std::vector<std::string> problems = level.Problems(); !problems.empty()) {
    for (const std::string& p : problems) Log::Warning("Level " + name + " cannot be played: " + p);
    return {};
  }
  const std::string scene = level.SceneToLoad();
  if (!SceneManager::Has(scene)) {
    Log::Warning("Level " + name + " names an unknown scene " + scene);
    return {};
  }
  // A level from outside must not pass as a chapter's, so that source becomes Trial; other sources
  // are kept.
  how.source = how.source == Source::Chapter ? Source::Trial : how.source;
  run = std::move(how);
  // The chapters' "currentlevelindex" stays: the skip-level item reads it, and this level has
  // none to skip.
  Prefs::SetString("currentlevel", level.ToJsonString());
  SceneManager::LoadScene(scene);
  return scene;
}

}  // namespace velmora
