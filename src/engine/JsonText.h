#pragma once
// JSON read from files and from the preferences store, parsed within bounds: a text nested
// deeper than a data file ever is gets refused before the parser builds anything.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora {

class JsonText {
 public:
  // Deeper than any file the game writes or ships (those stay below 8).
  static constexpr int maxDepth = 64;

  // The parsed value, or nothing with a reason that follows the text's name ("is not valid
  // JSON", "is nested deeper than 64 levels"). Never throws for bad input.
  static std::optional<nlohmann::json> Parse(std::string_view text, std::string* reason = nullptr,
                                             int depthLimit = maxDepth);
  // A JSON number that an int holds exactly: an integer in range, or a float with no fraction.
  static bool ToInt(const nlohmann::json& v, int& out);
  // A finite JSON number within the float range, as the nearest float.
  static bool ToFloat(const nlohmann::json& v, float& out);
  // A value's JSON text for a log line, cut short when long.
  static std::string Shown(const nlohmann::json& v);
  // Text as a JSON string literal (control characters and non-ASCII escaped), to name a key
  // in a log line.
  static std::string Quoted(std::string_view text);

  // How deeply arrays and objects nest in the text, counting only brackets outside strings;
  // stops counting once past the limit.
  static int Depth(std::string_view text, int depthLimit = maxDepth);
};

}  // namespace velmora
