#include "engine/Storage.h"

namespace velmora {

#if defined(__SANITIZE_ADDRESS__) || defined(VELMORA_SANITIZED)
#define VELMORA_STORAGE_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_STORAGE_FROM_HEAP 1
#endif
#endif

std::pmr::memory_resource* SceneStorage() {
#ifdef VELMORA_STORAGE_FROM_HEAP
  return std::pmr::new_delete_resource();
#else
  // Never destroyed: objects held by statics may be freed after any static pool would be.
  // Blocks up to 4 KiB are pooled (every component class is smaller).
  static auto* pool = new std::pmr::unsynchronized_pool_resource(std::pmr::pool_options{0, 4096});
  return pool;
#endif
}

std::pmr::memory_resource* SharedStorage() {
#ifdef VELMORA_STORAGE_FROM_HEAP
  return std::pmr::new_delete_resource();
#else
  static auto* pool = new std::pmr::synchronized_pool_resource(std::pmr::pool_options{0, 4096});
  return pool;
#endif
}

bool SceneStorageReuses() {
#ifdef VELMORA_STORAGE_FROM_HEAP
  return false;
#else
  return true;
#endif
}

}  // namespace velmora
