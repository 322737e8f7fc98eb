#include "game/navigation/LevelStone.h"

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "game/navigation/LevelBrief.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(LevelStone);

void LevelStone::Awake() {
  if (level) SetTitle(level->levelName);
  if (SpriteRenderer* mark = kindMark.Get()) {
    const char* sprite = level ? LevelBrief::MarkSprite(LevelBrief::MarkOf(*level)) : "";
    mark->sprite = *sprite ? Assets::GetSprite(sprite) : nullptr;
    mark->SetEnabled(mark->sprite != nullptr);
  }
  if (selectionEffect) selectionEffect->gameObject()->SetActive(false);
}

void LevelStone::Start() { ShowMapImage(); }

// From every place that changes what it depends on: a refresh after paging back to a chapter
// must not turn the next level's picture into a plain one.
void LevelStone::ShowMapImage() {
  if (!mapImage) return;
  mapImage->sprite = _available ? availableSprite : notAvailableSprite;
  if (_available && data.bestCoins == 0 && currentLevelSprite) mapImage->sprite = currentLevelSprite;
}

void LevelStone::SetIndex(int index) {
  _index = index;
  if (numberText) numberText->text = std::to_string(index + 1);
  PlayerData* pd = PlayerData::Instance();
  if (PlayerData::LevelData* d = pd ? pd->LevelDataFor(index) : nullptr) data = *d;
  SetStars(data.stars);
  SetCoins(data.bestCoins);
  if (level) level->index = index;
  if (diamondSprite && (data.bestCoins > 0 || !(level && level->diamondReward))) {
    Destroy(diamondSprite->gameObject());
    diamondSprite = nullptr;
  }
}

void LevelStone::SetAvailable(bool value) {
  _available = value;
  ShowMapImage();
  if (lockMark) lockMark->SetActive(!value);
}

void LevelStone::SetStars(int value) {
  for (int i = 0; i < 3; ++i) {
    SpriteRenderer* s = starSprites[static_cast<size_t>(i)].Get();
    if (!s) continue;
    // A value of 2 lights stars 0 and 1 and greys star 2.
    if (i < value) {
      s->sprite = starSprite;
      s->color = Color{1, 1, 1, 1};
    } else {
      s->sprite = noStarSprite;
      s->color = Color{0.5f, 0.5f, 0.5f, 1};
    }
  }
}

void LevelStone::SetCoins(int value) {
  if (coinsText) coinsText->Localize([value] { return Language::Number(value); });
}

void LevelStone::SetTitle(const std::string& value) {
  if (indexText) indexText->Localize(value);
}

void LevelStone::PlaySelectionEffect() {
  Log::Info("Playing selection effect, index: " + std::to_string(_index));
  if (selectionEffect) selectionEffect->gameObject()->SetActive(true);
}

bool LevelStone::Marked() const { return selectionEffect && selectionEffect->gameObject()->ActiveSelf(); }

void LevelStone::OnPointerDown() {
  // A pop-up or the title layer over the stone takes the press, control or not.
  pressed_ = !Input::IsPointerOverUI();
  if (Camera* cam = Camera::Main()) viewAtPress_ = cam->transform().Position();
}

void LevelStone::OnPointerUp() {
  if (!pressed_) return;
  // Cleared before the checks, so one press gives at most one click.
  pressed_ = false;
  // The release reaches the stone the press began on wherever the pointer is; only a release
  // over the stone itself is a click.
  Camera* cam = Camera::Main();
  // The limit is squared: a camera moved more than 0.001 units since the press cancels the click.
  if (!cam || (cam->transform().Position() - viewAtPress_).SqrLength() > 1e-6f) return;
  Ray ray = cam->ScreenPointToRay(Input::pointerPosition());
  RaycastHit hit;
  if (!Physics::Raycast(ray.origin, ray.direction, cam->farClipPlane, hit) || hit.gameObject != gameObject()) return;
  Press();
}

void LevelStone::Press() {
  Log::Info("Selected level " + std::to_string(_index));
  if (!Selected.Empty()) Selected.Raise(_index);
}

}  // namespace velmora
