#pragma once
// The tile component: play state of one stone in the field (selectable, frozen, chained, fixed,
// leaving), its body states, pointer input turned into the level controller's selection slots,
// and the tile events.
#include <array>
#include <functional>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"

namespace velmora {

class GameObject;
class RigidBody;
class SpriteRenderer;
class ParticleEffect;
struct Material;

class ClickHandler : public Component {
 public:
  Event<> Removed;                 // per tile: it starts leaving the field
  static inline Event<> Unfreeze;  // any tile thaws
  static inline Event<> Unchain;   // a push breaks one chain of any tile

  bool isFixed = false;
  bool isFrozen = false;
  int chains = 0;
  bool beingCollected = false;
  const Material* fixedMaterial = nullptr;
  std::array<const Sprite*, 4> chainSprites{};  // the overlay for 0 to 3 chains
  const Sprite* frozenSprite = nullptr;
  const Sprite* sprite = nullptr;
  Ref<SpriteRenderer> overlaySprite;
  Ref<ParticleEffect> selectionEffect;
  Ref<ParticleEffect> unfreezeEffect;
  Ref<GameObject> collectEffectObject;
  Ref<RigidBody> rb;
  const Material* originalMaterial = nullptr;
  bool _isSelectable = true;

  // A tile on its way out (waiting for its pull, flung, turning into a bomb) is never selectable.
  bool isSelectable() const { return chains <= 0 && !isFrozen && _isSelectable && !beingCollected; }
  void SetSelectable(bool on) { _isSelectable = on; }
  // A fixed tile hit from below waits to come to rest, then locks in place.
  bool changeToFixed() const { return changeToFixed_; }
  const Sprite* type() const { return sprite; }
  void SetType(const Sprite* s) { sprite = s; }
  // No motion locks left: the tile has been flung out of the field.
  bool isRemoved() const;

  void SetFrozen(bool state);
  void SetChains(int count);
  void SetFixed(bool fix);
  void Select();
  void StopSelectionEffect();
  void Deselect();
  void Push();
  void Pull();
  void RemoveByForce(float strength);

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(GameObject* other) override;
  void OnPointerEnter() override;
  void OnPointerDown() override;
  void OnPointerUp() override;
  void OnDestroy() override;

  // Calls one of the level controller's selection slots with this tile; a chained tile always
  // does, any other only while playing and not under an on-screen control.
  void InvokeIfNoUI(const std::function<void(GameObject*)>& slot);

  static constexpr float thawRadius = 0.7f;

 private:
  bool changeToFixed_ = false;
};

}  // namespace velmora
