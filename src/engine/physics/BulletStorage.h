#pragma once
// Bullet's blocks (broadphase nodes, pairs, manifolds, bodies, shapes) from the scene storage: a
// field in play adds, moves and removes bodies every step, and Bullet asks the heap for each.

namespace velmora {

// Called once before main, so every block Bullet frees came from the same place.
bool UseSceneStorageForBullet();

}  // namespace velmora
