/*
 * Turns levels into JSON text on disk and back, with Read ending in Parse and Write beginning with
 * Level::Problems, so that both directions hold a level to the same checks; nothing is kept
 * between calls.
 */
#include "game/editor/LevelFile.h"

#include <algorithm>
#include <filesystem>

#include "engine/Files.h"

namespace velmora {

LevelFile::Reading LevelFile::Read(const std::string& path) {
  Reading r;
  std::string reason;
  auto text = Files::ReadAll(path, maxBytes, &reason);
  if (!text) {
    r.problems.push_back("the file " + reason);
    return r;
  }
  return Parse(*text);
}

LevelFile::Reading LevelFile::Parse(const std::string& text) {
  Reading r;
  std::string error;
  if (!Level::FromJson(text, r.level, &error)) {
    r.problems.push_back(error);
    return r;
  }
  // Set before the problems are asked for: a level that parses but has problems ends with read
  // true and ok false.
  r.read = true;
  r.problems = r.level.Problems();
  r.ok = r.problems.empty();
  return r;
}

std::string LevelFile::Text(const Level& level) {
  // The replace handler turns invalid UTF-8 in a string into U+FFFD, where dump would throw by
  // default.
  return level.ToJson().dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool LevelFile::Write(const std::string& path, const Level& level, std::vector<std::string>* problems) {
  std::vector<std::string> why = level.Problems();
  if (why.empty() && !Files::WriteAtomic(path, Text(level))) why.push_back("the file could not be written");
  if (problems) *problems = why;
  return why.empty();
}

std::string LevelFile::Folder() { return Files::DataDir() + "/levels"; }

std::vector<std::string> LevelFile::List() {
  std::vector<std::string> out;
  std::error_code ec;
  // With ec a missing folder gives an empty list, not an exception; the iteration order is
  // unspecified, hence the sort below.
  for (const auto& e : std::filesystem::directory_iterator(Folder(), ec)) {
    const std::string name = e.path().filename().string();
    // Regular files only, and no temporaries a crash left behind.
    if (e.path().extension() == ".json" && !name.starts_with(".") && e.is_regular_file(ec)) out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace velmora
