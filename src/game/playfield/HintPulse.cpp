/*
 * Counts unbroken idle time during play and then shows one matching pair until something
 * interrupts. Update drives it all: input, pointer movement or a pause in play resets the count
 * and calls Stop, while a long enough wait calls Begin, which picks the pair and saves the sprite
 * sizes. Each later frame either scales the sprites from those sizes or keeps the halos in place,
 * and Stop puts the sizes back.
 */
#include "game/playfield/HintPulse.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "game/dialogs/DialogHandler.h"
#include "game/dialogs/Motion.h"
#include "game/play/GameManager.h"
#include "game/playfield/Spawner.h"
#include "game/playfield/TileSpawner.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(HintPulse);

namespace {
SpriteRenderer* StoneSprite(GameObject* tile) {
  Transform* image = tile->transform().Find("Image");
  return image ? image->gameObject()->GetComponent<SpriteRenderer>() : nullptr;
}
}  // namespace

bool HintPulse::AnyInput() {
  // Releases count as well, so the frame in which a button is let go still restarts the wait.
  if (Input::GetPointer() || Input::GetPointerDown() || Input::GetPointerUp()) return true;
  // The gamepad's buttons and stick arrive as these keys too.
  for (int k = 0; k < static_cast<int>(Key::Count); ++k)
    if (Input::GetKey(static_cast<Key>(k)) || Input::GetKeyUp(static_cast<Key>(k))) return true;
  return false;
}

bool HintPulse::Playable() { return GameManager::PlayingNow() && !DialogHandler::AnyOpen(); }

void HintPulse::Update() {
  const Vec2 pointer = Input::pointerPosition();
  const bool moved = pointer.x != lastPointer_.x || pointer.y != lastPointer_.y;
  lastPointer_ = pointer;
  if (moved || AnyInput() || !Playable()) {
    idle_ = 0;
    Stop();
    return;
  }
  idle_ += Time::unscaledDeltaTime;
  if (!pulsing_) {
    // Resetting here avoids searching the field every frame: with 10 idle seconds, a failed try at
    // 10 is repeated at 20.
    if (idle_ >= idleSeconds && !Begin()) idle_ = 0;  // no pair now: wait another while
    return;
  }
  for (int i = 0; i < 2; ++i) {
    GameObject* t = tiles_[i].Get();
    // Losing either stone ends the hint for both. The idle count is kept, so a new pair can be
    // tried on the next frame.
    if (!t || t->Destroyed() || !sprites_[i].Get()) {
      Stop();
      return;
    }
  }
  if (still_) {
    ShowHalos(true);  // follows the stones if they settle a little
    return;
  }
  phase_ += Time::unscaledDeltaTime;
  // Grows only, from rest, so the stone never shrinks below its true size.
  const float s = 1 + amplitude * 0.5f * (1 - std::cos(phase_ * 2 * std::numbers::pi_v<float> / period));
  // Scales the saved size, not the current one, or the growth would pile up frame by frame.
  for (int i = 0; i < 2; ++i) sprites_[i]->size = sizes_[i] * s;
}

bool HintPulse::Begin() {
  GameManager* gm = GameManager::Instance();
  Spawner* spawner = gm ? gm->spawner() : nullptr;
  if (!spawner) return false;
  // Not while the field is still falling into place: the pair would slide away.
  if (auto* ts = dynamic_cast<TileSpawner*>(spawner); ts && ts->moving) return false;
  const auto [a, b] = spawner->FieldNeighbourPair();
  if (!a || !b) return false;
  SpriteRenderer* sa = StoneSprite(a);
  SpriteRenderer* sb = StoneSprite(b);
  // Nothing is stored until every check has passed, so a failed try leaves no half-started hint.
  if (!sa || !sb) return false;
  tiles_[0] = a;
  tiles_[1] = b;
  sprites_[0] = sa;
  sprites_[1] = sb;
  sizes_[0] = sa->size;
  sizes_[1] = sb->size;
  phase_ = 0;
  pulsing_ = true;
  // Decided once per hint, so a changed motion setting applies from the next one.
  still_ = Motion::Reduced();
  if (still_) ShowHalos(true);
  return true;
}

void HintPulse::ShowHalos(bool on) {
  for (int i = 0; i < 2; ++i) {
    if (!on) {
      if (SpriteRenderer* h = halos_[i].Get()) h->SetEnabled(false);
      continue;
    }
    GameObject* t = tiles_[i].Get();
    if (!t) continue;
    // Made on first need, then hidden and reused for later hints.
    if (!halos_[i]) {
      GameObject* g = GameObject::Create("HintHalo", gameObject());
      auto* sr = g->AddComponent<SpriteRenderer>();
      sr->sprite = Assets::GetSprite("selection-ring");
      sr->sortingOrder = -1;
      halos_[i] = sr;
    }
    SpriteRenderer* h = halos_[i].Get();
    h->color = haloTint;
    h->size = {haloSize, haloSize};
    // Behind the stone, as the selection's rings are, so it shows as a glow round it.
    h->transform().SetPosition(t->transform().Position() + Vec3{0, 0, 0.3f});
    h->SetEnabled(true);
  }
}

void HintPulse::Stop() {
  if (!pulsing_) return;
  ShowHalos(false);
  for (int i = 0; i < 2; ++i) {
    // The breath may be cut off at any point, so the true size is put back before the reference is
    // dropped.
    if (SpriteRenderer* sr = sprites_[i].Get()) sr->size = sizes_[i];
    tiles_[i] = nullptr;
    sprites_[i] = nullptr;
  }
  pulsing_ = false;
}

void HintPulse::OnDestroy() { Stop(); }

}  // namespace velmora
