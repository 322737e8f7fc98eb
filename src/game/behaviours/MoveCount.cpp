/*
 * Keeps a move budget that collections spend, and calls a time-out when it is gone with goals
 * still open. Start takes the budget from the level's requirement list; afterwards two events
 * drive everything, TilesCollected spending a move and ContinuePlay refilling. The verdict reads
 * the requirement counters' remaining amounts, so it depends on this handler running before
 * theirs.
 */
#include "game/behaviours/MoveCount.h"

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/TextLabel.h"
#include "game/dialogs/ContinueDialog.h"
#include "game/goals/RequirementCounter.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameManager.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(MoveCount);

void MoveCount::Start() {
  // Subscribed before the requirement counters, which start after this: a move is judged on
  // the counters as they stood before the collection.
  EventDispatcher::TilesCollected.Subscribe(this, &MoveCount::TilesCollected);
  ContinueDialog::ContinuePlay.Subscribe(this, &MoveCount::Continued);
  subscribed_ = true;
  GameObject* counter = Assets::HasTemplate(counterTemplate) ? Assets::Instantiate(counterTemplate) : nullptr;
  if (counter) {
    // Beside the goal counters, where the camera keeps it in view at any window shape; alone
    // (no level controller) at its own place.
    GameManager* gm = GameManager::Instance();
    if (gm && gm->level) counterPosition = gm->HangSign(counter);
    else counter->transform().SetPosition(counterPosition);
    if (Transform* t = counter->transform().Find("Text")) countText = t->gameObject()->GetComponent<TextLabel>();
  } else {
    Log::Warning(std::string("MoveCount: no counter template ") + counterTemplate);
  }
  GameManager* gm = GameManager::Instance();
  // Without a level the budget is 0: the first collection takes it to -1, past the test for
  // exactly zero, so no time-out follows.
  stepsLeft = gm && gm->level ? BudgetFor(*gm->level) : 0;
  Log::Info("MoveCount: " + std::to_string(stepsLeft) + " moves");
  Show();
}

int MoveCount::BudgetFor(const Level& level) {
  int sum = 0;
  for (const auto& part : level.requirementList) sum += part.amount;
  // Whole-number division rounds down: 25 tiles asked for give 75 / 2 = 37 moves.
  return sum * 3 / 2;
}

void MoveCount::OnDestroy() {
  if (!subscribed_) return;
  EventDispatcher::TilesCollected.Unsubscribe(this, &MoveCount::TilesCollected);
  ContinueDialog::ContinuePlay.Unsubscribe(this, &MoveCount::Continued);
}

void MoveCount::Show() {
  if (TextLabel* t = countText.Get()) t->text = std::to_string(stepsLeft);
}

void MoveCount::Continued() {
  // Replaces the count rather than adding to it, so a count that went below zero is forgotten.
  stepsLeft = continueMoves;
  Show();
}

void MoveCount::TilesCollected(const std::string& type, int count) {
  --stepsLeft;
  Show();
  // Collections arriving after zero make the count negative and stop here, so one spent budget
  // emits at most one time-out.
  if (stepsLeft != 0) return;
  GameManager* gm = GameManager::Instance();
  int sum = 0, open = 0;
  std::string openType;
  if (gm)
    for (const auto& ref : gm->requirementCounters) {
      RequirementCounter* c = ref.Get();
      if (!c || c->remaining < 1) continue;
      sum += c->remaining;
      ++open;
      if (const Sprite* s = c->GetSprite()) openType = s->name;
    }
  if (open == 0) return;
  // With one counter open at 3, a last move of 4 matching tiles finishes it; with two open, time
  // runs out.
  if (open == 1 && openType == type && count >= sum) {
    Log::Info("MoveCount: the last move completes the level");
    return;
  }
  Log::Info("MoveCount: out of moves");
  EventDispatcher::EmitTimeOut();
}

}  // namespace velmora
