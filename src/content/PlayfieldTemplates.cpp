// Object templates of the playfield, as builder code: the tile, the chained stone, the flying
// coin, the falling diamond and the bomb's explosion effect.
//
// Sizes: a tile's box is 1.0 high, so tiles stack 1.0 apart up a column, and 1.0 wide, so
// neighbours 1.05 apart in a row never touch.
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "game/playfield/ChainedStone.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/DestroyOutOfBounds.h"
#include "game/playfield/FallingDiamond.h"
#include "game/playfield/Fireworks.h"
#include "game/playfield/FlyToUI.h"

namespace velmora {
namespace {

// Chain links neither touch nor get touched: they only carry the hinges.
constexpr int kChainLinkLayer = 12;
constexpr int kTileLayer = 0;
constexpr float kTileDrag = 0.5f;

void SetUpLayers() {
  for (int l = 0; l < Physics::LayerCount; ++l) Physics::SetLayerCollision(kChainLinkLayer, l, false);
  // A flying rocket passes through the field; its probe pushes what lies ahead.
  Physics::SetLayerCollision(Fireworks::flightLayer, kTileLayer, false);
}

GameObject* Child(GameObject* parent, const char* name, Vec3 localPos = {}) {
  GameObject* g = GameObject::Create(name, parent);
  g->transform().SetLocalPosition(localPos);
  return g;
}

ParticleEffect* Effect(GameObject* parent, const char* name, const char* sprite, bool loop, bool active) {
  GameObject* g = Child(parent, name, {0, 0, -0.6f});
  auto* fx = g->AddComponent<ParticleEffect>();
  fx->sprite = Assets::GetSprite(sprite);
  fx->playOnAwake = false;
  fx->loop = loop;
  fx->emissionCount = loop ? 4 : 16;
  fx->emissionRate = loop ? 12 : 0;
  fx->startSize = 0.2f;
  g->SetActive(active);
  return fx;
}

SpriteRenderer* Sprite2D(GameObject* g, const char* sprite, Vec2 size, int order) {
  auto* sr = g->AddComponent<SpriteRenderer>();
  sr->sprite = sprite ? Assets::GetSprite(sprite) : nullptr;
  sr->size = size;
  sr->sortingOrder = order;
  return sr;
}

// The parts shared by the tile and the chained stone; the caller adds the tile component last,
// since it looks up the children when it is created.
GameObject* TileBody(const char* name) {
  SetUpLayers();
  GameObject* tile = GameObject::Create(name);
  tile->tag = "Tile";
  tile->layer = kTileLayer;
  auto* rb = tile->AddComponent<RigidBody>();
  rb->mass = 1;
  rb->drag = kTileDrag;
  rb->constraints = RigidBody::FreezePositionX | RigidBody::FreezePositionZ | RigidBody::FreezeRotation;
  rb->collisionDetectionMode = CollisionDetectionMode::ContinuousDynamic;
  tile->AddComponent<BoxCollider>()->size = {1.0f, 1.0f, 1.0f};
  auto* look = Sprite2D(tile, nullptr, {1, 1}, 0);
  look->material = Material::Register("tile-normal", Color::White());

  GameObject* image = Child(tile, "Image", {0, 0, -0.51f});
  Sprite2D(image, nullptr, {0.9f, 0.9f}, 1);
  Effect(image, "BombSparks", "spark", true, false);
  ParticleEffect* sparks = Effect(image, "Sparks", "spark", true, false);
  Effect(sparks->gameObject(), "RocketTrail", "spark", true, false);
  Sprite2D(Child(tile, "OverlayImage", {0, 0, -0.52f}), nullptr, {1, 1}, 2);
  Effect(tile, "SelectionEffect", "spark", true, false);
  Effect(tile, "UnfreezeEffect", "freeze", false, false);
  // Plays when the tile releases it on collection.
  ParticleEffect* collect = Effect(tile, "CollectEffect", "spark", false, false);
  collect->playOnAwake = true;
  return tile;
}

void SetUpTileLook(ClickHandler* click) {
  static Material* fixedLook = Material::Register("tile-fixed", Color{0.7f, 0.7f, 0.75f, 1}, Assets::GetSprite("lock"));
  click->fixedMaterial = fixedLook;
  click->frozenSprite = Assets::GetSprite("frozen-overlay");
  static const char* const chains[] = {"chains-0", "chains-1", "chains-2", "chains-3"};
  for (size_t i = 0; i < click->chainSprites.size(); ++i) click->chainSprites[i] = Assets::GetSprite(chains[i]);
}

GameObject* BuildTile() {
  GameObject* tile = TileBody("Tile");
  SetUpTileLook(tile->AddComponent<ClickHandler>());
  tile->AddComponent<DestroyOutOfBounds>();
  return tile;
}

GameObject* ChainLink(GameObject* stone, const char* name, float y) {
  GameObject* link = Child(stone, name, {0, y, 0});
  link->layer = kChainLinkLayer;
  auto* rb = link->AddComponent<RigidBody>();
  rb->mass = 0.1f;
  rb->angularDrag = 0.5f;
  link->AddComponent<SphereCollider>()->radius = 0.08f;
  Sprite2D(link, "chain-link", {0.25f, 0.35f}, 0);
  return link;
}

GameObject* BuildChainedStone() {
  GameObject* stone = TileBody("ChainedStone");
  auto* rb = stone->GetComponent<RigidBody>();
  // Hanging stones swing toward and away from the viewer about their hinges.
  rb->constraints = RigidBody::FreezePositionX | RigidBody::FreezeRotationY | RigidBody::FreezeRotationZ;
  rb->drag = 0.2f;
  rb->angularDrag = 0.5f;

  GameObject* top = ChainLink(stone, "ChainTop", 0.6f);
  GameObject* bottom = ChainLink(stone, "ChainBottom", -0.6f);
  // Each link is held by its own stone; the hinge on "ChainBottom" is left for the stone below.
  auto* topHold = top->AddComponent<HingeJoint>();
  topHold->axis = {1, 0, 0};
  topHold->SetConnectedBody(rb);
  auto* bottomHold = stone->AddComponent<HingeJoint>();
  bottomHold->anchor = {0, -0.6f, 0};
  bottomHold->axis = {1, 0, 0};
  bottomHold->SetConnectedBody(bottom->GetComponent<RigidBody>());
  auto* chain = bottom->AddComponent<HingeJoint>();
  chain->anchor = {0, -0.075f, 0};
  chain->axis = {1, 0, 0};

  SetUpTileLook(stone->AddComponent<ClickHandler>());
  stone->AddComponent<ChainedStone>();
  stone->AddComponent<DestroyOutOfBounds>();
  return stone;
}

GameObject* BuildCoin() {
  GameObject* coin = GameObject::Create("Coin");
  Sprite2D(coin, "coin", {0.5f, 0.5f}, 5);
  auto* fly = coin->AddComponent<FlyToUI>();
  fly->targetObjectName = "LevelCoins";
  return coin;
}

GameObject* BuildDiamond() {
  GameObject* diamond = GameObject::Create("FallingDiamond");
  diamond->transform().SetPosition({0, 18, -1});
  Sprite2D(diamond, "diamond", {0.8f, 0.8f}, 5);
  auto* rb = diamond->AddComponent<RigidBody>();
  rb->mass = 0.5f;
  rb->drag = 0.3f;
  diamond->AddComponent<SphereCollider>()->radius = 0.4f;
  auto* fly = diamond->AddComponent<FlyToUI>();
  fly->targetObjectName = "Diamonds";
  // It flies only once caught.
  fly->freeze = true;
  GameObject* light = Child(diamond, "Light", {0, 0, -0.5f});
  auto* lamp = light->AddComponent<Light>();
  lamp->type = Light::Type::Point;
  lamp->range = 2.5f;
  lamp->glow = Assets::GetSprite("light-glow");
  diamond->AddComponent<FallingDiamond>();
  diamond->AddComponent<DestroyOutOfBounds>()->bottom = -12;
  return diamond;
}

GameObject* BuildExplosion() {
  GameObject* g = GameObject::Create("BombExplosion");
  auto* fx = g->AddComponent<ParticleEffect>();
  fx->sprite = Assets::GetSprite("explosion");
  fx->playOnAwake = false;
  fx->emissionCount = 30;
  fx->startSpeed = 5;
  fx->startSize = 0.6f;
  fx->startLifetime = 0.6f;
  return g;
}

const bool registered = [] {
  Assets::RegisterTemplate("Tile", BuildTile);
  Assets::RegisterTemplate("ChainedStone", BuildChainedStone);
  Assets::RegisterTemplate("Coin", BuildCoin);
  Assets::RegisterTemplate("FallingDiamond", BuildDiamond);
  Assets::RegisterTemplate("BombExplosion", BuildExplosion);
  return true;
}();

}  // namespace
}  // namespace velmora
