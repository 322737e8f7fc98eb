#include "game/behaviours/Level01.h"

#include <algorithm>
#include <cmath>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "game/dialogs/Motion.h"
#include "game/goals/RequirementCounter.h"
#include "game/goals/Timer.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameManager.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Level01);

namespace {

float Now() { return static_cast<float>(Time::time); }

RequirementCounter* FirstCounter() {
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->requirementCounters.empty()) return nullptr;
  return gm->requirementCounters.front().Get();
}

// A point `depth` in front of p toward the camera, on the line of sight through p: straight
// along z, a perspective view would show the marker and its text off the counter. Never
// nearer than half way to the camera.
Vec3 InFrontOf(Vec3 p, float depth) {
  Camera* cam = Camera::Main();
  if (!cam || cam->orthographic) return p + Vec3{0, 0, -depth};
  const Vec3 c = cam->transform().Position();
  const float gap = p.z - c.z;
  if (gap <= 0) return p + Vec3{0, 0, -depth};
  return p + (c - p) * (std::min(depth, gap * 0.5f) / gap);
}

}  // namespace

void Level01::PlaceRequirementHint() {
  RequirementCounter* counter = FirstCounter();
  if (!counter) return;
  const Vec3 p = counter->transform().Position();
  // A hanging counter's sign swings below its hook: the marker rings the sign.
  Transform* sign = counter->transform().Find("Counter");
  const Vec3 ringed = sign ? sign->Position() : p;
  if (GameObject* e = effect.Get()) e->transform().SetPosition(InFrontOf(ringed, 2));
  GameObject* t = text.Get();
  if (!t) return;
  t->transform().SetPosition(InFrontOf(p + Vec3{0, 1, 0}, 2));
  // The camera fits the counters to the top of the window, leaving no room above them: then
  // the text goes under the sign, clear of the marker's ring.
  Camera* cam = Camera::Main();
  TextLabel* label = textLabel.Get();
  if (!cam || !label) return;
  const float halfHeight = 0.5f * label->characterSize * textZoomCurve.Evaluate(1);
  const Vec3 top = cam->WorldToScreenPoint(t->transform().Position() + Vec3{0, halfHeight, 0});
  if (top.y > static_cast<float>(cam->pixelHeight())) t->transform().SetPosition(InFrontOf(ringed - Vec3{0, 1.5f, 0}, 2));
}

void Level01::Start() {
  EventDispatcher::TilesCollected.Subscribe(this, &Level01::TilesCollected);
  subscribed_ = true;
  PlayerData* pd = PlayerData::Instance();
  PlayerData::LevelData* record = pd ? pd->LevelDataFor(0) : nullptr;
  if (record && record->tutorialShown) {
    state = State::Done;
    return;
  }
  GameManager::ResumedPlaying.Subscribe(this, &Level01::Resume);
  resumeSubscribed_ = true;
  textZoomCurve.wrap = Curve::Wrap::PingPong;
  slideAnimCurveX.AddKey(1, 0);
  state = State::Idle;
  // The first hint comes up at once, beside the welcome pages, so a new player sees what to
  // collect while reading them. Its half second starts when play does; the pages' taps turn
  // pages only. A level that starts playing without pages raises no resume, so this also
  // starts the tutorial there.
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  const bool underPages = gm->GameState() == GameManager::State::StartDialog;
  Resume();
  waitingForPlay_ = underPages && state == State::RequirementHint;
}

void Level01::HoldClock(bool hold) {
  if (GameManager* gm = GameManager::Instance())
    if (Timer* t = gm->timer.Get()) t->held = hold;
}

void Level01::OnDestroy() {
  HoldClock(false);
  if (subscribed_) EventDispatcher::TilesCollected.Unsubscribe(this, &Level01::TilesCollected);
  if (resumeSubscribed_) GameManager::ResumedPlaying.Unsubscribe(this, &Level01::Resume);
}

void Level01::Resume() {
  stateTime = Now();
  if (waitingForPlay_) {
    waitingForPlay_ = false;  // the pages closed: the hint stays, and its clock starts now
    return;
  }
  switch (state) {
    case State::Idle: {
      RequirementCounter* counter = FirstCounter();
      if (!counter) {
        Log::Warning("Level01: no requirement counter to point at");
        return;
      }
      if (!Assets::HasTemplate(effectTemplate) || !Assets::HasTemplate(textTemplate)) {
        Log::Warning("Level01: no tutorial templates");
        return;
      }
      effect = Assets::Instantiate(effectTemplate);
      GameObject* t = Assets::Instantiate(textTemplate);
      text = t;
      textLabel = t->GetComponent<TextLabel>();
      if (!textLabel)
        if (Transform* child = t->transform().Find("Text")) textLabel = child->gameObject()->GetComponent<TextLabel>();
      if (TextLabel* l = textLabel.Get()) l->Localize(std::string(requirementText));
      PlaceRequirementHint();
      state = State::RequirementHint;
      Log::Info("Tutorial: requirement hint");
      break;
    }
    case State::RequirementHint:
      if (GameObject* t = text.Get()) t->transform().SetPosition({2, 2, -1});
      if (TextLabel* l = textLabel.Get()) l->Localize(std::string(slideText));
      if (GameObject* e = effect.Get()) e->transform().SetPosition({0, 0.5f, -0.2f});
      state = State::SlidingHint;
      Log::Info("Tutorial: sliding hint");
      break;
    case State::SlidingHint:
    case State::Done:
      break;
  }
}

void Level01::Update() {
  if (state != State::RequirementHint && state != State::SlidingHint) return;
  HoldClock(true);
  const float t = std::fmod(Now(), 2.0f);
  if (GameObject* g = text.Get()) {
    const float s = 1 + (textZoomCurve.Evaluate(t) - 1) * Motion::Share();
    g->transform().SetLocalScale({s, s, s});
  }
  // The camera still moves while the level opens.
  if (state == State::RequirementHint) PlaceRequirementHint();
  if (state == State::SlidingHint)
    if (GameObject* e = effect.Get()) e->transform().SetPosition({slideAnimCurveX.Evaluate(t), slideAnimCurveY.Evaluate(t), -0.2f});
  if (!waitingForPlay_ && Now() - stateTime >= minStateDuration && Input::GetPointerDown() &&
      state == State::RequirementHint)
    Resume();
}

void Level01::TilesCollected(const std::string& sprite, int) {
  if (state != State::SlidingHint) return;
  RequirementCounter* counter = FirstCounter();
  const Sprite* required = counter ? counter->GetSprite() : nullptr;
  if (!required || required->name != sprite) return;
  state = State::Done;
  HoldClock(false);
  if (PlayerData* pd = PlayerData::Instance()) pd->SeenTutorial(0);
  Log::Info("Tutorial: done");
  if (GameObject* e = effect.Get()) Destroy(e);
  if (GameObject* t = text.Get()) Destroy(t);
}

}  // namespace velmora
