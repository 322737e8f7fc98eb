// The dialogs built in code: the story dialog, the success, double-coins and continue dialogs,
// and the pause dialog with its confirmation. Each pop-up is a full-screen root that dims and
// blocks the field, holding a "Panel" that zooms in and out.
//
// Index: layout helpers · story dialog · stars · double coins · continue · pause and confirm ·
// registration.
#include <functional>
#include <string>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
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

// ---- layout helpers ----

const Color kDim{0, 0, 0, 0.55f};
const Color kTitle{1.0f, 0.86f, 0.35f, 1};

GameObject* Element(const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
  GameObject* g = UI::CreateElement(name, parent);
  UIRect* r = g->GetComponent<UIRect>();
  r->anchorMin = r->anchorMax = anchor;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return g;
}

Image* AddImage(GameObject* g, const char* sprite, bool sliced = false) {
  Image* img = g->AddComponent<Image>();
  img->sprite = sprite ? Assets::GetSprite(sprite) : nullptr;
  if (sliced) img->type = Image::Type::Sliced;
  return img;
}

Text* AddText(GameObject* g, const std::string& s, int size, Color c = Color::White()) {
  Text* t = g->AddComponent<Text>();
  t->text = s;
  t->fontSize = size;
  t->color = c;
  return t;
}

// A full-screen root that dims the field and catches the pointer, so nothing under it reacts.
GameObject* DialogRoot(const char* name) {
  GameObject* root = UI::CreateElement(name, nullptr);
  root->GetComponent<UIRect>()->Stretch();
  AddImage(root, nullptr)->color = kDim;
  return root;
}

// The zooming panel with a title.
GameObject* Panel(GameObject* root, Vec2 size, const std::string& title) {
  GameObject* panel = Element("Panel", root, {0.5f, 0.5f}, {0, 0}, size);
  AddImage(panel, "panel", true);
  GameObject* t = Element("Title", panel, {0.5f, 1}, {0, -60}, {size.x - 80, 80});
  AddText(t, title, 52, kTitle);
  panel->AddComponent<DialogEvents>();
  panel->AddComponent<DialogZoom>();
  return panel;
}

enum class Look { Normal, Green, Red };

// A sprite button with a label (and an optional icon) that clicks audibly and then runs onClick.
Button* MakeButton(const char* name, GameObject* parent, Vec2 pos, Vec2 size, const std::string& label, Look look,
                   Component* owner, std::function<void()> onClick, const char* icon = nullptr,
                   bool once = false) {
  const char* sprite = look == Look::Green ? "button-green" : look == Look::Red ? "button-red" : "button";
  GameObject* g = Element(name, parent, {0.5f, 0.5f}, pos, size);
  AddImage(g, sprite, true);
  Button* b = g->AddComponent<Button>();
  float textLeft = 0;
  if (icon) {
    GameObject* i = Element("Icon", g, {0, 0.5f}, {size.y * 0.5f + 8, 0}, {size.y * 0.62f, size.y * 0.62f});
    AddImage(i, icon)->preserveAspect = true;
    i->GetComponent<Image>()->raycastTarget = false;
    textLeft = size.y * 0.5f;
  }
  GameObject* t = Element("Label", g, {0.5f, 0.5f}, {textLeft * 0.5f, 0}, {size.x - 24 - textLeft, size.y});
  AddText(t, label, 34);
  bool green = look == Look::Green;
  Ref<Button> self = b;
  b->onClick.Subscribe(owner, [green, once, self, fn = std::move(onClick)] {
    // A second press while the dialog shrinks away would answer it twice.
    if (once && self) self->interactable = false;
    if (AudioManager* a = AudioManager::Instance()) green ? a->GreenButtonClick() : a->ButtonClick();
    fn();
  });
  return b;
}

// ---- story dialog ----

GameObject* BuildStoryDialog() {
  GameObject* root = UI::CreateElement("StoryDialog", nullptr);
  root->GetComponent<UIRect>()->Stretch();

  GameObject* character = Element("Character", root, {0, 0}, {200, 230}, {340, 420});
  Image* pic = AddImage(character, "gem-purple");
  pic->preserveAspect = true;
  pic->raycastTarget = false;

  GameObject* panel = Element("Panel", root, {0.5f, 0}, {120, 150}, {760, 260});
  AddImage(panel, "panel", true);
  GameObject* text = Element("Text", panel, {0.5f, 0.5f}, {0, 20}, {680, 170});
  AddText(text, "", 34);
  GameObject* buttons = Element("Buttons", panel, {0.5f, 0}, {0, 0}, {760, 10});

  // Added last: it finds the pieces above by name when it wakes.
  DialogHandler* h = root->AddComponent<DialogHandler>();
  MakeButton("Skip", buttons, {-250, 10}, {190, 70}, "Skip", Look::Normal, h, [h] { h->HideDialog(); });
  MakeButton("Next", buttons, {250, 10}, {190, 70}, "Next", Look::Green, h, [h] { h->ShowNextPage(); }, "icon-play");
  return root;
}

// ---- stars ----

GameObject* BuildStarsDialog() {
  GameObject* root = DialogRoot("StarsDialog");
  GameObject* panel = Panel(root, {640, 460}, "Level complete!");
  StarsDialog* d = root->AddComponent<StarsDialog>();
  d->starSprite = Assets::GetSprite("star");
  d->noStarSprite = Assets::GetSprite("star-empty");
  const float xs[3] = {-170, 0, 170};
  const float ys[3] = {10, 40, 10};
  for (int i = 0; i < 3; ++i) {
    std::string name = "Star" + std::to_string(i);
    GameObject* s = Element(name.c_str(), panel, {0.5f, 0.5f}, {xs[i], ys[i]}, {i == 1 ? 150.0f : 120.0f, i == 1 ? 150.0f : 120.0f});
    Image* img = AddImage(s, "star-empty");
    img->preserveAspect = true;
    img->raycastTarget = false;
    d->starImages[static_cast<size_t>(i)] = img;
  }
  Ref<DialogZoom> zoom = panel->GetComponent<DialogZoom>();
  MakeButton("Continue", panel, {0, -150}, {300, 84}, "Continue", Look::Green, d, [d, zoom] {
    if (zoom) zoom->Close();
    d->Close();
  }, nullptr, true);
  return root;
}

