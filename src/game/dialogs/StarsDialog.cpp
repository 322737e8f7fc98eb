/*
 * Fills the win dialog once in Start and leaves it through a single resume event. Start picks the
 * coin texts by where the level came from: ShowOutsideCoins for a level from outside the chapters,
 * ShowCoins with the stored best for the rest. It also decides whether a next level can be offered
 * and lights the stars. Update turns the earned stars and, with the automatic player on, answers
 * after a delay. NextLevel and the automatic answer both end in Close, where closed_ lets only the
 * first through.
 */
#include "game/dialogs/StarsDialog.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "game/dialogs/AutoAnswer.h"
#include "game/dialogs/DialogZoom.h"
#include "game/dialogs/Motion.h"
#include "engine/ui/Text.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameHooks.h"
#include "game/play/GameManager.h"
#include "game/play/LevelHandOff.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(StarsDialog);

void StarsDialog::Start() {
  openedAt_ = Time::unscaledTime;
  int next = -1;
  if (GameManager* gm = GameManager::Instance(); gm && gm->outside) {
    ShowOutsideCoins(gm->coins ? GameHooks::GetCoins(gm->coins.Get()) : 0);
    if (LevelHandOff::run.source == LevelHandOff::Source::Trial)
      if (Transform* label = transform().Find("Panel/Continue/Label"))
        if (Text* t = label->gameObject()->GetComponent<Text>()) t->Localize(std::string(N_("Back to the editor")));
  } else if (gm) {
    // The record must still hold the best from before this win: were it updated already, collected
    // would equal it and ShowCoins would show a replay without gain.
    ShowCoins(gm->coins ? GameHooks::GetCoins(gm->coins.Get()) : 0, GameHooks::RecordFor(gm->currentLevelIndex).bestCoins);
    // With 10 levels, index 8 offers 9, while index 9 leaves next at -1 and the button hidden.
    if (gm->currentLevelIndex + 1 < GameHooks::LevelCount()) next = gm->currentLevelIndex + 1;
  }
  if (GameObject* b = nextButton.Get()) b->SetActive(next >= 0);
  for (int i = 0; i < 3; ++i) {
    Log::Info("set star sprite " + std::to_string(i) + " value: " + std::to_string(stars));
    Image* img = starImages[static_cast<size_t>(i)].Get();
    if (!img) continue;
    if (i < stars) {
      img->sprite = starSprite;
      img->color = Color{1, 1, 1, 1};
    } else {
      img->sprite = noStarSprite;
      img->color = Color{0.5f, 0.5f, 0.5f, 1};
    }
  }
}

void StarsDialog::Update() {
  // 100 units a second, or 25 with reduced motion, whose share is 0.25.
  const float turn = 100 * Time::unscaledDeltaTime * Motion::Share();
  for (int i = 0; i < 3 && i < stars; ++i)
    if (Image* img = starImages[static_cast<size_t>(i)].Get()) img->transform().Rotate({0, 0, turn});

  if (AutoAnswer::enabled && !answered_ && Time::unscaledTime - openedAt_ >= AutoAnswer::delay) {
    answered_ = true;
    if (DialogZoom* zoom = gameObject()->GetComponentInChildren<DialogZoom>()) zoom->Close();
    Close();
  }
}

void StarsDialog::Close() {
  // Either control answers once: a second resume would pass the dialogs that follow a win.
  if (closed_) return;
  closed_ = true;
  EventDispatcher::EmitGameResumed();
}

void StarsDialog::NextLevel() {
  // Noted before Close, because the event it emits lets the game move on.
  if (GameManager* gm = GameManager::Instance(); gm && !gm->outside && gm->currentLevelIndex + 1 < GameHooks::LevelCount())
    LevelHandOff::offerOnMap = gm->currentLevelIndex + 1;
  Close();
}

void StarsDialog::ShowOutsideCoins(int collected) {
  // The count only selects the plural form; a negative number cast to unsigned would turn huge,
  // hence the clamp.
  const auto count = static_cast<unsigned long>(std::max(0, collected));
  if (coinsText)
    coinsText->Localize([=] { return Printf(_n("%s collected", "%s collected", count), Language::Number(collected).c_str()); });
  if (bestText) bestText->Localize(std::string(N_("Levels from outside the chapters pay no coins")));
}

void StarsDialog::ShowCoins(int collected, int bestBefore) {
  auto count = [](int n) { return static_cast<unsigned long>(std::max(0, n)); };
  auto number = [](int n) { return Language::Number(n); };
  // 50 against a best of 30 shows "+20 coins" and "New best: 50 (was 30)"; against 0 it shows "+50
  // coins" and "Best: 50".
  if (collected > bestBefore) {
    const int gained = collected - bestBefore;
    if (coinsText)
      coinsText->Localize([=] { return Printf(_n("+%s coin", "+%s coins", count(gained)), number(gained).c_str()); });
    if (bestText)
      bestText->Localize([=] {
        return bestBefore > 0 ? Printf(_("New best: %s (was %s)"), number(collected).c_str(), number(bestBefore).c_str())
                              : Printf(_("Best: %s"), number(collected).c_str());
      });
  } else if (bestBefore == 0) {
    // Here collected is zero or less, as more would have beaten a best of 0.
    if (coinsText) coinsText->Localize(std::string(N_("No coins this time")));
    if (bestText) bestText->Localize(std::string(N_("Collect some to count the level as passed")));
  } else {
    // A replay pays only what beats the best.
    if (coinsText)
      // TRANSLATORS: beside a coin: the coins a replay collected, which earn nothing.
      coinsText->Localize([=] { return Printf(_n("%s collected", "%s collected", count(collected)), number(collected).c_str()); });
    if (bestText)
      bestText->Localize([=] { return Printf(_("Your best, %s, stands: beat it to earn coins"), number(bestBefore).c_str()); });
  }
}

}  // namespace velmora
