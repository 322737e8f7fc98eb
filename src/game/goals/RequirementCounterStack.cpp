/*
 * Shows the amount still required as a row of stones and frees one from the front for each tile
 * collected. Start copies the placement of the "Stone" child to one new stone per required tile
 * and then destroys that child, so count and sprite must be set before it for the row to match. A
 * matching collection credits its coins at once, lets the front stones fall and, if some are still
 * required, starts a routine that turns and shifts the whole row forward.
 */
#include "game/goals/RequirementCounterStack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/dialogs/Motion.h"
#include "game/play/EventDispatcher.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(RequirementCounterStack);

namespace {

std::string Str(Vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buf;
}

void ShowOnImage(GameObject* stone, const Sprite* sprite) {
  if (!stone) return;
  if (Transform* img = stone->transform().Find("Image"))
    if (auto* sr = img->gameObject()->GetComponent<SpriteRenderer>()) sr->sprite = sprite;
}

// Shortest way from a to b in degrees, then a fraction of it.
float LerpAngle(float a, float b, float t) {
  // From 350 to 10 the plain difference is -340, which becomes 20, so halfway is 360 and not 180.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return a + d * t;
}

}  // namespace

void RequirementCounterStack::SetSprite(const Sprite* sprite) {
  partSprite = sprite;
  if (Transform* stone = transform().Find("Stone")) ShowOnImage(stone->gameObject(), sprite);
}

void RequirementCounterStack::Start() {
  Transform* patternT = transform().Find("Stone");
  originalPosition = transform().Position();
  Log::Info("REQ orig pos: " + Str(originalPosition));
  if (patternT) {
    GameObject* pattern = patternT->gameObject();
    float depth = patternT->LocalScale().z;
    int n = GetRemaining();
    // A negative count would turn into a huge size_t, so it is cut to 0 here.
    stones.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
      GameObject* stone = Assets::HasTemplate(stoneTemplate) ? Assets::Instantiate(stoneTemplate) : nullptr;
      if (!stone) {
        Log::Warning("RequirementCounterStack: no stone template " + stoneTemplate);
        break;
      }
      stone->transform().SetParent(&transform(), false);
      stone->transform().SetLocalPosition(patternT->LocalPosition());
      stone->transform().SetLocalRotation(patternT->LocalRotation());
      stone->transform().SetLocalScale(patternT->LocalScale());
      float fi = static_cast<float>(i);
      Transform& st = stone->transform();
      // With a depth of 0.2, stone 2 sits 2 * 0.2 * 1.05 = 0.42 forward and 0.1 up. The shift
      // comes before the turn below, which would tilt the Up axis it uses.
      st.SetPosition(st.Position() + st.Forward() * (fi * depth * 1.05f) + st.Up() * (fi * 0.05f));
      st.Rotate({0, 0, fi * rotationAngle});
      ShowOnImage(stone, partSprite);
      stones.emplace_back(stone);
      Log::Info("  stone pos: " + Str(st.Position()));
    }
    Destroy(pattern);
  }
  EventDispatcher::TilesCollected.Subscribe(this, &RequirementCounterStack::TilesCollected);
  subscribed_ = true;
}

void RequirementCounterStack::TilesCollected(const std::string& name, int amount) {
  int left = GetRemaining();
  if (!partSprite || name != partSprite->name || left <= 0) return;
  int m = std::min(amount, left);
  int coins = CoinsFor(amount, left);
  // These coins are for show: the event below pays the whole sum, so a missing coin template does
  // not reduce the payment.
  SpawnCoins(coins, false);
  EventDispatcher::EmitReceivedCoins(coins);
  for (int i = 0; i < amount && GetRemaining() > 0; ++i) {
    SetRemaining(GetRemaining() - 1);
    // The row can be shorter than the count when Start could not make every stone; the count still
    // goes down.
    if (stones.empty()) continue;
    GameObject* front = stones.front().Get();
    stones.erase(stones.begin());
    RigidBody* rb = front ? front->GetComponent<RigidBody>() : nullptr;
    if (!rb) continue;
    rb->constraints = RigidbodyConstraints::None;
    rb->useGravity = true;
    float a = static_cast<float>(Random::Range(-2, 2));
    float b = static_cast<float>(Random::Range(-2, 2));
    float c = static_cast<float>(Random::Range(-2, 2));
    rb->AddTorque(Vec3{a, b, c} * Motion::Share(), ForceMode::Impulse);
  }
  if (GetRemaining() != 0) {
    // Stone i was turned by i * rotationAngle, so turning the row back by m steps gives the new
    // front stone the first one's angle.
    StartRoutine(RotateToNull(rotationAngle * static_cast<float>(m)));
    return;
  }
  Log::Info("Remaining part is 0");
  // The subscription stays until OnDestroy; later collections are turned away by the left <= 0
  // test above.
  EventDispatcher::EmitRequirementFulfilled(partSprite);
}

Routine RequirementCounterStack::RotateToNull(float angle) {
  Vec3 startRot = transform().EulerAngles();
  Vec3 targetRot{startRot.x, startRot.y, startRot.z - angle};
  double start = Time::time;
  // A speed of 0 gives no duration, so the loop is skipped and the end pose is set at once.
  float duration = rotationSpeed != 0 ? angle / rotationSpeed : 0;
  Vec3 frontPos = !stones.empty() && stones.front() ? stones.front()->transform().Position() : originalPosition;
  Vec3 startPos = transform().Position();
  // Shifts the row by the gap between the original place and the front stone: with the counter at
  // z 0 and the front stone at 0.4, the target is -0.4. With no stone left the gap is 0.
  Vec3 targetPos = originalPosition - frontPos + startPos;
  Log::Info("orig: " + Str(originalPosition) + " stones[0] " + Str(frontPos));
  Log::Info("POSDIFF: " + Str(originalPosition - frontPos) + " targetpos: " + Str(targetPos));
  while (Time::time - start < duration) {
    float f = std::clamp(static_cast<float>((Time::time - start) / duration), 0.0f, 1.0f);
    Vec3 e{LerpAngle(startRot.x, targetRot.x, f), LerpAngle(startRot.y, targetRot.y, f),
           LerpAngle(startRot.z, targetRot.z, f)};
    transform().SetEulerAngles(e);
    transform().SetPosition(startPos + (targetPos - startPos) * f);
    co_await NextFrame();
  }
  // The loop can end before f reaches 1, so the exact end pose is set here.
  transform().SetEulerAngles(targetRot);
  transform().SetPosition(targetPos);
}

void RequirementCounterStack::OnDestroy() {
  if (subscribed_) EventDispatcher::TilesCollected.Unsubscribe(this, &RequirementCounterStack::TilesCollected);
  subscribed_ = false;
}

}  // namespace velmora
