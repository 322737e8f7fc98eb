#include "engine/physics/BulletStorage.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstddef>

#include "engine/Storage.h"

namespace velmora {
namespace {

// Bullet frees without a size, and the pool needs one: it is kept with the alignment in the
// 16 bytes before the block (the head is as large as the alignment, so the block stays aligned).
void* Allocate(size_t size, int alignment) {
  const std::size_t align = std::max<std::size_t>(16, static_cast<std::size_t>(alignment));
  auto* base = static_cast<unsigned char*>(SceneStorage()->allocate(size + align, align));
  unsigned char* block = base + align;
  std::size_t* info = reinterpret_cast<std::size_t*>(block) - 2;
  info[0] = size;
  info[1] = align;
  return block;
}

void Free(void* block) {
  if (!block) return;
  const std::size_t* info = static_cast<const std::size_t*>(block) - 2;
  const std::size_t size = info[0], align = info[1];
  SceneStorage()->deallocate(static_cast<unsigned char*>(block) - align, size + align, align);
}

}  // namespace

bool UseSceneStorageForBullet() {
  btAlignedAllocSetCustomAligned(Allocate, Free);
  return true;
}

}  // namespace velmora
