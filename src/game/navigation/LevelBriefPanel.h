#pragma once
// The top of the dialog before a level: the level's number and name, the tiles it asks for
// with their counts, its clock or move budget, what it does of its own, and the best result so
// far. Filled each time the dialog opens, from the stone the map chose.
#include <array>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/profile/PlayerData.h"

namespace velmora {

class Image;
class Level;
class Text;

class LevelBriefPanel : public Component {
 public:
  static constexpr int maxGoals = 3;
  Ref<Text> title;
  std::array<Ref<Image>, maxGoals> goalIcons;
  std::array<Ref<Text>, maxGoals> goalCounts;
  Ref<Image> clockIcon;
  Ref<Text> clockText;
  Ref<Image> behaviourIcon;
  Ref<Text> behaviourText;
  std::array<Ref<Image>, 3> bestStars;
  Ref<Text> bestText;
  const Sprite* starSprite = nullptr;
  const Sprite* noStarSprite = nullptr;

  void Show(const Level& level, const PlayerData::LevelData& best);
  void OnEnable() override;
};

}  // namespace velmora
