/*
 * Replaces the current platform with a fresh local one when constructed, then ticks whichever
 * platform is current.
 */
#include "engine/ads/AdSystem.h"

#include "engine/ads/AdPlatform.h"

namespace velmora {

AdSystem::AdSystem() { ads::ResetPlatform(); }

void AdSystem::PreUpdate() { ads::Platform().Tick(); }

}  // namespace velmora
