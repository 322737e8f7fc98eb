// Object templates of the profile: the profile itself (the first scene creates and keeps it),
// the achievement banner and one row of the achievements list.
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/profile/Achievement.h"
#include "game/profile/AchievementNotification.h"
#include "game/profile/PlayerData.h"

namespace velmora {
namespace {

GameObject* BuildPlayerData() {
  GameObject* g = GameObject::Create("PlayerData");
  g->AddComponent<PlayerData>();
  return g;
}

Text* Label(GameObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, int size, TextAnchor align) {
  GameObject* g = GameObject::Create(name, parent);
  UIRect* r = g->AddComponent<UIRect>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->sizeDelta = {-24, 0};
  Text* t = g->AddComponent<Text>();
  t->fontSize = size;
  t->alignment = align;
  return t;
}

GameObject* BuildNotification() {
  GameObject* g = GameObject::Create("AchievementNotification");
  UIRect* r = g->AddComponent<UIRect>();
  // At the bottom, over the floor: the top holds the goal counters and the timer, and the
  // sides hold the coins and the pause control.
  r->anchorMin = r->anchorMax = r->pivot = {0.5f, 0};
  r->anchoredPosition = {0, 16};
  r->sizeDelta = {560, 90};
  g->AddComponent<CanvasGroup>()->alpha = 0;
  Image* panel = g->AddComponent<Image>();
  panel->sprite = Assets::GetSprite("panel");
  panel->type = Image::Type::Sliced;
  panel->raycastTarget = false;
  // Dark enough to read over the floor's wood.
  panel->color = Color{0.12f, 0.14f, 0.28f, 0.92f};
  auto* n = g->AddComponent<AchievementNotification>();
  n->text = Label(g, "Text", {0, 0}, {1, 1}, 36, TextAnchor::MiddleCenter);
  return g;
}

GameObject* BuildRow() {
  GameObject* g = GameObject::Create("AchievementRow");
  UIRect* r = g->AddComponent<UIRect>();
  r->anchorMin = {0, 1};
  r->anchorMax = {1, 1};
  r->pivot = {0.5f, 1};
  r->sizeDelta = {0, 96};
  Image* panel = g->AddComponent<Image>();
  panel->sprite = Assets::GetSprite("panel");
  panel->type = Image::Type::Sliced;
  auto* row = g->AddComponent<Achievement>();
  row->title = Label(g, "Title", {0, 0.5f}, {0.85f, 1}, 32, TextAnchor::MiddleLeft);
  row->description = Label(g, "Description", {0, 0}, {0.85f, 0.5f}, 24, TextAnchor::MiddleLeft);
  row->description->bold = false;
  GameObject* mark = GameObject::Create("Achieved", g);
  UIRect* mr = mark->AddComponent<UIRect>();
  mr->anchorMin = mr->anchorMax = {0.92f, 0.5f};
  mr->sizeDelta = {64, 64};
  Image* star = mark->AddComponent<Image>();
  star->sprite = Assets::GetSprite("star");
  star->preserveAspect = true;
  row->achieved = mark;
  return g;
}

const bool registered = [] {
  Assets::RegisterTemplate("PlayerData", BuildPlayerData);
  Assets::RegisterTemplate(Achievements::notificationTemplatePath, BuildNotification);
  Assets::RegisterTemplate("AchievementRow", BuildRow);
  return true;
}();

}  // namespace
}  // namespace velmora
