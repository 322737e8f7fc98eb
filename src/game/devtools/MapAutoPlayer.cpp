#include "game/devtools/MapAutoPlayer.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIRect.h"
#include "game/dialogs/AutoAnswer.h"
#include "game/navigation/Chapter.h"
#include "game/navigation/LevelSet.h"
#include "game/navigation/LevelStone.h"
#include "game/navigation/LoadingScreen.h"
#include "game/navigation/UnlockChapter.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PowerupBuyable.h"
#include "game/profile/PurchaseAsk.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(MapAutoPlayer);

namespace {
// The control must carry a UIRect.
Vec2 CentreOf(GameObject* control) {
  Rect r = control->GetComponent<UIRect>()->ScreenRect();
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

GameObject* Active(const char* name) {
  GameObject* g = GameObject::Find(name);
  return g && g->ActiveInHierarchy() ? g : nullptr;
}

// Returns the control only when it is shown and its button accepts input, so callers can click the
// result at once. A null root gives null, which lets the result of Active be passed straight in.
GameObject* ControlIn(GameObject* root, const char* path) {
  Transform* t = root ? root->transform().Find(path) : nullptr;
  if (!t || !t->gameObject()->ActiveInHierarchy()) return nullptr;
  Button* b = t->gameObject()->GetComponent<Button>();
  return b && b->IsInteractable() ? t->gameObject() : nullptr;
}
}  // namespace

void MapAutoPlayer::ClickControl(GameObject* control) {
  // Down and up land on the same point, so the pair reads as a click and not as a drag.
  const Vec2 p = CentreOf(control);
  Input::InjectPointerDown(p);
  Input::InjectPointerUp(p);
}

void MapAutoPlayer::ClickWorld(GameObject* object) {
  Camera* cam = Camera::Main();
  if (!cam) return;
  // A map that scrolls may have the stone out of view, as a player would scroll to it.
  if (LevelSet* map = GameObject::FindObjectOfType<LevelSet>())
    if (auto* stone = object->GetComponent<LevelStone>()) map->Reveal(stone);
  // Projected after Reveal, since scrolling changes where the stone appears on screen.
  const Vec3 p = cam->WorldToScreenPoint(object->transform().Position());
  Input::InjectPointerDown({p.x, p.y});
  Input::InjectPointerUp({p.x, p.y});
}

void MapAutoPlayer::Update() {
  // Unscaled time keeps the pace even when game time is stopped.
  if (Time::unscaledTime - lastStep_ < stepDelay) return;
  if (LoadingScreen* l = LoadingScreen::Instance(); l && l->Loading()) return;
  if (Act()) lastStep_ = Time::unscaledTime;
}

bool MapAutoPlayer::Act() {
  const std::string& scene = SceneManager::ActiveScene();
  if (scene == "Intro") {
    if (GameObject* skip = ControlIn(Active("IntroOverlay"), "Skip")) {
      Log::Info("Autoplay: skipping the intro");
      ClickControl(skip);
      return true;
    }
    return false;
  }
  if (scene != "LevelSelect") return false;
  LevelSet* map = GameObject::FindObjectOfType<LevelSet>();
  return map && OnMap(map);
}

bool MapAutoPlayer::OnMap(LevelSet* map) {
  if (PlayerData* pd = PlayerData::Instance(); pd && reportedAt_ != SceneManager::LoadCount()) {
    reportedAt_ = SceneManager::LoadCount();
    // No record past the chapters' last level: a game won to its end stops the count there.
    auto isWon = [pd](int i) {
      const PlayerData::LevelData* r = pd->LevelDataFor(i);
      return r && r->bestCoins > 0;
    };
    int won = 0;
    while (isWon(won)) ++won;
    Log::Info("Autoplay: on the map with " + std::to_string(pd->coins()) + " coins, " + std::to_string(pd->diamonds()) +
              " diamonds and " + std::to_string(pd->TotalStars()) + " stars; levels 1 to " + std::to_string(won) + " won");
    if (quitOnceWon >= 0 && isWon(quitOnceWon)) {
      Log::Info("Autoplay: level " + std::to_string(quitOnceWon) + " won, quitting");
      App::Quit();
      return true;
    }
  }
  // The consent form stands over everything, the title layer too when an earlier run confirmed
  // the age but never answered it.
  if (GameObject* consent = Active("OnlyNecessary")) {
    if (Button* b = consent->GetComponent<Button>(); b && b->IsInteractable()) {
      Log::Info("Autoplay: answering the consent form");
      ClickControl(consent);
    }
    return true;
  }
  if (GameObject* play = ControlIn(Active("MainMenuLayer"), "Play")) {
    Log::Info("Autoplay: leaving the title layer");
    ClickControl(play);
    return true;
  }
  // Topmost first: the age question (whose answer leads to the consent form), then the daily
  // reward.
  if (GameObject* d = Active("AgeDialog")) {
    // An adult's age on the slider, then confirm.
    if (Transform* t = d->transform().Find("Panel/AgeSlider")) {
      GameObject* slider = t->gameObject();
      Slider* sl = slider->GetComponent<Slider>();
      if (sl && sl->value() < 18) {
        Rect r = slider->GetComponent<UIRect>()->ScreenRect();
        const Vec2 p{r.x + r.width * 0.7f, r.y + r.height * 0.5f};
        Log::Info("Autoplay: choosing an age");
        Input::InjectPointerDown(p);
        Input::InjectPointerUp(p);
        return true;
      }
    }
    if (GameObject* confirm = ControlIn(d, "Panel/Confirm")) {
      Log::Info("Autoplay: confirming an age");
      ClickControl(confirm);
    }
    return true;
  }
  if (GameObject* d = Active("DailyRewardDialog")) {
    // Today's item is the one whose take control is live; without one the dialog is closing.
    for (Button* b : d->GetComponentsInChildren<Button>())
      if (b->gameObject()->name == "Take" && b->IsInteractable()) {
        Log::Info("Autoplay: taking the daily reward");
        ClickControl(b->gameObject());
        return true;
      }
    if (GameObject* close = ControlIn(d, "Panel/Close")) ClickControl(close);
    return true;
  }
  // Over the dialog that sells: a purchase the player chose goes through, a shortfall is taken in.
  if (GameObject* d = Active("PurchaseAskDialog")) {
    auto* ask = d->GetComponent<PurchaseAsk>();
    if (GameObject* c = ControlIn(d, ask && ask->Confirming() ? "Panel/Answer" : "Panel/Dismiss")) {
      Log::Info(ask && ask->Confirming() ? "Autoplay: confirming the purchase" : "Autoplay: taking in the shortfall");
      ClickControl(c);
    }
    return true;
  }
  if (GameObject* d = Active("PowerupDialog")) {
    if (GameObject* play = ControlIn(d, "Panel/Play")) {
      Log::Info("Autoplay: play");
      ClickControl(play);
    }
    return true;
  }
  if (GameObject* d = Active("UnlockChapterDialog")) {
    auto* u = d->GetComponent<UnlockChapter>();
    PowerupBuyable* row = u ? u->buyPowerup.Get() : nullptr;
    if (row && row->BuyEnabled()) {
      Log::Info("Autoplay: opening the next chapter with diamonds");
      ClickControl(row->buyButton.Get());
    } else if (GameObject* close = ControlIn(d, "Panel/Close")) {
      ClickControl(close);
    }
    return true;
  }
  if (AutoAnswer::ads)
    if (GameObject* watch = ControlIn(Active("NoLifeDialog"), "Panel/WatchAd")) {
      Log::Info("Autoplay: watching an ad for a life");
      ClickControl(watch);
      return true;
    }
  for (const char* name : {"NoLifeDialog", "NotAvailableDialog", "ShopDialog"})
    if (GameObject* d = Active(name)) {
      if (GameObject* close = ControlIn(d, "Panel/Close"))
        ClickControl(close);
      else if (GameObject* ok = ControlIn(d, "Panel/Ok"))
        ClickControl(ok);
      return true;
    }
  PlayerData* pd = PlayerData::Instance();
  if (pd && pd->lifes() == 0) {
    if (!waitingForLife_) Log::Info("Autoplay: no lives left, waiting on the map for the next one");
    waitingForLife_ = true;
    return false;
  }
  waitingForLife_ = false;
  if (!map->canSelect) return false;
  LevelStone* marked = nullptr;
  for (auto& st : map->levelStones)
    if (st && st->Marked()) marked = st.Get();
  if (!marked) return false;
  LevelStone* target = marked;
  if (marked->LevelData().bestCoins > 0) {
    // The marked level is won: the next chapter is shut, or open but not the one shown. Go
    // there once per visit (a shut one opens if the diamonds allow), else earn stars on this
    // chapter's weakest level.
    const size_t next = static_cast<size_t>(map->selectedChapterIndex + 1);
    if (triedAt_ != SceneManager::LoadCount() && next < map->chapters.size() && map->chapters[next]) {
      triedAt_ = SceneManager::LoadCount();
      GameObject* arrow = map->nextChapterControl.Get();
      if (arrow && arrow->ActiveInHierarchy()) {
        Log::Info("Autoplay: trying the next chapter");
        ClickControl(arrow);
        return true;
      }
    }
    for (auto& st : map->levelStones)
      if (st && st->available() && st->LevelData().stars < target->LevelData().stars) target = st.Get();
  }
  Log::Info("Autoplay: choosing level " + std::to_string(target->index()));
  ClickWorld(target->gameObject());
  return true;
}

}  // namespace velmora
