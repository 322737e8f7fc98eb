#pragma once
// The preferences store: ints, floats and strings by key, kept in "prefs.json" in the data
// folder. Save() writes the whole store atomically; it also runs at quit.
#include <cstddef>
#include <string>

namespace velmora {

class Prefs {
 public:
  static void SetInt(const std::string& key, int value);
  static int GetInt(const std::string& key, int fallback = 0);
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float fallback = 0);
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Changes whenever any value may have: a reader can keep what it read until then.
  static unsigned Revision();
  // Writes the store to disk; answers false when it could not.
  static bool Save();

  // Far above what the game stores; a larger file is refused unread.
  static constexpr size_t maxFileBytes = 1 << 20;

  // Reads the store from the data folder (done on first use). A file that cannot be read, is
  // too large, too deeply nested or not a store is moved aside as "prefs.json.damaged" with a
  // warning, and the store starts empty.
  static void Load();
  // Forgets the in-memory store without touching the file (tests, data-folder changes).
  static void Unload();
  static std::string FilePath();
};

}  // namespace velmora
