/*
 * Runs one stone through its life in the field: it takes hits, settles, reports pointer input and
 * finally leaves. Collisions and pointer events drive it. A hit from a "Demolish" object goes to
 * Push, which wears down chains, then ice, and only then flings the stone, while Pull takes a
 * collected stone out at once. Both exits end in RemoveByForce, which frees the body and drops the
 * stone from the GameManager's selection. Locking a fixed stone takes two steps: OnCollisionEnter
 * arms changeToFixed_, and FixedUpdate locks the body once it is at rest.
 */
#include "game/playfield/ClickHandler.h"

#include <sstream>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "game/dialogs/Motion.h"
#include "game/play/GameManager.h"
#include "game/playfield/FieldQuery.h"
#include "game/playfield/PlayfieldAudio.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(ClickHandler);

// RemoveByForce is what clears the constraints here, so this turns true once a stone is flung. A
// stone without a body answers false.
bool ClickHandler::isRemoved() const {
  RigidBody* body = rb.Get();
  return body && body->constraints == RigidBody::None;
}

void ClickHandler::Awake() {
  rb = GetComponent<RigidBody>();
  // Taken before FixedUpdate can swap in fixedMaterial, so SetFixed(false) has the right material
  // to go back to.
  if (auto* r = GetComponent<Renderer>()) originalMaterial = r->material;
  if (Transform* overlay = transform().Find("OverlayImage"))
    overlaySprite = overlay->gameObject()->GetComponent<SpriteRenderer>();
}

void ClickHandler::Start() {
  if (Transform* t = transform().Find("SelectionEffect"))
    selectionEffect = t->gameObject()->GetComponent<ParticleEffect>();
  if (Transform* t = transform().Find("UnfreezeEffect"))
    unfreezeEffect = t->gameObject()->GetComponent<ParticleEffect>();
  if (Transform* t = transform().Find("CollectEffect")) {
    collectEffectObject = t->gameObject();
    t->gameObject()->SetActive(false);
  }
  // The picture on the "Image" child becomes the stone's type, replacing one given through SetType
  // before Start.
  if (Transform* t = transform().Find("Image"))
    if (auto* sr = t->gameObject()->GetComponent<SpriteRenderer>()) sprite = sr->sprite;
}

void ClickHandler::SetFrozen(bool state) {
  isFrozen = state;
  SpriteRenderer* overlay = overlaySprite.Get();
  // Ice and chains share this one overlay, so the setter that ran last decides what it shows.
  if (overlay) overlay->sprite = state ? frozenSprite : nullptr;
  const Sprite* shown = overlay ? overlay->sprite : nullptr;
  Log::Info("Set frozen: " + std::string(state ? "True" : "False") +
            " overlay sprite: " + (shown ? shown->name : std::string("null")));
  if (!state) {
    Motion::Play(unfreezeEffect.Get());
    Unfreeze.Raise();
  }
}

void ClickHandler::SetChains(int count) {
  Log::Info("SetChains count: " + std::to_string(count));
  chains = count;
  if (SpriteRenderer* overlay = overlaySprite.Get()) {
    // Counts outside 0 to 3 have no picture and blank the overlay instead of reading past the
    // array.
    overlay->sprite = count >= 0 && count < static_cast<int>(chainSprites.size())
                          ? chainSprites[static_cast<size_t>(count)]
                          : nullptr;
  }
}

void ClickHandler::SetFixed(bool fix) {
  isFixed = fix;
  // Fixing only sets the flag; the body stays free to fall until FixedUpdate locks it.
  if (fix) return;
  if (RigidBody* body = rb.Get()) {
    // Leaves the y axis as the one free movement, so a released stone drops straight down its
    // column without turning.
    body->constraints = RigidBody::FreezePositionX | RigidBody::FreezePositionZ | RigidBody::FreezeRotation;
    body->isKinematic = false;
    body->collisionDetectionMode = CollisionDetectionMode::ContinuousDynamic;
  }
  if (auto* r = GetComponent<Renderer>()) r->material = originalMaterial;
}

void ClickHandler::Select() {
  Motion::Play(selectionEffect.Get());
}

void ClickHandler::StopSelectionEffect() {
  if (ParticleEffect* fx = selectionEffect.Get()) {
    fx->Stop();
    fx->gameObject()->SetActive(false);
  }
}

void ClickHandler::Deselect() {
  if (GameManager* gm = GameManager::Instance()) gm->RemoveFromSelected(gameObject());
}

// Each push does one thing. A frozen stone with 2 chains takes four: 2 to 1, 1 to 0, the thaw,
// then the fling.
void ClickHandler::Push() {
  Log::Info("PUSH, chains: " + std::to_string(chains));
  if (chains >= 1) {
    SetChains(chains - 1);
    Unchain.Raise();
    return;
  }
  if (isFrozen) {
    SetFrozen(false);
    return;
  }
  RemoveByForce(static_cast<float>(Random::Range(10, 20)));
}

void ClickHandler::Pull() {
  // Shared by every tile (each collected tile is pulled): read only before anything below runs.
  static std::vector<GameObject*> near;
  FieldQuery::OverlapSphere(transform().Position(), thawRadius, near);
  // Held as Refs and tested again below, because SetFrozen raises Unfreeze and a listener may
  // destroy a stone still waiting in the list.
  std::vector<Ref<ClickHandler>> frozen;
  for (GameObject* g : near)
    if (auto* c = g->GetComponent<ClickHandler>(); c && c->isFrozen) frozen.emplace_back(c);
  for (auto& c : frozen)
    if (c) c->SetFrozen(false);
  beingCollected = true;
  PlayfieldAudio::TilePulled();
  StopSelectionEffect();
  if (GameObject* fx = collectEffectObject.Get()) {
    // Detached, keeping its place in the world, so the effect neither flies off with the stone nor
    // ends with it; it is removed after 5 seconds.
    fx->transform().SetParent(nullptr, true);
    Motion::Play(fx->GetComponent<ParticleEffect>());
    Destroy(fx, 5);
  }
  RemoveByForce(static_cast<float>(Random::Range(-20, -10)));
}

