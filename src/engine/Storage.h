#pragma once
// Storage for scene objects, components, their lifetime tokens and their lists. Play makes and
// destroys hundreds of objects a second (coins, effects, tiles): a freed block goes back to a
// free list of its size and the next object of that size takes it, so the heap sees nothing.
// Scene objects are made and freed on the main thread only, so the pool takes no lock.
#include <memory_resource>

namespace velmora {

std::pmr::memory_resource* SceneStorage();
// False under the sanitizers: there every block comes from the heap, so a use after free is
// still caught.
bool SceneStorageReuses();
// The same for what any thread may take and give back (event handler lists): it takes a lock.
std::pmr::memory_resource* SharedStorage();

}  // namespace velmora