// ---- double coins ----

GameObject* BuildDoubleCoinsDialog() {
  GameObject* root = DialogRoot("DoubleCoinsDialog");
  GameObject* panel = Panel(root, {700, 500}, "Double your coins?");
  DoubleCoins* d = root->AddComponent<DoubleCoins>();

  GameObject* chest = Element("CoinChest", root, {0.5f, 1}, {0, -110}, {140, 140});
  Image* chestImg = AddImage(chest, "coin");
  chestImg->preserveAspect = true;
  chestImg->raycastTarget = false;
  d->coinChest = chestImg;

  GameObject* plainIcon = Element("PlainCoin", panel, {0.5f, 0.5f}, {-190, 50}, {70, 70});
  AddImage(plainIcon, "coin")->raycastTarget = false;
  GameObject* plain = Element("NoAdText", panel, {0.5f, 0.5f}, {-90, 50}, {140, 70});
  d->noAdText = AddText(plain, "0", 48);
  GameObject* arrow = Element("Arrow", panel, {0.5f, 0.5f}, {20, 50}, {60, 70});
  AddText(arrow, ">", 48, kTitle);
  GameObject* doubledIcon = Element("DoubledCoin", panel, {0.5f, 0.5f}, {100, 50}, {70, 70});
  AddImage(doubledIcon, "coin")->raycastTarget = false;
  GameObject* doubled = Element("WithAdText", panel, {0.5f, 0.5f}, {200, 50}, {140, 70});
  d->withAdText = AddText(doubled, "0", 48, kTitle);

  MakeButton("WatchAd", panel, {150, -130}, {280, 84}, "Watch ad", Look::Green, d, [d] { d->WatchAd(); }, "icon-play");
  MakeButton("NoThanks", panel, {-150, -130}, {280, 84}, "No, thanks", Look::Normal, d, [d] { d->NoAd(); }, nullptr, true);
  return root;
}

// ---- continue ----

GameObject* BuildContinueDialog() {
  GameObject* root = DialogRoot("ContinueDialog");
  GameObject* panel = Panel(root, {720, 520}, "Out of time!");
  ContinueDialog* d = root->AddComponent<ContinueDialog>();
  GameObject* info = Element("Info", panel, {0.5f, 0.5f}, {0, 70}, {620, 80});
  AddText(info, "Keep playing for 30 more seconds?", 36);

  Button* coins = MakeButton("PayCoins", panel, {-160, -40}, {290, 90}, std::to_string(ContinueDialog::CoinsCost), Look::Green, d,
                             [d] { d->PayCoins(); }, "coin");
  Button* ad = MakeButton("WatchAd", panel, {160, -40}, {290, 90}, "Watch ad", Look::Green, d, [d] { d->WatchAd(); }, "icon-play");
  d->coinsButton = coins->gameObject();
  d->adButton = ad->gameObject();
  Ref<DialogZoom> zoom = panel->GetComponent<DialogZoom>();
  MakeButton("GiveUp", panel, {0, -170}, {300, 80}, "Give up", Look::Red, d, [d, zoom] {
    if (zoom) zoom->Close();
    d->Quit();
  }, "icon-close", true);
  return root;
}

// ---- pause and confirm ----

GameObject* BuildConfirmDialog(GameObject* parent, const std::string& question) {
  GameObject* root = UI::CreateElement("ConfirmDialog", parent);
  root->GetComponent<UIRect>()->Stretch();
  AddImage(root, nullptr)->color = kDim;
  GameObject* panel = Element("Panel", root, {0.5f, 0.5f}, {0, 0}, {600, 360});
  AddImage(panel, "panel", true);
  GameObject* q = Element("Question", panel, {0.5f, 0.5f}, {0, 60}, {520, 120});
  AddText(q, question, 40, kTitle);
  ConfirmDialog* c = root->AddComponent<ConfirmDialog>();
  MakeButton("Yes", panel, {-130, -90}, {220, 84}, "Yes", Look::Red, c, [c] { c->ClickedYes(); });
  MakeButton("No", panel, {130, -90}, {220, 84}, "No", Look::Green, c, [c] { c->ClickedNo(); });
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
  GameObject* panel = Element("Panel", view, {0.5f, 0.5f}, {0, 0}, {560, 520});
  AddImage(panel, "panel", true);
  GameObject* t = Element("Title", panel, {0.5f, 1}, {0, -60}, {480, 80});
  AddText(t, "Paused", 56, kTitle);
  MakeButton("Resume", panel, {0, 60}, {340, 90}, "Resume", Look::Green, p, [p] { p->Resume(); }, "icon-play");
  MakeButton("Settings", panel, {0, -50}, {340, 90}, "Settings", Look::Normal, p, [p] { p->OpenSettings(); }, "icon-music");
  MakeButton("Exit", panel, {0, -160}, {340, 90}, "Exit level", Look::Red, p, [p] { p->Exit(); }, "icon-close");

  p->pauseDialog = view;
  p->confirmDialog = BuildConfirmDialog(root, "Leave this level?");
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
  Assets::RegisterTemplate("Dialogs/Confirm", [] { return BuildConfirmDialog(nullptr, "Are you sure?"); });
  return true;
}();

}  // namespace

}  // namespace velmora
