/*
 * Drives the game into one chosen pose and leaves it there. Update runs from frame to frame and
 * picks a path by the static pose: the early age question, a pose on the map, or a pose inside a
 * level. On the map the greetings are cleared first, and each one cleared restarts the wait in
 * greetedAt_ that OverTheMap sits out. In a level the start pages are closed, play runs for
 * settleSeconds, and then the pose is struck. done_ is shared by these paths and keeps the final
 * step from running twice.
 */
#include "game/devtools/ScreenPose.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/os/OS.h"
#include "engine/ui/Button.h"
#include "game/dialogs/AgeDialog.h"
#include "game/dialogs/ContinueDialog.h"
#include "game/dialogs/DialogHandler.h"
#include "game/play/EventDispatcher.h"
#include "game/navigation/LevelSet.h"
#include "game/navigation/LevelStone.h"
#include "game/navigation/MainMenuLayer.h"
#include "game/play/GameManager.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FieldQuery.h"
#include "game/profile/DailyReward.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(ScreenPose);

// Matching is exact, case included. An unknown name leaves out untouched, so whatever the caller
// had put there stays.
bool ScreenPose::Parse(const std::string& name, Pose& out) {
  if (name == "selection") out = Pose::Selection;
  else if (name == "pause") out = Pose::Pause;
  else if (name == "won") out = Pose::Won;
  else if (name == "lost") out = Pose::Lost;
  else if (name == "map") out = Pose::Map;
  else if (name == "age") out = Pose::Age;
  else if (name == "shop") out = Pose::Shop;
  else if (name == "settings") out = Pose::Settings;
  else if (name == "ready") out = Pose::Ready;
  else return false;
  return true;
}

namespace {

// Presses the control at path under the map's overlay, as a click would.
bool Press(const char* path) {
  // A missing overlay, a wrong path, an inactive control or one without a Button all give false,
  // so callers can simply try again on a later frame.
  GameObject* overlay = GameObject::Find("CanvasOverlay");
  Transform* t = overlay ? overlay->transform().Find(path) : nullptr;
  auto* b = t && t->gameObject()->ActiveInHierarchy() ? t->gameObject()->GetComponent<Button>() : nullptr;
  return b && b->Press();
}

// Compares squared lengths, which saves the root. Stones one unit apart give 1 < 1.5625 and count;
// a diagonal step of one by one gives 2 and does not.
bool Neighbours(GameObject* a, GameObject* b) {
  const Vec3 d = b->transform().Position() - a->transform().Position();
  return d.SqrLength() < 1.25f * 1.25f;
}

// The longest run of neighbouring selectable stones of one kind from each start, up to five.
std::vector<GameObject*> LongestRun(const std::vector<GameObject*>& tiles) {
  // Each run grows only from its last stone. Where several neighbours fit, the last one in tile
  // order is taken, and the choice is not revisited.
  std::vector<GameObject*> best;
  for (GameObject* start : tiles) {
    auto* c0 = start->GetComponent<ClickHandler>();
    if (!c0 || !c0->isSelectable()) continue;
    std::vector<GameObject*> run{start};
    while (run.size() < 5) {
      GameObject* next = nullptr;
      for (GameObject* t : tiles) {
        auto* c = t->GetComponent<ClickHandler>();
        if (!c || !c->isSelectable() || c->type() != c0->type() || !Neighbours(run.back(), t)) continue;
        bool taken = false;
        // Without this check a run could step back onto itself: its last stone lies at distance 0
        // from itself and would pass as its own neighbour.
        for (GameObject* r : run) taken = taken || r == t;
        if (!taken) next = t;
      }
      if (!next) break;
      run.push_back(next);
    }
    // Strictly longer, so among equal runs the one found first is kept.
    if (run.size() > best.size()) best = run;
  }
  return best;
}

}  // namespace

void ScreenPose::HoldSelection() {
  GameManager* gm = GameManager::Instance();
  std::vector<GameObject*> tiles;
  FieldQuery::TaggedTiles(tiles);
  std::vector<GameObject*> run = LongestRun(tiles);
  // An empty run has to stop here, since front() below needs at least one stone. Update has
  // already made sure that there is a game manager.
  if (run.empty() || !gm->TileSelectionClick) {
    Log::Warning("Pose: no stones to select");
    return;
  }
  // Pressed on the first and slid over the rest, never let go: the selection stays held.
  gm->TileSelectionClick(run.front());
  for (size_t i = 1; i < run.size(); ++i)
    if (gm->TileSelectionSlide) gm->TileSelectionSlide(run[i]);
  Log::Info("Pose: a slide of " + std::to_string(run.size()) + " held");
}

