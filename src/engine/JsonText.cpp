/*
 * Turns JSON text into values and takes ints and floats from them only when they fit, reporting
 * failure through return values. Parse runs Depth over the raw characters first and hands the text
 * to the nlohmann parser only when the nesting is within the limit. ToInt and ToFloat leave their
 * output untouched when they answer false.
 */
#include "engine/JsonText.h"

#include <climits>
#include <cmath>
#include <limits>

namespace velmora {

int JsonText::Depth(std::string_view text, int depthLimit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string and
      // expose the brackets behind it.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      // The answer past the limit is just the first excess level: with a limit of 2, "[[[[" gives
      // 3.
      if (deepest > depthLimit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

bool JsonText::ToInt(const nlohmann::json& v, int& out) {
  // Must come before the signed case, since is_number_integer is also true for unsigned values.
  if (v.is_number_unsigned()) {
    if (v.get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX)) return false;
    out = static_cast<int>(v.get<unsigned long long>());
    return true;
  }
  if (v.is_number_integer()) {
    long long n = v.get<long long>();
    if (n < INT_MIN || n > INT_MAX) return false;
    out = static_cast<int>(n);
    return true;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The negated range test also refuses NaN, and guards the cast, which is undefined out of
    // range.
    if (!(d >= INT_MIN && d <= INT_MAX) || std::trunc(d) != d) return false;
    out = static_cast<int>(d);
    return true;
  }
  return false;
}

bool JsonText::ToFloat(const nlohmann::json& v, float& out) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(d);
  return true;
}

std::string JsonText::Shown(const nlohmann::json& v) {
  std::string s = v.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

std::string JsonText::Quoted(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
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
