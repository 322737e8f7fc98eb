// The reward dialogs: the daily reward row the level map opens ("Dialogs/DailyReward", built
// inactive; the map activates it) and the diamond reward after a level's first win
// ("Dialogs/DiamondReward").
#include <string>

#include "content/DialogKit.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/play/Level.h"
#include "game/profile/DailyReward.h"
#include "game/profile/DiamondReward.h"
#include "game/profile/RewardItem.h"

namespace velmora {
namespace {

using namespace dialogkit;

constexpr int kDays = 7;

void BuildItem(GameObject* row, int i, float x) {
  const bool prize = i == kDays - 1;
  const Vec2 size = prize ? Vec2{150, 270} : Vec2{120, 250};
  GameObject* g = Element(("Item" + std::to_string(i)).c_str(), row, {0.5f, 0.5f}, {x, 0}, size);
  Image* back = AddImage(g, "panel", true);
  back->color = prize ? Color{1, 0.93f, 0.7f, 1} : Color::White();
  back->raycastTarget = false;
  RewardItem* item = g->AddComponent<RewardItem>();
  item->reward = Reward::Load("Rewards/Day" + std::to_string(i + 1));
  item->coinsSprite = Assets::GetSprite("coin");
  item->diamondSprite = Assets::GetSprite("diamond");

  GameObject* day = Element("Day", g, {0.5f, 1}, {0, -24}, {size.x, 36});
  Text* dayText = AddText(day, "", 24, kTitle);
  if (prize)
    dayText->Localize(std::string(N_("Prize")));
  else
    // TRANSLATORS: the days of the daily gift, "Day 1" to "Day 6"; the seventh is the prize.
    dayText->Localize([i] { return Printf(_("Day %s"), Language::Number(i + 1).c_str()); });
  // Its lower edge just above the amount, also on the wider prize day.
  const float side = size.x * 0.55f;
  item->typeIcon = Picture("TypeIcon", g, "coin", {0.5f, 0.5f}, {0, 3 + side * 0.5f}, {side, side});
  GameObject* amount = Element("Amount", g, {0.5f, 0.5f}, {0, -18}, {size.x, 40});
  item->amountText = AddText(amount, "0", 30);

  // Tall enough that the label stays inside the button's rim.
  Button* take = MakeButton("Take", g, {0, -size.y * 0.5f + 36}, {size.x - 16, 58}, N_("Take"), Look::Green, item,
                            [item] { item->TakeReward(); }, nullptr, true);
  item->takeButton = take->gameObject();
  take->defaultFocus = true;  // only today's can be pressed, and so reached
  if (Transform* label = take->transform().Find("Label")) label->gameObject()->GetComponent<Text>()->fontSize = 26;
  // The later days show what they will pay, but cannot be pressed.
  GameObject* passive = Element("Passive", g, {0.5f, 0}, {0, 36}, {size.x - 16, 58});
  AddImage(passive, "button", true)->color = Color{1, 1, 1, 0.5f};
  AddText(Element("Label", passive, {0.5f, 0.5f}, {0, 0}, {size.x - 24, 58}), N_("Soon"), 24,
          Color{1, 1, 1, 0.7f});
  item->passiveButton = passive;
  GameObject* check = Element("CheckMark", g, {0.5f, 0}, {0, 36}, {size.x - 16, 58});
  AddText(check, "\u2713", 44, Color{0.45f, 0.95f, 0.45f, 1});
  item->checkMark = check;
}

GameObject* BuildDailyReward() {
  GameObject* root = DialogRoot("DailyRewardDialog");
  // Built inactive: its work runs when the map opens it.
  root->SetActive(false);
  GameObject* panel = Panel(root, {1120, 460}, N_("Daily reward"));
  DailyReward* d = root->AddComponent<DailyReward>();
  GameObject* info = Element("Info", panel, {0.5f, 1}, {0, -112}, {1000, 40});
  AddText(info, N_("Come back every day: the gifts grow day by day."), 26);
  GameObject* row = Element("Items", panel, {0.5f, 0.5f}, {0, -40}, {1060, 260});
  // Six days 135 apart, then the wider prize a little further: the whole row centred.
  float x = -420;
  for (int i = 0; i < kDays; ++i) {
    const bool prize = i == kDays - 1;
    if (prize) x += 15;
    BuildItem(row, i, x);
    x += 135;
  }
  MakeButton("Close", panel, {520, 190}, {64, 64}, "", Look::Red, d, [d] { d->Close(); }, "icon-close", true);
  return root;
}

GameObject* BuildDiamondReward() {
  GameObject* root = DialogRoot("DiamondRewardDialog");
  GameObject* panel = Panel(root, {620, 440}, N_("Level reward!"));
  DiamondReward* d = root->AddComponent<DiamondReward>();
  Picture("Diamond", panel, "diamond", {0.5f, 0.5f}, {0, 40}, {150, 150});
  GameObject* amount = Element("Amount", panel, {0.5f, 0.5f}, {0, -60}, {400, 50});
  d->amountText = AddText(amount, "", 40);
  MakeButton("Take", panel, {0, -150}, {300, 84}, N_("Take"), Look::Green, d, [d] { d->TakeReward(); }, nullptr, true)
      ->defaultFocus = true;
  return root;
}

const bool registered = [] {
  Assets::RegisterTemplate("Dialogs/DailyReward", BuildDailyReward);
  Assets::RegisterTemplate("Dialogs/DiamondReward", BuildDiamondReward);
  return true;
}();

}  // namespace
}  // namespace velmora
