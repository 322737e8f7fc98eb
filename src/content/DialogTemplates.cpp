// The dialogs built in code: the story dialog, the success, double-coins and continue dialogs,
// and the pause dialog with its confirmation. Each pop-up is a full-screen root that dims and
// blocks the field, holding a "Panel" that zooms in and out.
//
// Index: story dialog · stars · double coins · continue · pause and confirm ·
// registration.
#include <functional>
#include <string>

#include "content/DialogKit.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "game/audio/AudioManager.h"
#include "game/dialogs/ConfirmDialog.h"
#include "game/dialogs/ContinueDialog.h"
#include "game/dialogs/DialogEvents.h"
#include "game/dialogs/DialogHandler.h"
#include "game/dialogs/DialogZoom.h"
#include "game/dialogs/DoubleCoins.h"
#include "game/dialogs/Pause.h"
#include "game/dialogs/StarsDialog.h"

namespace velmora {

namespace {

using namespace dialogkit;

// ---- story dialog ----

// The panel stands centred above the level's bottom row of controls with the speaker at its
// left end, so the pair fits the narrowest window; the buttons sit inside the panel.
GameObject* BuildStoryDialog() {
  GameObject* root = UI::CreateElement("StoryDialog", nullptr);
  root->GetComponent<UIRect>()->Stretch();
  GameObject* blocker = UI::CreateElement("Blocker", root);
  blocker->GetComponent<UIRect>()->Stretch();
  AddImage(blocker, nullptr)->color = Color{0, 0, 0, 0};
  blocker->SetActive(false);

  // Tall enough for six lines at the smallest size: a story page runs to about 190 letters.
  GameObject* panel = Element("Panel", root, {0.5f, 0}, {0, 260}, {760, 300});
  panel->GetComponent<UIRect>()->fitInParent = true;
  AddImage(panel, "panel", true);
  GameObject* character = Element("Character", panel, {0, 1}, {10, 80}, {190, 230});
  character->GetComponent<UIRect>()->pivot = {0, 1};
  Image* pic = AddImage(character, "gem-purple");
  pic->preserveAspect = true;
  pic->raycastTarget = false;
  GameObject* text = Element("Text", panel, {0.5f, 0.5f}, {95, 40}, {530, 180});
  AddText(text, "", 34);
  GameObject* buttons = Element("Buttons", panel, {0.5f, 0}, {0, 52}, {760, 10});

  DialogHandler* h = root->AddComponent<DialogHandler>();
  // The speaker rides on the panel; the handler wakes once the template is complete.
  h->character = pic;
  h->blocker = blocker;
  root->AddComponent<CanvasGroup>()->interactable = false;
  Button* skip = MakeButton("Skip", buttons, {-245, 10}, {230, 70}, N_("Skip"), Look::Normal, h, [h] { h->HideDialog(); });
  skip->backAction = true;
  Button* next = MakeButton("Next", buttons, {245, 10}, {230, 70}, N_("Next"), Look::Green, h, [h] { h->Continue(); }, "icon-play");
  next->defaultFocus = true;
  h->skipLabel = skip->transform().Find("Label")->gameObject()->GetComponent<Text>();
  h->skipLabel->wrap = false;  // "To the map" on one line, shrunk in small windows
  h->nextLabel = next->transform().Find("Label")->gameObject()->GetComponent<Text>();
  return root;
}

// ---- stars ----

GameObject* BuildStarsDialog() {
  GameObject* root = DialogRoot("StarsDialog");
  GameObject* panel = Panel(root, {700, 540}, N_("Level complete!"));
  StarsDialog* d = root->AddComponent<StarsDialog>();
  d->starSprite = Assets::GetSprite("star");
  d->noStarSprite = Assets::GetSprite("star-empty");
  const float xs[3] = {-150, 0, 150};
  // Clear of the title and the coins below also while they turn.
  const float ys[3] = {45, 65, 45};
  for (int i = 0; i < 3; ++i) {
    std::string name = "Star" + std::to_string(i);
    const float side = i == 1 ? 120.0f : 100.0f;
    d->starImages[static_cast<size_t>(i)] = Picture(name, panel, "star-empty", {0.5f, 0.5f}, {xs[i], ys[i]}, {side, side});
  }
  Picture("CoinIcon", panel, "coin", {0.5f, 0.5f}, {-150, -62}, {44, 44});
  GameObject* coins = Element("Coins", panel, {0.5f, 0.5f}, {0, 0.5f}, {-118, -62}, {420, 48});
  d->coinsText = AddText(coins, "", 36, kTitle);
  d->coinsText->alignment = TextAnchor::MiddleLeft;
  // Two lines of room: a replay's note is long in small windows.
  GameObject* best = Element("Best", panel, {0.5f, 0.5f}, {0, -120}, {620, 60});
  d->bestText = AddText(best, "", 26);
  Ref<DialogZoom> zoom = panel->GetComponent<DialogZoom>();
  Button* map = MakeButton("Continue", panel, {-165, -205}, {300, 84}, N_("To the map"), Look::Normal, d, [d, zoom] {
    if (zoom) zoom->Close();
    d->Close();
  }, nullptr, true);
  map->backAction = true;
  Button* next = MakeButton("NextLevel", panel, {165, -205}, {300, 84}, N_("Next level"), Look::Green, d, [d, zoom] {
    if (zoom) zoom->Close();
    d->NextLevel();
  }, "icon-play", true);
  next->defaultFocus = true;
  d->nextButton = next->gameObject();
  return root;
}

// ---- double coins ----

GameObject* BuildDoubleCoinsDialog() {
  GameObject* root = DialogRoot("DoubleCoinsDialog");
  // 560 units tall: the overlay always has 600, so the panel never shrinks and the chest,
  // which stays when the panel goes (the coins fly into it), keeps its place between the
  // title and the coins.
  GameObject* panel = Panel(root, {700, 560}, N_("Double your coins?"));
  DoubleCoins* d = root->AddComponent<DoubleCoins>();

  d->coinChest = Picture("CoinChest", root, "coin", {0.5f, 0.5f}, {0, 105}, {120, 120});

  GameObject* plainIcon = Element("PlainCoin", panel, {0.5f, 0.5f}, {-190, -35}, {70, 70});
  AddImage(plainIcon, "coin")->raycastTarget = false;
  GameObject* plain = Element("NoAdText", panel, {0.5f, 0.5f}, {-80, -35}, {140, 70});
  d->noAdText = AddText(plain, "0", 48);
  GameObject* arrow = Element("Arrow", panel, {0.5f, 0.5f}, {20, -35}, {60, 70});
  AddText(arrow, ">", 48, kTitle);
  GameObject* doubledIcon = Element("DoubledCoin", panel, {0.5f, 0.5f}, {100, -35}, {70, 70});
  AddImage(doubledIcon, "coin")->raycastTarget = false;
  GameObject* doubled = Element("WithAdText", panel, {0.5f, 0.5f}, {210, -35}, {140, 70});
  d->withAdText = AddText(doubled, "0", 48, kTitle);

  MakeButton("WatchAd", panel, {150, -185}, {280, 84}, N_("Watch ad"), Look::Green, d, [d] { d->WatchAd(); }, "icon-play");
  MakeButton("NoThanks", panel, {-150, -185}, {280, 84}, N_("No, thanks"), Look::Normal, d, [d] { d->NoAd(); }, nullptr, true)
      ->backAction = true;
  return root;
}

// ---- continue ----

GameObject* BuildContinueDialog() {
  GameObject* root = DialogRoot("ContinueDialog");
  GameObject* panel = Panel(root, {720, 520}, N_("Out of time!"));
  ContinueDialog* d = root->AddComponent<ContinueDialog>();
  GameObject* info = Element("Info", panel, {0.5f, 0.5f}, {0, 70}, {620, 80});
  AddText(info, N_("Keep playing for 30 more seconds?"), 36);

  Button* coins = MakeButton("PayCoins", panel, {-160, -40}, {290, 90}, "", Look::Green, d, [d] { d->PayCoins(); }, "coin");
  coins->transform().Find("Label")->gameObject()->GetComponent<Text>()->Localize(
      [] { return Language::Number(ContinueDialog::CoinsCost); });
  Button* ad = MakeButton("WatchAd", panel, {160, -40}, {290, 90}, N_("Watch ad"), Look::Green, d, [d] { d->WatchAd(); }, "icon-play");
  // More time for nothing when an ad is ready; else the coins, else giving up (reading order).
  ad->defaultFocus = true;
  d->coinsButton = coins->gameObject();
  d->adButton = ad->gameObject();
  Ref<DialogZoom> zoom = panel->GetComponent<DialogZoom>();
  MakeButton("GiveUp", panel, {0, -170}, {300, 80}, N_("Give up"), Look::Red, d, [d, zoom] {
    if (zoom) zoom->Close();
    d->Quit();
  }, "icon-close", true)->backAction = true;
  return root;
}

// ---- pause and confirm ----

GameObject* BuildConfirmDialog(GameObject* parent, const std::string& question) {
  GameObject* root = UI::CreateElement("ConfirmDialog", parent);
  root->GetComponent<UIRect>()->Stretch();
  AddImage(root, nullptr)->color = kDim;
  GameObject* panel = Element("Panel", root, {0.5f, 0.5f}, {0, 0}, {600, 360});
  panel->GetComponent<UIRect>()->fitInParent = true;
  AddImage(panel, "panel", true);
  GameObject* q = Element("Question", panel, {0.5f, 0.5f}, {0, 60}, {520, 120});
  ConfirmDialog* c = root->AddComponent<ConfirmDialog>();
  c->question = AddText(q, question, 36, kTitle);
  MakeButton("Yes", panel, {-130, -90}, {220, 84}, N_("Yes"), Look::Red, c, [c] { c->ClickedYes(); });
  Button* no = MakeButton("No", panel, {130, -90}, {220, 84}, N_("No"), Look::Green, c, [c] { c->ClickedNo(); });
  // The safe answer is the one Enter and Esc give.
  no->backAction = no->defaultFocus = true;
  root->SetActive(false);
  return root;
}

GameObject* BuildPause() {
  GameObject* root = UI::CreateElement("Pause", nullptr);
  root->GetComponent<UIRect>()->Stretch();
  Pause* p = root->AddComponent<Pause>();

  GameObject* view = UI::CreateElement("PauseDialog", root);
  view->GetComponent<UIRect>()->Stretch();
  AddImage(view, nullptr)->color = kDim;
  GameObject* panel = Element("Panel", view, {0.5f, 0.5f}, {0, 0}, {560, 580});
  panel->GetComponent<UIRect>()->fitInParent = true;
  AddImage(panel, "panel", true);
  GameObject* t = Element("Title", panel, {0.5f, 1}, {0, -60}, {480, 80});
  AddText(t, N_("Paused"), 56, kTitle);
  Button* resume = MakeButton("Resume", panel, {0, 110}, {340, 84}, N_("Resume"), Look::Green, p, [p] { p->Resume(); }, "icon-play");
  resume->backAction = resume->defaultFocus = true;
  MakeButton("Restart", panel, {0, 14}, {340, 84}, N_("Restart"), Look::Normal, p, [p] { p->Restart(); }, "icon-arrow-left");
  MakeButton("Settings", panel, {0, -82}, {340, 84}, N_("Settings"), Look::Normal, p, [p] { p->OpenSettings(); }, "icon-music");
  MakeButton("Exit", panel, {0, -178}, {340, 84}, N_("Exit level"), Look::Red, p, [p] { p->Exit(); }, "icon-close");

  p->pauseDialog = view;
  p->confirmDialog = BuildConfirmDialog(root, N_("Leave this level?"));
  if (Assets::HasTemplate("Dialogs/Settings")) {
    GameObject* s = Assets::InstantiateUnder("Dialogs/Settings", root);
    if (s) s->SetActive(false);
    p->settingsDialog = s;
  }
  view->SetActive(false);
  return root;
}

// ---- registration ----

const bool registered = [] {
  Assets::RegisterTemplate("Dialogs/StoryDialog", BuildStoryDialog);
  Assets::RegisterTemplate("Dialogs/Stars", BuildStarsDialog);
  Assets::RegisterTemplate("Dialogs/DoubleCoins", BuildDoubleCoinsDialog);
  Assets::RegisterTemplate("Dialogs/Continue", BuildContinueDialog);
  Assets::RegisterTemplate("Dialogs/Pause", BuildPause);
  Assets::RegisterTemplate("Dialogs/Confirm", [] { return BuildConfirmDialog(nullptr, N_("Are you sure?")); });
  return true;
}();

}  // namespace

}  // namespace velmora