void ScreenPose::PastTheMapsGreetings() {
  if (auto* title = GameObject::FindObjectOfType<MainMenuLayer>(); title && title->gameObject()->ActiveInHierarchy()) {
    title->gameObject()->SetActive(false);  // what its Play button does
    greetedAt_ = Time::unscaledTime;
    Log::Info("Pose: past the title layer");
  }
  if (auto* age = GameObject::FindObjectOfType<AgeDialog>(); !ageGiven_ && age && age->gameObject()->ActiveInHierarchy()) {
    ageGiven_ = true;
    // The age goes in before confirm, which refuses to go on while the age is 0.
    age->setAgeText(30);
    age->confirm();
    greetedAt_ = Time::unscaledTime;
    Log::Info("Pose: an age given");
  }
  if (auto* reward = GameObject::FindObjectOfType<DailyReward>();
      !rewardClosed_ && reward && reward->gameObject()->ActiveInHierarchy()) {
    rewardClosed_ = true;
    reward->Close();
    greetedAt_ = Time::unscaledTime;
    Log::Info("Pose: the daily reward closed");
  }
  // The advertising consent question, which follows the age: answered with the smaller choice.
  if (GameObject* form = GameObject::Find("ConsentForm"); !consentAnswered_ && form)
    if (Transform* no = form->transform().Find("Panel/OnlyNecessary"))
      if (auto* b = no->gameObject()->GetComponent<Button>(); b && b->Press()) {
        // Set only once the press has taken effect, so a button that does not answer yet is tried
        // again on the next frame.
        consentAnswered_ = true;
        greetedAt_ = Time::unscaledTime;
        Log::Info("Pose: the consent question answered");
      }
}

// Passes the title layer but gives no age. With the age still at 0, confirm shows its hint and
// leaves the dialog open, which is the picture wanted.
void ScreenPose::AgeAskedTooSoon() {
  if (auto* title = GameObject::FindObjectOfType<MainMenuLayer>(); title && title->gameObject()->ActiveInHierarchy()) {
    title->gameObject()->SetActive(false);
    Log::Info("Pose: past the title layer");
  }
  auto* age = GameObject::FindObjectOfType<AgeDialog>();
  if (done_ || !age || !Press("Popups/AgeDialog/Panel/Confirm")) return;
  done_ = true;
  Log::Info("Pose: Confirm pressed before an age was given");
}

// Waits 1.5 seconds of unscaled time after the last greeting: one cleared at 10.0 holds this back
// until 11.5. If none was cleared, greetedAt_ is still 0 and the wait counts from time zero.
void ScreenPose::OverTheMap() {
  // The greetings close with an animation and the consent form may still follow.
  if (done_ || Time::unscaledTime - greetedAt_ < 1.5 || GameObject::Find("ConsentForm")) return;
  if (pose == Pose::Shop) {
    // Takes the result of the press, so the shop button is tried on later frames until it answers.
    done_ = Press("TopBarGroup/ShopButton");
    if (done_) Log::Info("Pose: the shop opened");
    return;
  }
  if (pose == Pose::Ready) {
    auto* set = GameObject::FindObjectOfType<LevelSet>();
    if (!set || !set->canSelect) return;
    for (auto& st : set->levelStones)
      if (st && st->Marked() && !done_) {
        // Set before the press and tested in the loop, so only the first marked stone is pressed
        // even if several are.
        done_ = true;
        st->Press();
        Log::Info("Pose: the dialog before level " + std::to_string(st->index() + 1) + " opened");
      }
    return;
  }
  // Only the settings pose gets this far: the shop and ready poses have returned above, and Update
  // keeps the map and age poses out.
  if (!Press("TopBarGroup/SettingsButton")) return;
  done_ = true;
  // A computer with nothing to open a page with: the link has to say so.
  OS::SetUrlOpener("false");
  if (Press("Popups/SettingsDialog/Panel/Privacy")) Log::Info("Pose: the settings opened, their privacy link followed");
}

void ScreenPose::Update() {
  // Tested before OnTheMap, which also holds for this pose: the greetings would otherwise fill in
  // an age.
  if (pose == Pose::Age) {
    AgeAskedTooSoon();
    return;
  }
  if (OnTheMap()) {
    PastTheMapsGreetings();
    if (pose != Pose::Map) OverTheMap();
    return;
  }
  GameManager* gm = GameManager::Instance();
  if (done_ || !gm || pose == Pose::None) return;
  if (gm->GameState() == GameManager::State::StartDialog) {
    // Closing the pages resumes the game; the pose itself waits for a later frame that finds the
    // state at Playing.
    if (auto* h = GameObject::FindObjectOfType<DialogHandler>(); h && h->IsOpen()) h->HideDialog();
    return;
  }
  if (gm->GameState() != GameManager::State::Playing) return;
  // A negative value means play has not been seen yet. The start is noted once: with play first
  // seen at 12.0 and the default 3 seconds, the pose comes at 15.0 or just after.
  if (playingSince_ < 0) playingSince_ = Time::unscaledTime;
  if (Time::unscaledTime - playingSince_ < settleSeconds) return;
  // Set ahead of the switch, so a pose that finds nothing to do is not tried again either.
  done_ = true;
  switch (pose) {
    case Pose::Selection:
      HoldSelection();
      break;
    case Pose::Pause:
      EventDispatcher::EmitGamePaused();
      break;
    // The state is tested along with the count, so the loop also ends as soon as the level leaves
    // Playing.
    case Pose::Won:
      while (gm->GameState() == GameManager::State::Playing && gm->requirementCount > 0) gm->RequirementFulfilled(nullptr);
      break;
    case Pose::Lost:
      // Out of time, the continue declined: the failure pages.
      gm->TimeOut();
      if (auto* offer = GameObject::FindObjectOfType<ContinueDialog>()) Destroy(offer->gameObject());
      gm->TimeOut();
      break;
    default:
      break;
  }
}

}  // namespace velmora
