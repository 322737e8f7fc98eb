/*
 * Runs a bomb tile's blast. Start prepares the effects, and Explode pushes the other tiles in
 * reach at once and passes the blast on to bombs by calling their Explode. The bomb's own sound,
 * particles and push come last, from a routine that waits out the delay.
 */
#include "game/playfield/Bomb.h"

#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/dialogs/Motion.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FieldQuery.h"
#include "game/playfield/PlayfieldAudio.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Bomb);

// Depth counts too: a point behind the camera can still project into the 0 to 1 range.
bool Bomb::OnScreen() const {
  Camera* cam = Camera::Main();
  if (!cam || !GetComponent<Renderer>()) return false;
  Vec3 v = cam->WorldToViewportPoint(transform().Position());
  return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

void Bomb::Start() {
  if (GameObject* fx = Assets::InstantiateUnder("BombExplosion", gameObject())) {
    fx->transform().SetLocalPosition(Vec3::Zero());
    explosion = fx;
  }
  if (showSparks)
    if (Transform* sparks = transform().Find("Image/BombSparks")) {
      sparks->gameObject()->SetActive(true);
      Motion::Play(sparks->gameObject()->GetComponent<ParticleEffect>());
    }
}

void Bomb::Explode(float delay) {
  Log::Info(LogText() << "Explode, delay: " << delay);
  ClickHandler* tile = GetComponent<ClickHandler>();
  if (tile && tile->chains > 0) {
    // A chained bomb only loses a chain to each blast that reaches it.
    tile->SetChains(tile->chains - 1);
    return;
  }
  if (isExploding) return;
  // Set before the search because the sphere can find this bomb, and bombs in reach call back into
  // each other. Without it that recursion would not end.
  isExploding = true;
  Explosion.Raise();

  std::vector<GameObject*> found;
  FieldQuery::OverlapSphere(transform().Position(), blastRadius, found);
  // Handlers and pushes can destroy objects; hold the hits weakly.
  std::vector<Ref<GameObject>> hits(found.begin(), found.end());
  for (auto& ref : hits) {
    GameObject* g = ref.Get();
    if (!g) continue;
    auto* other = g->GetComponent<ClickHandler>();
    if (!other) continue;
    if (other->type() && other->type()->name == "bomb") {
      // The delay grows along the chain: from a first bomb at 0, the next waits 0.2 seconds and
      // the one it sets off 0.4.
      if (Bomb* b = g->GetComponent<Bomb>()) b->Explode(explosionDelay + delay);
      ChainReaction.Raise();
    } else {
      other->Push();
    }
  }
  StartRoutine(DelayedExplosion(delay));
}

Routine Bomb::DelayedExplosion(float delay) {
  co_await WaitForSeconds(delay);
  if (OnScreen()) PlayfieldAudio::Explosion();
  if (GameObject* fx = explosion.Get()) Motion::Play(fx->GetComponent<ParticleEffect>());
  if (auto* tile = GetComponent<ClickHandler>()) tile->Push();
}

}  // namespace velmora
