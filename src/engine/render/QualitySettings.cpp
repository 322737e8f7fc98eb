/*
 * Keeps one quality index in the preferences and checks it against the list of level names both
 * when reading and when writing.
 */
#include "engine/render/QualitySettings.h"

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace velmora {

const std::vector<std::string>& QualitySettings::names() {
  static const std::vector<std::string> n{"Low", "Medium", "High"};
  return n;
}

int QualitySettings::GetQualityLevel() {
  int q = Prefs::GetInt("quality", 2);
  // A stored 7 or -1 reads as 2, High, without being rewritten.
  return q < 0 || q >= static_cast<int>(names().size()) ? 2 : q;
}

bool QualitySettings::SetQualityLevel(int level) {
  if (level < 0 || level >= static_cast<int>(names().size())) {
    Log::Warning("Unknown quality level " + std::to_string(level));
    return false;
  }
  Prefs::SetInt("quality", level);
  return true;
}

}  // namespace velmora
