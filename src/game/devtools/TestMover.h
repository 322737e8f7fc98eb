#pragma once
// Shoves its own physics body with the arrow keys: a developer's aid for trying out contacts.
#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class RigidBody;

class TestMover : public Component {
 public:
  Ref<RigidBody> rb;

  void Awake() override;
  void Update() override;
};

}  // namespace velmora
