#pragma once
// The title layer over the level map, shown on the first map visit after start-up. While it is
// up the map takes no stone clicks; its back key quits the game, and Enter plays (its play
// control keeps the keyboard's focus, shown).
#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class LevelSet;
class Selectable;

class MainMenuLayer : public Component {
 public:
  Ref<LevelSet> levelSet;
  Ref<Selectable> playControl;
  // 1: show the layer on the next map visit; 0: do not.
  static constexpr const char* prefs = "mainmenu_show";

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
};

}  // namespace velmora
