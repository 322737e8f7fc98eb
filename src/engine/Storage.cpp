#include "engine/Storage.h"

namespace velmora {

#if defined(__SANITIZE_ADDRESS__) || defined(VELMORA_SANITIZED)
#define VELMORA_STORAGE_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_STORAGE_FROM_HEAP 1
#endif
#endif

namespace {
template <class Pool>
std::pmr::memory_resource* Pooled() {
#ifdef VELMORA_STORAGE_FROM_HEAP
  return std::pmr::new_delete_resource();
#else
  // Never destroyed: objects held by statics may be freed after any static pool would be.
  // Blocks up to 4 KiB are pooled (objects and components take a few hundred bytes); larger
  // ones come from the heap each time.
  static auto* pool = new Pool(std::pmr::pool_options{0, 4096});
  return pool;
#endif
}
}  // namespace

std::pmr::memory_resource* SceneStorage() { return Pooled<std::pmr::unsynchronized_pool_resource>(); }
std::pmr::memory_resource* SharedStorage() { return Pooled<std::pmr::synchronized_pool_resource>(); }

bool SceneStorageReuses() {
#ifdef VELMORA_STORAGE_FROM_HEAP
  return false;
#else
  return true;
#endif
}

}  // namespace velmora
