#include "game/behaviours/Level01.h"

#include <cmath>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/render/TextLabel.h"
#include "game/goals/RequirementCounter.h"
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

}  // namespace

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

void Level01::OnDestroy() {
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
      const Vec3 p = counter->transform().Position();
      if (!Assets::HasTemplate(effectTemplate) || !Assets::HasTemplate(textTemplate)) {
        Log::Warning("Level01: no tutorial templates");
        return;
      }
      GameObject* e = Assets::Instantiate(effectTemplate);
      e->transform().SetPosition(p + Vec3{0, 0, -2});
      effect = e;
      GameObject* t = Assets::Instantiate(textTemplate);
      t->transform().SetPosition(p + Vec3{0, 1, -2});
      text = t;
      textLabel = t->GetComponent<TextLabel>();
      if (!textLabel)
        if (Transform* child = t->transform().Find("Text")) textLabel = child->gameObject()->GetComponent<TextLabel>();
      if (TextLabel* l = textLabel.Get()) l->text = requirementText;
      state = State::RequirementHint;
      Log::Info("Tutorial: requirement hint");
      break;
    }
    case State::RequirementHint:
      if (GameObject* t = text.Get()) t->transform().SetPosition({2, 2, -1});
      if (TextLabel* l = textLabel.Get()) l->text = slideText;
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
  const float t = std::fmod(Now(), 2.0f);
  if (GameObject* g = text.Get()) {
    const float s = textZoomCurve.Evaluate(t);
    g->transform().SetLocalScale({s, s, s});
  }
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
  if (PlayerData* pd = PlayerData::Instance()) pd->SeenTutorial(0);
  Log::Info("Tutorial: done");
  if (GameObject* e = effect.Get()) Destroy(e);
  if (GameObject* t = text.Get()) Destroy(t);
}

}  // namespace velmora
