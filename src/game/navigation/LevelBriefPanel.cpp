/*
 * Fills the dialog's widgets from a level and the player's best result on it. OnEnable reads the
 * chosen index from the preferences, takes the level from the map's stone or, failing that, from
 * the chapters, and passes it to Show. Show sets pictures once and gives the texts callbacks that
 * can build their wording again.
 */
#include "game/navigation/LevelBriefPanel.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/navigation/LevelBrief.h"
#include "game/navigation/LevelSet.h"
#include "game/navigation/LevelStone.h"
#include "game/play/Level.h"
#include "game/play/LevelHandOff.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(LevelBriefPanel);

void LevelBriefPanel::OnEnable() {
  // The map stores the chosen level's index before it opens the dialog.
  const int index = Prefs::GetInt(LevelSet::selectedLevelIndexKey, -1);
  LevelSet* map = GameObject::FindObjectOfType<LevelSet>();
  // StoneFor knows only the stones of the chapter shown, so an index from another chapter also
  // ends up on the second way below.
  if (LevelStone* stone = map ? map->StoneFor(index) : nullptr; stone && stone->level) {
    Show(*stone->level, stone->LevelData());
    return;
  }
  // Opened without the map's stone (on its own): the level from the chapters.
  Level level;
  PlayerData* pd = PlayerData::Instance();
  if (pd && index >= 0 && LevelHandOff::LoadLevel(index, level))
    if (const PlayerData::LevelData* record = pd->LevelDataFor(index)) Show(level, *record);
}

void LevelBriefPanel::Show(const Level& level, const PlayerData::LevelData& best) {
  // Made again from the level on a change of language.
  auto shown = std::make_shared<const Level>(level);
  // The callbacks outlive this call, and the level passed in may be a local of OnEnable. Each
  // therefore shares ownership of the copy instead of holding a reference.
  if (title) title->Localize([shown] { return LevelBrief::Title(*shown); });
  // Slots beyond the level's requirements are hidden, since the panel may still show those of
  // another level. With two requirements the third slot goes dark; a fourth requirement would have
  // no slot and is not shown.
  for (size_t i = 0; i < goalIcons.size(); ++i) {
    const bool used = i < level.requirementList.size();
    if (Image* icon = goalIcons[i].Get()) {
      icon->gameObject()->SetActive(used);
      if (used) icon->sprite = level.requirementList[i].type;
    }
    if (Text* count = goalCounts[i].Get()) {
      count->gameObject()->SetActive(used);
      if (used) count->text = "\u00d7" + Language::Number(level.requirementList[i].amount);
    }
  }
  // A level marked Behaviour still runs on a clock, so it falls to the hourglass below; its
  // behaviour has an icon of its own.
  const LevelBrief::Mark mark = LevelBrief::MarkOf(level);
  if (clockIcon) {
    // A level on a clock shows the hourglass; the others their own mark.
    const char* sprite = mark == LevelBrief::Mark::Moves || mark == LevelBrief::Mark::NoClock ? LevelBrief::MarkSprite(mark)
                                                                                               : "hourglass-0";
    clockIcon->sprite = Assets::GetSprite(sprite);
  }
  if (clockText) clockText->Localize([shown] { return LevelBrief::Clock(*shown); });
  const std::string behaviour = LevelBrief::Behaviour(level);
  if (behaviourIcon) behaviourIcon->gameObject()->SetActive(!behaviour.empty());
  if (behaviourText) behaviourText->Localize([shown] { return LevelBrief::Behaviour(*shown); });
  // With two stars earned, slots 0 and 1 get the bright star and slot 2 the grey one.
  for (size_t i = 0; i < bestStars.size(); ++i)
    if (Image* star = bestStars[i].Get()) {
      const bool earned = static_cast<int>(i) < best.stars;
      star->sprite = earned ? starSprite : noStarSprite;
      star->color = earned ? Color::White() : Color{0.5f, 0.5f, 0.5f, 1};
    }
  // Zero best coins stands for a level not yet won, the same test the map uses to open the next
  // stone. The number is copied into the callback because the record is only borrowed.
  if (bestText)
    bestText->Localize([coins = best.bestCoins] {
      return coins > 0 ? Printf(_n("%s coin", "%s coins", static_cast<unsigned long>(coins)), Language::Number(coins).c_str())
                       : std::string(_("Not won yet"));
    });
}

}  // namespace velmora
