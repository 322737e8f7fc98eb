#pragma once
// Text forms of engine values for log lines: "(1.5, 11, -1)".
#include <string>

#include "engine/Log.h"
#include "engine/Math.h"

namespace velmora {

inline LogText& operator<<(LogText& text, Vec3 v) { return text << '(' << v.x << ", " << v.y << ", " << v.z << ')'; }
inline LogText& operator<<(LogText&& text, Vec3 v) { return text << v; }

// The same as a string of its own.
inline std::string ToString(Vec3 v) { return std::string((LogText() << v).View()); }

}  // namespace velmora
