/*
 * Holds string settings as a changeable copy of a fixed table of defaults, made on first use. The
 * table also decides which keys exist: Set refuses others, so the copy keeps exactly the table's
 * keys.
 */
#include "engine/Settings.h"

namespace velmora {
namespace {
std::map<std::string, std::string, std::less<>>& Current() {
  static std::map<std::string, std::string, std::less<>> m = Settings::Defaults();
  return m;
}
}  // namespace

const std::map<std::string, std::string, std::less<>>& Settings::Defaults() {
  // No statistics host by default: uploads report that none is set instead of sending.
  static const std::map<std::string, std::string, std::less<>> d = {
      {"stats_host", ""},
      {"ad_app_key", ""},
      {"privacy_host", "velmora.orbisk.com"},
      {"feedback_address", "https://velmora.orbisk.com/feedback"},
  };
  return d;
}

bool Settings::IsKnown(std::string_view key) { return Defaults().count(key) > 0; }

// An unknown key answers an empty string, just like a known key set to one; IsKnown tells them
// apart.
std::string Settings::Get(std::string_view key) {
  auto it = Current().find(key);
  return it == Current().end() ? std::string() : it->second;
}

bool Settings::Set(std::string_view key, std::string value) {
  if (!IsKnown(key)) return false;
  Current()[std::string(key)] = std::move(value);
  return true;
}

void Settings::Reset() { Current() = Defaults(); }

}  // namespace velmora
