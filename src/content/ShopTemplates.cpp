// The map's pop-ups that sell things: one shop row (icon, description, price and a buy button
// that turns into a check mark), the shop, the powerup dialog before a level, the no-life
// dialog, the chapter unlock dialog, the small "not yet" notice, and the question a row asks
// before it spends.
//
// Index: the shop row · shop · powerup dialog · no lives · chapter unlock · not available ·
// asking before a purchase · registration.
#include <functional>
#include <string>
#include <vector>

#include "content/DialogKit.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/dialogs/DialogZoom.h"
#include "game/dialogs/NoLifeDialog.h"
#include "game/navigation/LevelBriefPanel.h"
#include "game/navigation/UnlockChapter.h"
#include "game/profile/ExtraTime.h"
#include "game/profile/LifeRecharge.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PowerupBuyable.h"
#include "game/profile/PowerupSkipLevel.h"
#include "game/profile/PurchaseAsk.h"
#include "content/ShopLayout.h"

namespace velmora {

using namespace dialogkit;

namespace {

// ---- the shop row ----

// Rows are built under an inactive holder so their fields are set before they first wake.
template <class Row>
Row* BuildRow(GameObject* parent, const std::string& name, const char* itemPath, Vec2 pos, Vec2 size) {
  GameObject* g = Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
  const bool wasActive = g->ActiveSelf();
  g->SetActive(false);
  AddImage(g, "panel", true)->color = Color{0.85f, 0.88f, 1, 1};
  g->GetComponent<Image>()->raycastTarget = false;
  const float h = size.y;
  Image* icon = Picture("Icon", g, nullptr, {0, 0.5f}, {h * 0.55f, 0}, {h * 0.72f, h * 0.72f});
  // An item paid with an advertisement has a wider button: "Watch ad" fits it at the smallest
  // text size, where a price would leave the description too little room.
  const Powerup* item = Powerup::Load(itemPath);
  const float buyWidth = item && item->currency == Powerup::Currency::Ad ? 212 : 176;
  GameObject* desc = Element("Description", g, {0, 0.5f}, {0, 0.5f}, {h * 1.05f, 0}, {size.x - h * 1.05f - buyWidth - 24, h - 16});
  Text* description = AddText(desc, "", 26);
  description->alignment = TextAnchor::MiddleLeft;
  // What the player holds, over the foot of the icon.
  GameObject* counter = Element("Counter", icon->gameObject(), {0.5f, 0}, {0.5f, 0}, {0, -h * 0.14f}, {h * 0.95f, h * 0.4f});
  Text* counterText = AddText(counter, "", 24, kTitle);
  counterText->wrap = false;

  GameObject* buy = Element("BuyButton", g, {1, 0.5f}, {1, 0.5f}, {-14, 0}, {buyWidth, h - 22});
  AddImage(buy, "button-green", true);
  Button* button = buy->AddComponent<Button>();
  Picture("CostIcon", buy, "coin", {0, 0.5f}, {30, 0}, {40, 40});
  // Between the icon and the button's rim, on one line: "Watch ad" shrinks rather than wraps
  // out over the rim.
  GameObject* price = Element("PriceText", buy, {0.5f, 0.5f}, {0.5f, 0.5f}, {20, 0}, {buyWidth - 68, h - 46});
  AddText(price, "", 28)->wrap = false;
  GameObject* check = Element("CheckMark", g, {1, 0.5f}, {1, 0.5f}, {-60, 0}, {64, 64});
  AddImage(check, "icon-check")->preserveAspect = true;
  check->GetComponent<Image>()->raycastTarget = false;

  Row* row = g->AddComponent<Row>();
  row->powerup = Powerup::LoadForEdit(itemPath);
  row->coinSprite = Assets::GetSprite("coin");
  row->diamondSprite = Assets::GetSprite("diamond");
  row->adSprite = Assets::GetSprite("icon-ad");
  row->iconImage = icon;
  row->descriptionText = description;
  row->counterText = counterText;
  row->buyButton = buy;
  row->checkMark = check;
  check->SetActive(false);
  Ref<PowerupBuyable> self = row;
  button->onClick.Subscribe(row, [self] {
    if (self) self->Buy();
  });
  g->SetActive(wasActive);
  return row;
}

// Shrinks the panel's dialog away.
std::function<void()> ClosePanel(GameObject* panel) {
  // Looked up once, while the control is built, so Panel must have run first. A panel without a
  // DialogZoom yields a function that does nothing.
  Ref<DialogZoom> zoom = panel->GetComponent<DialogZoom>();
  return [zoom] {
    if (zoom) zoom->Close();
  };
}

// A close control in the panel's top-right corner.
Button* CloseButton(GameObject* panel, Component* owner, Vec2 panelSize) {
  // Placed from the panel's centre: on the 1180 x 660 shop it lands at (534, 274), and with half
  // its size being 38 it stays 18 inside both edges.
  return MakeButton("Close", panel, {panelSize.x * 0.5f - 56, panelSize.y * 0.5f - 56}, {76, 76}, "", Look::Red, owner,
                    ClosePanel(panel), "icon-close");
}

// Rows in columns, filled top to bottom.
void LayRows(GameObject* panel, const std::vector<std::pair<const char*, int>>& items, Vec2 origin, int perColumn,
             Vec2 rowSize, float gap) {
  for (size_t i = 0; i < items.size(); ++i) {
    // Division picks the column, the remainder the row in it, so perColumn must be above zero. In
    // the shop, with five per column, item 7 goes to column 1, row 2: x = -290 + 580 = 290, y =
    // 170 - 2 * 98 = -26.
    const int col = static_cast<int>(i) / perColumn, row = static_cast<int>(i) % perColumn;
    Vec2 pos{origin.x + static_cast<float>(col) * (rowSize.x + gap), origin.y - static_cast<float>(row) * (rowSize.y + 10)};
    const std::string name = std::string("Row") + std::to_string(i);
    // The kind decides which component drives the row. A new kind needs its own case, as the
    // default quietly builds a plain row.
    switch (items[i].second) {
      case ShopLayout::kExtraTime: BuildRow<ExtraTime>(panel, name, items[i].first, pos, rowSize); break;
      case ShopLayout::kLifeRecharge: BuildRow<LifeRecharge>(panel, name, items[i].first, pos, rowSize); break;
      case ShopLayout::kSkipLevel: BuildRow<PowerupSkipLevel>(panel, name, items[i].first, pos, rowSize); break;
      default: BuildRow<PowerupBuyable>(panel, name, items[i].first, pos, rowSize); break;
    }
  }
}

// ---- shop ----

GameObject* BuildShop() {
  GameObject* root = DialogRoot("ShopDialog");
  const Vec2 size{1180, 660};
  GameObject* panel = Panel(root, size, N_("Shop"));
  CloseButton(panel, root->GetComponent<UIRect>(), size);
  LayRows(panel, ShopLayout::ShopItems(), {-290, 170}, 5, {560, 88}, 20);
  return root;
}

// ---- powerup dialog ----

// What the level asks and what it is: goal tiles with their counts, the clock, the best result,
// and a line for a behaviour of its own.
void BuildBrief(GameObject* panel, LevelBriefPanel* brief) {
  const Color caption{0.75f, 0.8f, 1, 1};
  auto Caption = [&](const char* name, const char* text, float x) {
    GameObject* c = Element(name, panel, {0.5f, 0.5f}, {0, 0.5f}, {x, 210}, {220, 30});
    AddText(c, text, 24, caption)->alignment = TextAnchor::MiddleLeft;
  };
  auto Left = [&](const std::string& name, const std::string& text, int fontSize, Vec2 pos, Vec2 box) {
    Text* t = AddText(Element(name, panel, {0.5f, 0.5f}, {0, 0.5f}, pos, box), text, fontSize);
    t->alignment = TextAnchor::MiddleLeft;
    t->wrap = false;
    return t;
  };
  Caption("GoalCaption", N_("Collect"), -530);
  for (int i = 0; i < LevelBriefPanel::maxGoals; ++i) {
    const float x = -498 + 165.0f * static_cast<float>(i);
    const auto n = static_cast<size_t>(i);
    brief->goalIcons[n] = Picture("Goal" + std::to_string(i), panel, nullptr, {0.5f, 0.5f}, {x, 152}, {64, 64});
    brief->goalCounts[n] = Left("GoalCount" + std::to_string(i), "", 36, {x + 38, 152}, {96, 56});
  }
  Caption("ClockCaption", N_("Time"), -20);
  brief->clockIcon = Picture("ClockIcon", panel, "hourglass-0", {0.5f, 0.5f}, {6, 152}, {52, 56});
  brief->clockText = Left("ClockText", "", 32, {40, 152}, {230, 56});
  Caption("BestCaption", N_("Best"), 300);
  for (int i = 0; i < 3; ++i)
    brief->bestStars[static_cast<size_t>(i)] =
        Picture("BestStar" + std::to_string(i), panel, "star-empty", {0.5f, 0.5f}, {324 + 46.0f * static_cast<float>(i), 160}, {44, 44});
  brief->bestText = Left("BestText", "", 26, {300, 120}, {240, 36});
  brief->behaviourIcon = Picture("BehaviourIcon", panel, "mark-behaviour", {0.5f, 0.5f}, {-510, 92}, {40, 40});
  brief->behaviourText = Left("BehaviourText", "", 28, {-480, 92}, {960, 40});
  brief->starSprite = Assets::GetSprite("star");
  brief->noStarSprite = Assets::GetSprite("star-empty");
}

GameObject* BuildPowerupDialog() {
  GameObject* root = DialogRoot("PowerupDialog");
  const Vec2 size{1180, 660};
  GameObject* panel = Panel(root, size, N_("Ready?"));
  CloseButton(panel, root->GetComponent<UIRect>(), size);
  LevelBriefPanel* brief = root->AddComponent<LevelBriefPanel>();
  brief->title = panel->transform().Find("Title")->gameObject()->GetComponent<Text>();
  BuildBrief(panel, brief);
  LayRows(panel, ShopLayout::PowerupItems(), {-290, 30}, 3, {560, 80}, 20);
  GameObject* hint = Element("Hint", panel, {0.5f, 0.5f}, {0, -212}, {1000, 32});
  AddText(hint, N_("Each start uses one of every powerup you hold."), 24, Color{0.85f, 0.9f, 1, 1});
  // The play control is wired by the map to its StartLevel.
  // Play is what a player came for; the buy controls are a Tab away (and ask before they spend).
  MakeButton("Play", panel, {0, -272}, {320, 84}, N_("Play"), Look::Green, root->GetComponent<UIRect>(), [] {}, "icon-play", true)
      ->defaultFocus = true;
  return root;
}

// ---- no lives ----

GameObject* BuildNoLife() {
  GameObject* root = DialogRoot("NoLifeDialog");
  const Vec2 size{760, 520};
  GameObject* panel = Panel(root, size, N_("Out of lives"));
  NoLifeDialog* d = root->AddComponent<NoLifeDialog>();
  CloseButton(panel, d, size);
  Picture("Heart", panel, "heart-empty", {0.5f, 0.5f}, {0, 70}, {120, 120});
  GameObject* info = Element("NextLife", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -30}, {640, 50});
  d->nextLife = AddText(info, "", 30);
  // Offered while a rewarded advertisement is loaded; the dialog greys it and says why otherwise.
  d->adButton = MakeButton("WatchAd", panel, {-170, -150}, {300, 90}, N_("Watch ad"), Look::Green, d, [d] { d->WatchAd(); },
                           "icon-ad");
  GameObject* note = Element("AdNote", panel, {0.5f, 0}, {0.5f, 0}, {-170, 20}, {320, 40});
  d->adNote = AddText(note, "", 26, Color{0.8f, 0.8f, 0.9f, 1});  // readable at 480 x 320
  // The life for an ad when one is ready, else the shop.
  d->adButton->defaultFocus = true;
  MakeButton("Shop", panel, {170, -150}, {300, 90}, N_("Shop"), Look::Normal, d, [d] { d->OpenShop(); }, "icon-shop")->defaultFocus =
      true;
  return root;
}

// ---- chapter unlock ----

GameObject* BuildUnlockChapter() {
  GameObject* root = DialogRoot("UnlockChapterDialog");
  const Vec2 size{760, 560};
  GameObject* panel = Panel(root, size, N_("Chapter locked"));
  UnlockChapter* u = root->AddComponent<UnlockChapter>();
  CloseButton(panel, u, size);
  Picture("Star", panel, "star", {0.5f, 0.5f}, {-190, 100}, {90, 90});
  GameObject* stars = Element("StarsText", panel, {0.5f, 0.5f}, {0, 0.5f}, {-130, 100}, {420, 70});
  u->starsText = AddText(stars, "", 40, kTitle);
  u->starsText->alignment = TextAnchor::MiddleLeft;
  GameObject* or_ = Element("Or", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {600, 50});
  // One line, shrunk in small windows: the longer "not enough diamonds" offer wrapped out of its box.
  u->offerText = AddText(or_, N_("Win more stars, or open it now:"), 28);
  u->offerText->wrap = false;
  u->buyPowerup = BuildRow<PowerupBuyable>(panel, "BuyRow", ShopLayout::chapterUnlockItem, {0, -90}, {600, 96});
  return root;
}

// ---- not available ----

GameObject* BuildNotAvailable() {
  GameObject* root = DialogRoot("NotAvailableDialog");
  const Vec2 size{700, 420};
  GameObject* panel = Panel(root, size, N_("Not yet!"));
  Picture("Lock", panel, "lock", {0.5f, 0.5f}, {0, 50}, {100, 100});
  GameObject* info = Element("Info", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {600, 60});
  AddText(info, N_("Win the level before this one first."), 30);
  MakeButton("Ok", panel, {0, -140}, {220, 84}, N_("OK"), Look::Green, root->GetComponent<UIRect>(), ClosePanel(panel))->defaultFocus =
      true;
  return root;
}

// ---- asking before a purchase ----

GameObject* BuildPurchaseAsk() {
  GameObject* root = DialogRoot("PurchaseAskDialog");
  const Vec2 size{720, 440};
  GameObject* panel = Panel(root, size, "");
  PurchaseAsk* a = root->AddComponent<PurchaseAsk>();
  a->title = panel->transform().Find("Title")->gameObject()->GetComponent<Text>();
  GameObject* message = Element("Message", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {620, 130});
  a->message = AddText(message, "", 30);
  Ref<PurchaseAsk> self = a;
  Button* dismiss = MakeButton("Dismiss", panel, {-160, -130}, {280, 84}, N_("OK"), Look::Normal, a, [self] {
    if (self) self->Dismiss();
  });
  dismiss->backAction = true;
  Button* answer = MakeButton("Answer", panel, {160, -130}, {280, 84}, N_("Buy"), Look::Green, a, [self] {
    if (self) self->Answer();
  });
  a->dismiss = dismiss;
  a->answer = answer;
  a->dismissLabel = dismiss->transform().Find("Label")->gameObject()->GetComponent<Text>();
  a->answerLabel = answer->transform().Find("Label")->gameObject()->GetComponent<Text>();
  root->SetActive(false);
  return root;
}

// ---- registration ----

const bool registered = [] {
  Assets::RegisterTemplate("Dialogs/Shop", BuildShop);
  Assets::RegisterTemplate("Dialogs/Powerups", BuildPowerupDialog);
  Assets::RegisterTemplate("Dialogs/NoLife", BuildNoLife);
  Assets::RegisterTemplate("Dialogs/UnlockChapter", BuildUnlockChapter);
  Assets::RegisterTemplate("Dialogs/NotAvailable", BuildNotAvailable);
  Assets::RegisterTemplate("Dialogs/PurchaseAsk", BuildPurchaseAsk);
  return true;
}();

}  // namespace

}  // namespace velmora
