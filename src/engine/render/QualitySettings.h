#pragma once
// Named quality levels for the settings dialog. The level is kept in the preferences under
// "quality"; higher levels subdivide tilted sprites more finely.
#include <string>
#include <vector>

namespace velmora {

class QualitySettings {
 public:
  static const std::vector<std::string>& names();  // "Low", "Medium", "High"
  static int GetQualityLevel();
  // Out-of-range levels are refused with a log line.
  static bool SetQualityLevel(int level);
};

}  // namespace velmora
