/*
 * Resets, pumps and finally drains the statically called OS and reminder services, holding no
 * state of its own.
 */
#include "engine/os/OSSystem.h"

#include "engine/os/Notifications.h"
#include "engine/os/OS.h"

namespace velmora {

// State behind static calls can outlast an engine, hence the resets.
OSSystem::OSSystem() {
  OS::Reset();
  NotificationScheduler::Reset();
}

OSSystem::~OSSystem() { NotificationScheduler::WaitForCommands(); }

void OSSystem::PreUpdate() {
  OS::ReapChildren();
  OS::AnswerPendingRequests();
  NotificationScheduler::DeliverAnswers();
}

}  // namespace velmora
