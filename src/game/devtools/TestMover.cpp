/*
 * Turns arrow keys into pushes on the physics body that Awake finds on the same object. A held key
 * pushes once, since only the frame it goes down counts.
 */
#include "game/devtools/TestMover.h"

#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"

namespace velmora {

void TestMover::Awake() { rb = GetComponent<RigidBody>(); }

void TestMover::Update() {
  RigidBody* body = rb.Get();
  // Without a body the keys do nothing.
  if (!body) return;
  if (Input::GetKeyDown(Key::Left)) body->AddForce({-10, 0, 0}, ForceMode::Impulse);
  if (Input::GetKeyDown(Key::Right)) body->AddForce({20, 0, 0}, ForceMode::Impulse);
  if (Input::GetKeyDown(Key::Up)) body->AddForce({0, 5, 0}, ForceMode::Impulse);
  if (Input::GetKeyDown(Key::Down)) body->AddForce({0, 0, 5}, ForceMode::Force);
}

VELMORA_REGISTER_COMPONENT(TestMover);

}  // namespace velmora
