#include "engine/JsonText.h"

namespace velmora {

int JsonText::Depth(std::string_view text, int depthLimit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      if (deepest > depthLimit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::optional<nlohmann::json> JsonText::Parse(std::string_view text, std::string* reason, int depthLimit) {
  auto fail = [&](std::string why) {
    if (reason) *reason = std::move(why);
    return std::nullopt;
  };
  if (Depth(text, depthLimit) > depthLimit)
    return fail("is nested deeper than " + std::to_string(depthLimit) + " levels");
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return fail("is not valid JSON");
  return j;
}

}  // namespace velmora
