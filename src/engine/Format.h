#pragma once
// Text forms of engine values for log lines: "(1.5, 11, -1)".
#include <sstream>
#include <string>

#include "engine/Log.h"
#include "engine/Math.h"

namespace velmora {

inline std::string ToString(Vec3 v) {
  std::ostringstream s;
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}

// The same, into a line being built.
inline LogText& operator<<(LogText& text, Vec3 v) { return text << '(' << v.x << ", " << v.y << ", " << v.z << ')'; }
inline LogText& operator<<(LogText&& text, Vec3 v) { return text << v; }

}  // namespace velmora
