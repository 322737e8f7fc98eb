/*
 * Throws a random rock from above the camera at the field, again and again at random intervals.
 * Start collects the template paths and sets the first due time; Update waits for it, then creates
 * a rock and gives it one push and one spin.
 */
#include "game/behaviours/MeteorShower.h"

#include "engine/Assets.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(MeteorShower);

void MeteorShower::Start() {
  rocks = Assets::TemplatesUnder(folder);
  for (const auto& r : rocks) Log::Info("Loaded meteor: " + r);
  if (rocks.empty()) Log::Warning(std::string("MeteorShower: no templates under ") + folder);
  ScheduleNext();
}

void MeteorShower::ScheduleNext() {
  next = static_cast<float>(Time::time) +
         Random::Range(0.5f * static_cast<float>(averageDelaySec), 2.0f * static_cast<float>(averageDelaySec));
}

void MeteorShower::Update() {
  if (Time::time < next) return;
  // Rescheduled before the checks below, so a missing camera or a failed creation skips one meteor
  // and is not retried every frame.
  ScheduleNext();
  Camera* cam = Camera::Main();
  if (!cam || rocks.empty()) return;
  const Vec3 s = cam->transform().Position() + Vec3{0, 5, 0};
  const std::string& path = rocks[static_cast<size_t>(Random::Range(0, static_cast<int>(rocks.size())))];
  GameObject* meteor = Assets::Instantiate(path, s, Quat::Identity());
  if (!meteor) return;
  // The offsets spread the target over x 0.5 to 6.5 and y 1 to 7 at z = 0. The direction is not
  // normalised, so a more distant start gets a harder push.
  const float a = Random::Range(-3.0f, 3.0f);
  const float b = Random::Range(-3.0f, 3.0f);
  if (auto* body = meteor->GetComponent<RigidBody>()) {
    // Aimed at a point of the field around (3.5, 4).
    body->AddForce({(3.5f + a - s.x) * force, (4 + b - s.y) * force, (0 - s.z) * force}, ForceMode::Force);
    const Vec3 spin{static_cast<float>(Random::Range(0, 1000)), static_cast<float>(Random::Range(0, 1000)),
                    static_cast<float>(Random::Range(0, 1000))};
    body->AddTorque(spin, ForceMode::Force);
  }
  Log::Info("Added meteor " + meteor->name + " at " + ToString(s));
}

}  // namespace velmora