// The sign of strength picks the direction along z: Push passes a positive value, Pull a negative
// one.
void ClickHandler::RemoveByForce(float strength) {
  beingCollected = true;
  Removed.Raise();
  // Must come before the constraints are cleared below, since SetFixed(false) sets the column
  // locks again.
  SetFixed(false);
  _isSelectable = false;
  // Without its tag the stone drops out of FieldQuery::TaggedTiles while it is still flying.
  gameObject()->tag = "Untagged";
  Deselect();
  RigidBody* body = rb.Get();
  if (!body) return;
  body->constraints = RigidBody::None;
  body->isKinematic = false;
  float x = static_cast<float>(Random::Range(-10, 1));
  float y = static_cast<float>(Random::Range(-2, 2));
  body->AddForce({x, y, strength}, ForceMode::Impulse);
  float tx = static_cast<float>(Random::Range(-20, 20));
  float ty = static_cast<float>(Random::Range(-20, 20));
  float tz = static_cast<float>(Random::Range(-20, 20));
  body->AddTorque({tx, ty, tz}, ForceMode::Force);
}

void ClickHandler::OnCollisionEnter(GameObject* other) {
  if (!other) return;
  if (!other->GetComponent<ClickHandler>() && other->CompareTag("Demolish")) {
    Log::Info("COLLIDE with Demolisher object " + other->name);
    Push();
  }
  // Push above may just have flung this stone; one that only lost a chain or its ice carries on.
  if (beingCollected) return;
  PlayfieldAudio::StoneCollision();
  // Compares centres: a fixed stone at y 3 is armed by touching something at y 2, not by a stone
  // landing on it from y 4.
  if (isFixed && other->transform().Position().y < transform().Position().y) {
    Log::Info("Collision below fixed tile " + gameObject()->name);
    changeToFixed_ = true;
    ResumeFrameCalls(FrameCall::FixedUpdate);
  }
}

void ClickHandler::FixedUpdate() {
  RigidBody* body = rb.Get();
  // A settled tile has no tick work until a lock is to wait for (OnCollisionEnter resumes it):
  // its drag is given once, by its template, and dropped for good below.
  if (!changeToFixed_ && (!body || !(body->drag > 0))) SkipFrameCalls(FrameCall::FixedUpdate);
  if (beingCollected || !body) return;
  // Waits for a velocity of exactly zero, so a stone still sliding or bouncing is not frozen in
  // mid-move.
  if (changeToFixed_ && body->velocity().SqrLength() == 0.0f) {
    body->constraints = RigidBody::FreezeAll;
    if (auto* r = GetComponent<Renderer>()) r->material = fixedMaterial;
    body->collisionDetectionMode = CollisionDetectionMode::ContinuousSpeculative;
    body->isKinematic = true;
    std::ostringstream s;
    Vec3 p = transform().Position();
    s << "DISABLING MOTION of tile: (" << p.x << ", " << p.y << ", " << p.z << ")";
    Log::Info(s.str());
    changeToFixed_ = false;
  }
  // Drag lasts until the stone is below y 10 and no longer falling: at y 4 with velocity -3 it
  // stays, at velocity 0 it goes. The next tick can then stop these calls.
  if (body->drag > 0 && transform().Position().y < 10 && body->velocity().y >= 0) body->drag = 0;
}

void ClickHandler::InvokeIfNoUI(const std::function<void(GameObject*)>& slot) {
  if (chains != 0) {
    if (slot) slot(gameObject());
    return;
  }
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->GameState() != GameManager::State::Playing) return;
  if (Input::IsPointerOverUI()) return;
  if (slot) slot(gameObject());
}

void ClickHandler::OnPointerEnter() {
  if (GameManager* gm = GameManager::Instance()) InvokeIfNoUI(gm->TileSelectionSlide);
}
void ClickHandler::OnPointerDown() {
  if (GameManager* gm = GameManager::Instance()) InvokeIfNoUI(gm->TileSelectionClick);
}
void ClickHandler::OnPointerUp() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  // Let go over the last stone the slide selected, the slide is released on that stone, whatever
  // the press landed on (a rock or a frozen stone far from where the slide went).
  ClickHandler* on = this;
  // Null when nothing is selected or the last stone is gone; the release then stays with this
  // stone.
  GameObject* last = gm->selectedTiles.empty() ? nullptr : gm->selectedTiles.back().Get();
  if (last && last != gameObject())
    if (Camera* cam = Camera::Main()) {
      const Ray ray = cam->ScreenPointToRay(Input::pointerPosition());
      RaycastHit hit;
      // The nearest hit must be that last stone itself; over anything else the release stays with
      // the stone that got the event.
      if (Physics::Raycast(ray.origin, ray.direction, cam->farClipPlane, hit) && hit.gameObject == last)
        if (auto* c = last->GetComponent<ClickHandler>()) on = c;
    }
  on->InvokeIfNoUI(gm->TileSelectionRelease);
}

// Covers stones destroyed without being flung, which would otherwise stay in the selection.
void ClickHandler::OnDestroy() { Deselect(); }

}  // namespace velmora
