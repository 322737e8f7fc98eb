/*
 * Keeps typed values in one process-wide map, filled from a JSON file on first access and written
 * back whole by Save. Reads and Save reach the map through Loaded(), changes through Changing(),
 * which also raises the revision, so callers need not call Load first. On disk each value is an
 * object with a type tag "t" and the value "v", so it comes back as the type it was stored as.
 * Changes stay in memory until Save.
 */
#include "engine/Prefs.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/Files.h"
#include "engine/JsonText.h"
#include "engine/Log.h"

namespace velmora {
namespace {
using Value = std::variant<int, float, std::string>;
struct Store {
  bool loaded = false;
  unsigned revision = 0;
  std::map<std::string, Value> values;
};
Store& S() {
  static Store s;
  return s;
}
Store& Loaded() {
  if (!S().loaded) Prefs::Load();
  return S();
}
}  // namespace

std::string Prefs::FilePath() { return Files::DataPath("prefs.json"); }

void Prefs::Load() {
  auto& s = S();
  // The revision is raised and never reset, even by Unload, so a reader that kept values notices a
  // reload. Unsaved changes are dropped here.
  ++s.revision;
  s.values.clear();
  // Set before the file is looked at: a missing or damaged file counts as loaded and empty, and
  // later reads do not try it again.
  s.loaded = true;
  std::string path = FilePath();
  if (!Files::Exists(path)) return;
  std::string reason;
  auto text = Files::ReadAll(path, maxFileBytes, &reason);
  if (text) {
    auto parsed = JsonText::Parse(*text, &reason);
    if (parsed && !parsed->is_object()) reason = "is not a JSON object";
    if (parsed && parsed->is_object()) {
      const nlohmann::json& j = *parsed;
      // Each entry is kept exactly or left out with a warning naming it; none is changed.
      for (auto& [k, v] : j.items()) {
        auto refuse = [&](const std::string& why) {
          Log::Warning("Preference " + JsonText::Quoted(k) + " in " + path + " " + why + "; it is left out");
        };
        // The order matters: operator[] on a const JSON object needs the key to exist, so
        // contains() must come before v["t"]. A bare entry such as "volume": 3 is refused here.
        if (!v.is_object() || !v.contains("t") || !v.contains("v") || !v["t"].is_string()) {
          refuse("is not a typed value");
          continue;
        }
        const std::string t = v["t"].get<std::string>();
        const auto& val = v["v"];
        int i = 0;
        float f = 0;
        if (t == "i") {
          // is_number_integer looks at the stored kind, not the value, so 3.0 under "i" is
          // refused.
          if (val.is_number_integer() && JsonText::ToInt(val, i)) s.values[k] = i;
          else refuse("holds " + JsonText::Shown(val) + ", not an int");
        } else if (t == "f") {
          if (JsonText::ToFloat(val, f)) s.values[k] = f;
          else refuse("holds " + JsonText::Shown(val) + ", not a float");
        } else if (t == "s") {
          if (val.is_string()) s.values[k] = val.get<std::string>();
          else refuse("holds " + JsonText::Shown(val) + ", not a string");
        } else {
          refuse("has the unknown type " + JsonText::Shown(v["t"]));
        }
      }
      return;
    }
  }
  // Save writes to this same path, so moving the file away keeps its contents from being
  // overwritten.
  if (auto aside = Files::MoveAside(path, ".damaged"))
    Log::Warning("Preferences file " + path + " " + reason + "; moved aside as " +
                 std::filesystem::path(*aside).filename().string() + ", starting empty");
  else
    Log::Warning("Preferences file " + path + " " + reason + " and cannot be set aside; starting empty");
}

void Prefs::Unload() {
  ++S().revision;
  S().values.clear();
  S().loaded = false;
}

bool Prefs::Save() {
  nlohmann::json j = nlohmann::json::object();
  // Going through Loaded() makes a Save before any other access read the file first instead of
  // replacing it with an empty store.
  for (auto& [k, v] : Loaded().values) {
    if (auto* i = std::get_if<int>(&v)) j[k] = {{"t", "i"}, {"v", *i}};
    else if (auto* f = std::get_if<float>(&v)) j[k] = {{"t", "f"}, {"v", *f}};
    else j[k] = {{"t", "s"}, {"v", std::get<std::string>(v)}};
  }
  // Bytes that are not UTF-8 are replaced rather than thrown over.
  return Files::WriteAtomic(FilePath(), j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace));
}

namespace {
Store& Changing() {
  Store& s = Loaded();
  // Raised even when the value stays the same. On first use the load takes the revision from 0 to
  // 1 and this to 2.
  ++s.revision;
  return s;
}
}  // namespace

void Prefs::SetInt(const std::string& key, int value) { Changing().values[key] = value; }
void Prefs::SetFloat(const std::string& key, float value) { Changing().values[key] = value; }
void Prefs::SetString(const std::string& key, const std::string& value) { Changing().values[key] = value; }

// Nothing is converted between types: after SetFloat("x", 2), GetInt("x", 7) answers 7.
int Prefs::GetInt(const std::string& key, int fallback) {
  auto& v = Loaded().values;
  auto it = v.find(key);
  if (it == v.end()) return fallback;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return fallback;
}
float Prefs::GetFloat(const std::string& key, float fallback) {
  auto& v = Loaded().values;
  auto it = v.find(key);
  if (it == v.end()) return fallback;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return fallback;
}
std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
  auto& v = Loaded().values;
  auto it = v.find(key);
  if (it == v.end()) return fallback;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}
// Ignores the type, so a key can exist while a getter of another type answers its fallback.
bool Prefs::HasKey(const std::string& key) { return Loaded().values.count(key) > 0; }
void Prefs::DeleteKey(const std::string& key) { Changing().values.erase(key); }
void Prefs::DeleteAll() { Changing().values.clear(); }
// Does not load the store, so the first read after this call may itself raise the number.
unsigned Prefs::Revision() { return S().revision; }

}  // namespace velmora
