#pragma once
#include <string>

#include "engine/Assets.h"

namespace velmora {

// One requirement of a level: collect a number of tiles of one type.
class IRequirement {
 public:
  virtual ~IRequirement() = default;
  virtual int GetRemaining() const = 0;
  virtual void SetRemaining(int value) = 0;
  virtual void TilesCollected(const std::string& collectedTypeName, int amount) = 0;
  virtual void SetSprite(const Sprite* sprite) = 0;
};

}  // namespace velmora
