#include "engine/BuildSettings.h"

namespace velmora {
namespace {
std::map<std::string, std::string, std::less<>>& Current() {
  static std::map<std::string, std::string, std::less<>> m = BuildSettings::Defaults();
  return m;
}
}  // namespace

const std::map<std::string, std::string, std::less<>>& BuildSettings::Defaults() {
  // No statistics host by default: uploads report that none is set instead of sending.
  static const std::map<std::string, std::string, std::less<>> d = {
      {"stats_host", ""},
      // The application key the advertising platform is started with: 48 lower-case hex digits.
      {"ad_app_key", "5e1f0c3a9b7d42e68a0f1c2d3b4e5f60718293a4b5c6d7e8"},
      // "local": the game's own cards; "off": nothing ever loads.
      {"ad_platform", "local"},
      // The vendor the consent diagnostics ask about.
      {"ad_test_vendor", "velmora-house-cards"},
      {"privacy_host", "velmora.orbisk.com"},
      {"feedback_address", "https://velmora.orbisk.com/feedback"},
  };
  return d;
}

bool BuildSettings::IsKnown(std::string_view key) { return Defaults().count(key) > 0; }

std::string BuildSettings::Get(std::string_view key) {
  auto it = Current().find(key);
  return it == Current().end() ? std::string() : it->second;
}

bool BuildSettings::Set(std::string_view key, std::string value) {
  if (!IsKnown(key)) return false;
  Current()[std::string(key)] = std::move(value);
  return true;
}

void BuildSettings::Reset() { Current() = Defaults(); }

}  // namespace velmora
