#pragma once
// The row of icons on the level overlay that shows the powerups used in this level start.
#include <map>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class GameObject;
class Powerup;

class PowerupBar : public Component {
 public:
  Ref<GameObject> panel;  // parent of the icons; the bar's own object when unset
  std::map<std::string, Ref<GameObject>> icons;

  int Count() const { return static_cast<int>(icons.size()); }
  void Add(const Powerup* powerup);
  void Remove(const Powerup* powerup);

  // "Luck" for "Powerups/Luck"; the item key for assets not loaded by one of the four paths.
  static std::string AssetName(const Powerup* powerup);
};

}  // namespace velmora
