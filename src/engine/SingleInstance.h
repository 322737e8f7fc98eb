#pragma once
// Single instances that live across scenes: the first registers itself in its slot and is kept
// alive; a later one is told to remove itself (a destroyed instance counts as absent).
#include "engine/GameObject.h"

namespace velmora {

template <class T>
bool ClaimSingleInstance(Ref<T>& slot, T* self, bool keepAcrossScenes = true) {
  if (T* other = slot.Get(); other && other != self) return false;
  slot = self;
  if (keepAcrossScenes) GameObject::DontDestroyOnLoad(self->gameObject());
  return true;
}

}  // namespace velmora
