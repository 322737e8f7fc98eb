/*
 * Keeps no state itself: construction resets OS and NotificationScheduler, and PreUpdate drives OS
 * alone.
 */
#include "engine/os/OSSystem.h"

#include "engine/os/Notifications.h"
#include "engine/os/OS.h"

namespace velmora {

OSSystem::OSSystem() {
  OS::Reset();
  NotificationScheduler::Reset();
}

void OSSystem::PreUpdate() {
  OS::ReapChildren();
  OS::AnswerPendingRequests();
}

}  // namespace velmora
