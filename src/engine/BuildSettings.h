#pragma once
// Build settings: values fixed for a build and overridable with --set KEY=VALUE.
#include <map>
#include <string>
#include <string_view>

namespace velmora {

class BuildSettings {
 public:
  // The known keys and their defaults.
  static const std::map<std::string, std::string, std::less<>>& Defaults();
  static bool IsKnown(std::string_view key);
  static std::string Get(std::string_view key);
  // Answers false for an unknown key.
  static bool Set(std::string_view key, std::string value);
  static void Reset();
};

}  // namespace velmora
