#include "engine/physics/PhysicsImpl.h"

namespace velmora {

namespace {
// Contact points closer than this make a contact start; the pair then stays in contact while
// Bullet keeps any point for it (up to its breaking distance), so resting contact never flickers.
constexpr float kTouchDistance = 0.01f;

std::uint64_t KeyOf(const btCollisionObject* a, const btCollisionObject* b) {
  return PairKey(static_cast<std::uint32_t>(a->getUserIndex()), static_cast<std::uint32_t>(b->getUserIndex()));
}
}  // namespace

void PairState::Add(const btPersistentManifold& m) {
  const int n = m.getNumContacts();
  points = points || n > 0;
  for (int k = 0; k < n && !touching; ++k) touching = m.getContactPoint(k).getDistance() <= kTouchDistance;
}

ContactDispatcher::ContactDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  setNearCallback(NearCallback);
}

// Every manifold starts here, the pair's bodies still alive: its key is kept beside Bullet's
// own list, so a manifold dropped after one of its bodies went still names its pair.
btPersistentManifold* ContactDispatcher::getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) {
  btPersistentManifold* m = btCollisionDispatcher::getNewManifold(b0, b1);
  keys_.push_back(KeyOf(b0, b1));
  if (!testing_) touched.push_back(keys_.back());
  return m;
}

void ContactDispatcher::releaseManifold(btPersistentManifold* m) {
  const int at = m->m_index1a;
  const std::uint64_t key = keys_[static_cast<size_t>(at)];
  btCollisionDispatcher::releaseManifold(m);
  // Bullet moves its last manifold into the gap.
  keys_[static_cast<size_t>(at)] = keys_.back();
  keys_.pop_back();
  if (!testing_) touched.push_back(key);
}

void ContactDispatcher::clearManifold(btPersistentManifold* m) {
  btCollisionDispatcher::clearManifold(m);
  if (!testing_) touched.push_back(keys_[static_cast<size_t>(m->m_index1a)]);
}

bool ContactDispatcher::needsCollision(const btCollisionObject* b0, const btCollisionObject* b1) {
  const bool needed = btCollisionDispatcher::needsCollision(b0, b1);
  needed_ = needed_ || needed;
  return needed;
}

// Bullet's own test of the pair; a pair it tested is read right after, while its points are at hand.
void ContactDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  auto& self = static_cast<ContactDispatcher&>(d);
  self.testing_ = true;
  self.needed_ = false;
  defaultNearCallback(pair, d, info);
  self.testing_ = false;
  if (!self.needed_) return;
  PairState s{KeyOf(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject),
                    static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject))};
  if (pair.m_algorithm) {
    self.manifolds_.resize(0);
    pair.m_algorithm->getAllContactManifolds(self.manifolds_);
    for (int i = 0; i < self.manifolds_.size(); ++i) s.Add(*self.manifolds_[i]);
  }
  self.tested.push_back(s);
}

}  // namespace velmora
