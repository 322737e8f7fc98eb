#pragma once
// A menu with a play control (to the level map) and an exit control (quits the game).
#include "engine/Assets.h"
#include "engine/Component.h"

namespace velmora {

class MainMenu : public Component {
 public:
  const AudioClip* playSound = nullptr;

  void Play();
  void Exit();
};

}  // namespace velmora
