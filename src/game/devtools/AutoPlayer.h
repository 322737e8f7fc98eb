#pragma once
// Plays a level unattended: now and then sets off a rocket or a bomb, otherwise picks a tile
// type with at least two selectable tiles, hands every tile of it to the level controller one
// by one and collects them.
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace velmora {

class GameObject;

class AutoPlayer : public Component {
 public:
  enum class State { Idle = 0, Selecting = 1, SelectWait = 2, Collecting = 3, Explode = 4 };

  int explodeChance = 10;
  State state = State::Idle;
  std::string selection;
  std::vector<Ref<GameObject>> selectList;

  Routine ChangeStateDelayed(float wait, State newState);

  void Start() override;
  void Update() override;

 private:
  void Idle();
  void Selecting();
  bool TryExplode();

  // Reused every frame so that steady play does not allocate.
  std::vector<GameObject*> tiles_;
  std::vector<GameObject*> picks_;
  std::vector<std::pair<const std::string*, int>> counts_;
};

}  // namespace velmora
