#pragma once
// One level on the map: its map image (playable, locked or next to play), a row of three
// stars, its title, its best coin result, a marker for a diamond still to be won, a mark for
// a move budget, no clock or a behaviour of its own, and the particle effect that marks the
// next level. Clicking it raises Selected with its global
// level index.
#include <array>
#include <memory>
#include <string>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "game/play/Level.h"
#include "game/profile/PlayerData.h"

namespace velmora {

class ParticleEffect;
class SpriteRenderer;
class TextLabel;

class LevelStone : public Component {
 public:
  std::shared_ptr<Level> level;
  Event<int> Selected;
  std::array<Ref<SpriteRenderer>, 3> starSprites;
  const Sprite* starSprite = nullptr;
  const Sprite* noStarSprite = nullptr;
  const Sprite* availableSprite = nullptr;
  const Sprite* notAvailableSprite = nullptr;
  const Sprite* currentLevelSprite = nullptr;
  Ref<ParticleEffect> selectionEffect;
  Ref<TextLabel> indexText;
  // The level's number across the chapters: its global index + 1.
  Ref<TextLabel> numberText;
  Ref<TextLabel> coinsText;
  Ref<SpriteRenderer> mapImage;
  Ref<SpriteRenderer> diamondSprite;
  // Shown over a stone that cannot be played yet.
  Ref<GameObject> lockMark;
  // What kind of level it is (LevelBrief::MarkOf); hidden for a plain one.
  Ref<SpriteRenderer> kindMark;

  int index() const { return _index; }
  bool available() const { return _available; }
  void SetAvailable(bool value);
  void SetCoins(int value);
  void SetStars(int value);
  void SetTitle(const std::string& value);
  const PlayerData::LevelData& LevelData() const { return data; }

  void SetIndex(int index);
  void PlaySelectionEffect();
  // Chooses the stone as a click does (the keyboard's stone cursor).
  void Press();
  bool Marked() const;

  void Awake() override;
  void Start() override;
  void OnPointerDown() override;
  void OnPointerUp() override;

 private:
  int _index = -1;
  bool _available = false;
  void ShowMapImage();
  PlayerData::LevelData data;
  bool pressed_ = false;
  Vec3 viewAtPress_{};  // the camera's place: a map dragged under the press is no click
};

}  // namespace velmora
