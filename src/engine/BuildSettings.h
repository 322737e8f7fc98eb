#pragma once
// Build settings: values fixed for a build and overridable with --set KEY=VALUE. Each key has
// one check, shared by --set and by the code that uses the value, so a value that use would
// refuse is refused where it is given.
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
  // Why value cannot serve as the setting key, or empty when it can.
  static std::string Problem(std::string_view key, std::string_view value);
  // Answers false for an unknown key. The value is not checked: users check it with Problem.
  static bool Set(std::string_view key, std::string value);
  static void Reset();
};

}  // namespace velmora
