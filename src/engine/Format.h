#pragma once
// Text forms of engine values for log lines: "(1.5, 11, -1)".
#include <sstream>
#include <string>

#include "engine/Math.h"

namespace velmora {

inline std::string ToString(Vec3 v) {
  std::ostringstream s;
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}

}  // namespace velmora
