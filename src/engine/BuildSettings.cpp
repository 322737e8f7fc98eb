#include "engine/BuildSettings.h"

#include <algorithm>
#include <cctype>

#include "engine/ads/AdPlatform.h"
#include "engine/os/OS.h"

namespace velmora {
namespace {
std::map<std::string, std::string, std::less<>>& Current() {
  static std::map<std::string, std::string, std::less<>> m = BuildSettings::Defaults();
  return m;
}

// A host name, an IPv4 address or a bracketed IPv6 address; nothing that could add a user,
// a path, a query or another port to an address built from it.
bool IsHost(std::string_view h) {
  if (h.empty() || h.size() > 253) return false;
  if (h.front() == '[') {
    if (h.size() < 3 || h.back() != ']') return false;
    for (size_t i = 1; i + 1 < h.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(h[i]);
      if (!std::isxdigit(c) && c != ':' && c != '.') return false;
    }
    return true;
  }
  for (unsigned char c : h)
    if (!std::isalnum(c) && c != '.' && c != '-') return false;
  return h.front() != '-' && h.front() != '.';
}

std::string HostProblem(std::string_view value) {
  return IsHost(value) ? "" : "'" + std::string(value) + "' is not a host name";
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
      // The game's page where players rate it: the desktop's software centre here; a store's
      // address ("market://details?id=...") where one serves.
      {"store_address", "appstream://com.orbisk.velmora"},
  };
  return d;
}

bool BuildSettings::IsKnown(std::string_view key) { return Defaults().count(key) > 0; }

std::string BuildSettings::Get(std::string_view key) {
  auto it = Current().find(key);
  return it == Current().end() ? std::string() : it->second;
}

std::string BuildSettings::Problem(std::string_view key, std::string_view value) {
  if (!IsKnown(key)) return "unknown setting '" + std::string(key) + "'";
  // Every setting is one line of text: a host, an address, a key or a name.
  if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return "the value holds a control character";
  if (value.size() > 2048) return "the value is longer than 2048 characters";
  if (key == "stats_host") return value.empty() ? "" : HostProblem(value);  // empty: no uploads
  if (key == "privacy_host") return HostProblem(value);
  if (key == "feedback_address" || key == "store_address") return OS::AddressProblem(value);
  // The key itself is not repeated in the answer.
  if (key == "ad_app_key") return ads::ValidAppKey(std::string(value)) ? "" : "not 48 lower-case hexadecimal characters";
  if (key == "ad_platform") return value == "local" || value == "off" ? "" : "'" + std::string(value) + "' is neither local nor off";
  return "";
}

bool BuildSettings::Set(std::string_view key, std::string value) {
  if (!IsKnown(key)) return false;
  Current()[std::string(key)] = std::move(value);
  return true;
}

void BuildSettings::Reset() { Current() = Defaults(); }

}  // namespace velmora
