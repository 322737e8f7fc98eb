#pragma once
// The identifier this installation reports as its device: 128 random bits made on first use and
// kept in the data folder. Deliberately not the machine's own id, which must not leave it.
#include <string>

namespace velmora {

class DeviceId {
 public:
  static std::string Get();
  // Tests pin the answer; an empty value goes back to the stored one.
  static void Override(const std::string& id);
};

}  // namespace velmora
