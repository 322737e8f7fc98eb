/*
 * Returns the pinned identifier if there is one, otherwise the stored one, and otherwise makes and
 * stores a new one.
 */
#include "game/profile/DeviceId.h"

#include <cctype>
#include <cstdio>
#include <random>

#include "engine/Files.h"
#include "engine/Log.h"

namespace velmora {
namespace {
std::string& Pinned() {
  static std::string id;
  return id;
}
bool WellFormed(const std::string& s) {
  // 32 hex digits hold 128 bits. Anything else in the file is replaced by a new identifier.
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}
}  // namespace

void DeviceId::Override(const std::string& id) { Pinned() = id; }

std::string DeviceId::Get() {
  if (!Pinned().empty()) return Pinned();
  std::string path = Files::DataPath("device_id");
  if (auto text = Files::ReadAll(path)) {
    std::string id = text->substr(0, text->find_first_of("\r\n"));
    if (WellFormed(id)) return id;
  }
  std::random_device rd;
  std::string id;
  for (int i = 0; i < 4; ++i) {
    // Eight digits, padded with zeros, plus the terminator; four such blocks give the 32 that
    // WellFormed expects.
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(rd()));
    id += buf;
  }
  if (!Files::WriteAtomic(path, id + "\n")) Log::Warning("The device identifier could not be stored");
  return id;
}

}  // namespace velmora
