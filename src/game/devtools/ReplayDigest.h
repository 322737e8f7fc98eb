#pragma once
// What the game puts into a replay's digests beside the bodies: the profile as its save file
// holds it, and where the level controller stands (its state, the level's coins and stars,
// the timer, each requirement left). Registered at start; absent while neither exists.
#include <cstdint>

namespace velmora {

namespace replay {
class Hasher;
}

class ReplayDigest {
 public:
  static bool Profile(replay::Hasher& h);
  static bool Controller(replay::Hasher& h);
};

}  // namespace velmora
