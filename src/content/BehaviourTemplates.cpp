// Object templates of the level behaviours: the meteors ("Meteors/…"), the storm's lamp
// ("Storm/Lamp"), the rain cloud ("Rain/Cloud"), the move counter ("Counter") and the
// tutorial's marker and hint text ("TutorialEffect", "TutorialText").
#include "engine/Assets.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "game/dialogs/Motion.h"
#include "game/playfield/DestroyOutOfBounds.h"

namespace velmora {
namespace {

// A higher sortingOrder draws in front, and the builders below share one ladder: rain cloud -50,
// counter panel 3, counter texts and lamp housing 4, meteors 6, tutorial marker 8, hint text 9.
SpriteRenderer* Look(GameObject* g, const char* sprite, Vec2 size, int order = 0) {
  auto* sr = g->AddComponent<SpriteRenderer>();
  sr->sprite = Assets::GetSprite(sprite);
  sr->size = size;
  sr->sortingOrder = order;
  return sr;
}

GameObject* Child(GameObject* parent, const char* name, Vec3 localPos) {
  GameObject* g = GameObject::Create(name, parent);
  g->transform().SetLocalPosition(localPos);
  return g;
}

// A rock that flies in from above the camera. Heavy enough to plough through the tiles it
// knocks out, and gone once it has fallen below the field.
GameObject* Meteor(const char* name, const char* sprite, float radius, float mass) {
  // The picture is 2.2 radii across and the collider 2, so a boulder of radius 0.6 is drawn 1.32
  // wide around a 1.2 wide body, overhanging it by 0.06 on each side.
  GameObject* m = GameObject::Create(name);
  m->tag = "Demolish";
  Look(m, sprite, {2.2f * radius, 2.2f * radius}, 6);
  m->AddComponent<SphereCollider>()->radius = radius;
  auto* rb = m->AddComponent<RigidBody>();
  rb->mass = mass;
  rb->angularDrag = 0.2f;
  // Sweeps the path between physics steps, so a fast rock cannot jump past a tile without touching
  // it.
  rb->collisionDetectionMode = CollisionDetectionMode::ContinuousDynamic;
  GameObject* trail = Child(m, "Trail", {0, 0, 0.1f});
  auto* fx = trail->AddComponent<ParticleEffect>();
  fx->sprite = Assets::GetSprite("spark");
  fx->loop = true;
  fx->emissionRate = 40;
  // Read once, while the meteor is built; a later change of the share does not reach a rock
  // already falling.
  fx->intensity = Motion::Share();
  fx->startSize = 0.5f * radius;
  fx->startSpeed = 0.5f;
  fx->startLifetime = 0.5f;
  m->AddComponent<DestroyOutOfBounds>();
  // One that comes to rest somewhere in the scene still goes in the end.
  Destroy(m, 12);
  return m;
}

GameObject* BuildLamp() {
  GameObject* lamp = GameObject::Create("Lamp");
  // The light sits on the lamp itself and the housing on a child, so turning the lamp aims the
  // beam and carries the housing along.
  Look(Child(lamp, "Housing", {0, 0, 0.05f}), "storm-lamp", {0.5f, 0.5f}, 4);
  auto* light = lamp->AddComponent<Light>();
  light->type = Light::Type::Spot;
  light->range = 3.5f;
  light->spotAngle = 36;
  light->intensity = 0.55f;
  light->color = Color{1, 0.9f, 0.6f, 1};
  return lamp;
}

GameObject* BuildRainCloud() {
  GameObject* cloud = GameObject::Create("RainCloud");
  Look(cloud, "rain-cloud", {9, 3.6f}, -50);
  // A row of emitters along the cloud's underside, so the rain falls as a sheet.
  GameObject* rain = Child(cloud, "Rain", {0, -1, -0.5f});
  for (int i = 0; i < 8; ++i) {
    GameObject* drops = Child(rain, "Drops", {-3.5f + static_cast<float>(i), 0, 0});
    drops->transform().SetLocalRotation(Quat::Euler(0, 0, 180));
    auto* fx = drops->AddComponent<ParticleEffect>();
    fx->sprite = Assets::GetSprite("raindrop");
    fx->loop = true;
    fx->playOnAwake = false;
    fx->emissionRate = 30;
    fx->emissionCount = 6;
    fx->startSpeed = 12;
    fx->spreadAngle = 6;
    fx->gravity = {0, -20, 0};
    fx->startSize = 0.35f;
    fx->endSizeFactor = 1;
    fx->startLifetime = 0.9f;
  }
  rain->SetActive(false);
  // A far rumble as the sky darkens: the ear hears the rain coming too.
  auto* rumble = cloud->AddComponent<AudioSource>();
  rumble->outputMixer = AudioMixer::Get("Sound");
  rumble->clip = Assets::GetClip("thunder-1");
  rumble->volume = 0.55f;
  return cloud;
}

// It hangs in the goal counters' row; its title stays legible where they are smallest (480x320).
GameObject* BuildMoveCounter() {
  GameObject* counter = GameObject::Create("MoveCounter");
  Look(counter, "panel", {2.2f, 1.3f}, 3);
  GameObject* title = Child(counter, "Title", {0, 0.3f, -0.05f});
  auto* t = title->AddComponent<TextLabel>();
  t->characterSize = 0.52f;
  t->sortingOrder = 4;
  t->Localize(N_("Moves"));
  GameObject* count = Child(counter, "Text", {0, -0.3f, -0.05f});
  auto* n = count->AddComponent<TextLabel>();
  // Not = "0": inlined after the title's Localize, g++ 12 sees a memcpy overlap there that
  // cannot happen (a false -Wrestrict).
  n->text = std::string(1, '0');
  n->characterSize = 0.6f;
  n->sortingOrder = 4;
  return counter;
}

GameObject* BuildTutorialEffect() {
  GameObject* marker = GameObject::Create("TutorialEffect");
  Look(marker, "tutorial-marker", {1.4f, 1.4f}, 8);
  auto* fx = marker->AddComponent<ParticleEffect>();
  fx->sprite = Assets::GetSprite("spark");
  fx->loop = true;
  fx->emissionRate = 10;
  fx->intensity = Motion::Share();
  fx->startSize = 0.2f;
  fx->startSpeed = 1;
  return marker;
}

// The label gets its look but no words; whoever instantiates the template supplies the hint.
GameObject* BuildTutorialText() {
  GameObject* text = GameObject::Create("TutorialText");
  auto* label = text->AddComponent<TextLabel>();
  label->characterSize = 0.5f;
  label->color = Color{1, 0.95f, 0.55f, 1};
  label->sortingOrder = 9;
  return text;
}

// The meteors differ only in sprite, radius and mass. Mass falls more slowly than size, from 120
// at radius 0.6 to 80 at 0.32, so even the pebble stays heavy.
const bool registered = [] {
  Assets::RegisterTemplate("Meteors/Boulder", [] { return Meteor("Boulder", "meteor-1", 0.6f, 120); });
  Assets::RegisterTemplate("Meteors/Chunk", [] { return Meteor("Chunk", "meteor-2", 0.45f, 100); });
  Assets::RegisterTemplate("Meteors/Pebble", [] { return Meteor("Pebble", "meteor-3", 0.32f, 80); });
  Assets::RegisterTemplate("Storm/Lamp", BuildLamp);
  Assets::RegisterTemplate("Rain/Cloud", BuildRainCloud);
  Assets::RegisterTemplate("Counter", BuildMoveCounter);
  Assets::RegisterTemplate("TutorialEffect", BuildTutorialEffect);
  Assets::RegisterTemplate("TutorialText", BuildTutorialText);
  return true;
}();

}  // namespace
}  // namespace velmora
