// The requirement counters and the level clock: "RequirementCounter" (the hanging sign, the
// level scenes' default), "RequirementCounterStack" with its stone "Goals/RequirementStone",
// and "StopWatch" (the hourglass with three star markers and the time-is-short music).
#include <string>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Image.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "game/goals/RequirementCounterChained.h"
#include "game/goals/RequirementCounterStack.h"
#include "engine/ui/Text.h"
#include "game/goals/Timer.h"
#include "game/goals/TimerReadout.h"

namespace velmora {

namespace {

// Coins a counter pays per squared tile it counts: half the class default, which made the
// counters a third of a level's income (assets/ECONOMY.md).
constexpr int kCounterBonus = 1;

SpriteRenderer* AddSprite(GameObject* g, const char* sprite, Vec2 size) {
  auto* sr = g->AddComponent<SpriteRenderer>();
  sr->sprite = sprite ? Assets::GetSprite(sprite) : nullptr;
  sr->size = size;
  return sr;
}

// Counter parts are triggers: tiles falling past must not catch on them.
RigidBody* AddBody(GameObject* g, Vec3 size, bool locked) {
  // A trigger reports overlaps but pushes nothing away.
  auto* box = g->AddComponent<BoxCollider>();
  box->size = size;
  box->isTrigger = true;
  auto* rb = g->AddComponent<RigidBody>();
  // An unlocked body needs gravity to hang and swing from its hinge; a locked one is frozen on
  // every axis and stays where its transform puts it.
  rb->useGravity = !locked;
  rb->mass = 0.5f;
  rb->angularDrag = 1.5f;
  if (locked) rb->constraints = RigidbodyConstraints::FreezeAll;
  return rb;
}

// The hanging sign is large enough to read at a glance from any window size; the icon and
// the count draw after the sign whichever way it swings, so neither ever blinks behind it.
GameObject* BuildChainedCounter() {
  GameObject* root = GameObject::Create("RequirementCounter");

  // The sign swings on a hinge at its top edge.
  const Vec2 sign{1.9f, 1.05f};
  GameObject* counter = GameObject::Create("Counter", root);
  counter->transform().SetLocalPosition({0, -0.72f, 0});
  AddSprite(counter, "panel", sign);
  AddBody(counter, {sign.x, sign.y, 0.1f}, false);
  auto* hinge = counter->AddComponent<HingeJoint>();
  hinge->anchor = {0, sign.y * 0.5f, 0};
  hinge->axis = {1, 0, 0};
  GameObject* chain = GameObject::Create("Chain", root);
  chain->transform().SetLocalPosition({0, -0.1f, 0.02f});
  AddSprite(chain, "chain-link", {0.16f, 0.3f});

  GameObject* label = GameObject::Create("RemainingText", counter);
  label->transform().SetLocalPosition({0.38f, 0, -0.05f});
  auto* text = label->AddComponent<TextLabel>();
  text->characterSize = 0.62f;
  text->fontSize = 96;
  text->sortingOrder = 2;
  text->text = "0";

  GameObject* fx = GameObject::Create("SelectionEffect", counter);
  fx->transform().SetLocalPosition({0, 0, -0.1f});
  auto* effect = fx->AddComponent<ParticleEffect>();
  effect->playOnAwake = false;
  effect->emissionCount = 16;
  effect->startSize = 0.2f;
  effect->startColor = Color{1, 0.9f, 0.4f, 1};

  GameObject* part = GameObject::Create("RequiredPart", root);
  part->transform().SetLocalPosition({-0.45f, -0.72f, -0.12f});
  AddBody(part, {0.78f, 0.78f, 0.2f}, true);
  GameObject* sprite = GameObject::Create("Sprite", part);
  AddSprite(sprite, nullptr, {0.78f, 0.78f})->sortingOrder = 2;

  root->AddComponent<RequirementCounterChained>()->coinAdditionalMultiplier = kCounterBonus;
  return root;
}

GameObject* BuildStone() {
  GameObject* stone = GameObject::Create("Stone");
  // The flat z scale also applies to the collider and the child: the box of depth 1 becomes 0.3
  // deep with its front at -0.15, and the image's z of -0.6 becomes -0.18, just in front of that
  // face. Change one of these and the others must be checked.
  stone->transform().SetLocalScale({1, 1, 0.3f});
  AddSprite(stone, "rock", {0.9f, 0.9f});
  AddBody(stone, {0.9f, 0.9f, 1}, true);
  GameObject* image = GameObject::Create("Image", stone);
  image->transform().SetLocalPosition({0, 0, -0.6f});
  image->transform().SetLocalScale({0.7f, 0.7f, 1});
  AddSprite(image, nullptr, {1, 1});
  return stone;
}

GameObject* BuildStackCounter() {
  GameObject* root = GameObject::Create("RequirementCounterStack");
  GameObject* stone = Assets::Instantiate("Goals/RequirementStone");
  stone->transform().SetParent(&root->transform(), false);
  root->AddComponent<RequirementCounterStack>()->coinAdditionalMultiplier = kCounterBonus;
  return root;
}

// The hourglass with the seconds left written under it, and the star markers beside it.
GameObject* BuildStopWatch() {
  GameObject* root = UI::CreateElement("StopWatch", nullptr);
  UIRect* r = root->GetComponent<UIRect>();
  // Anchor and pivot share the top right corner, so the position below is a plain margin of 20
  // units from that corner at any window size.
  r->anchorMin = r->anchorMax = r->pivot = {1, 1};
  r->anchoredPosition = {-20, -20};
  // Room for the hourglass of 144 at the top and the seconds of 62 at the bottom, with 8 units
  // between them.
  r->sizeDelta = {130, 214};

  GameObject* glass = UI::CreateElement("Hourglass", root);
  UIRect* gr = glass->GetComponent<UIRect>();
  gr->anchorMin = gr->anchorMax = gr->pivot = {0.5f, 1};
  gr->sizeDelta = {96, 144};
  Image* img = glass->AddComponent<Image>();
  img->sprite = Assets::GetSprite("hourglass-0");
  img->preserveAspect = true;
  img->raycastTarget = false;

  GameObject* freeze = UI::CreateElement("FreezeImage", root);
  UIRect* fr = freeze->GetComponent<UIRect>();
  fr->anchorMin = fr->anchorMax = fr->pivot = {0.5f, 1};
  // Centres the frost on the hourglass: 17 down plus half of 110 is 72, which is half of 144.
  // Resizing the glass means moving this too.
  fr->anchoredPosition = {0, -17};
  fr->sizeDelta = {110, 110};

  GameObject* seconds = UI::CreateElement("SecondsText", root);
  UIRect* tr = seconds->GetComponent<UIRect>();
  tr->anchorMin = tr->anchorMax = tr->pivot = {0.5f, 0};
  tr->sizeDelta = {130, 62};
  Text* secondsText = seconds->AddComponent<Text>();
  secondsText->fontSize = 46;
  secondsText->text = "";
  Image* fimg = freeze->AddComponent<Image>();
  fimg->sprite = Assets::GetSprite("freeze");
  fimg->preserveAspect = true;
  fimg->raycastTarget = false;
  // Hidden by switching off the Image alone; the object itself stays active.
  fimg->SetEnabled(false);

  auto* music = root->AddComponent<AudioSource>();
  music->clip = Assets::GetClip("music-hurry");
  music->loop = true;
  // Silent at first: the loop is heard only once something raises the volume.
  music->volume = 0;
  music->outputMixer = AudioMixer::Get("Music");

  Timer* t = root->AddComponent<Timer>();
  // The order counts, since a phase is known only by its index; the first entry is the picture the
  // hourglass already shows.
  for (int i = 0; i < 5; ++i) t->timerPhases.push_back(Assets::GetSprite("hourglass-" + std::to_string(i)));
  for (int i = 0; i < 3; ++i) {
    std::string name = "Star" + std::to_string(i);
    GameObject* s = UI::CreateElement(name, root);
    UIRect* sr = s->GetComponent<UIRect>();
    sr->anchorMin = sr->anchorMax = {0, 1};
    // Star0 is the highest: the offsets run -26, -72, -118, and a step of 46 leaves 6 units
    // between markers 40 tall.
    sr->anchoredPosition = {-12, -26.0f - 46.0f * static_cast<float>(i)};
    sr->sizeDelta = {40, 40};
    Image* star = s->AddComponent<Image>();
    star->sprite = Assets::GetSprite("star");
    star->raycastTarget = false;
    t->starObjects.emplace_back(s);
  }
  // Comes last because it needs both the Timer and the text made above.
  auto* readout = root->AddComponent<TimerReadout>();
  readout->timer = t;
  readout->text = secondsText;
  return root;
}

// Only the builder functions are handed over here, and each runs when its template is
// instantiated. So the stack may ask for the stone by name whatever the order of these calls.
const bool registered = [] {
  Assets::RegisterTemplate("RequirementCounter", BuildChainedCounter);
  Assets::RegisterTemplate("Goals/RequirementStone", BuildStone);
  Assets::RegisterTemplate("RequirementCounterStack", BuildStackCounter);
  Assets::RegisterTemplate("StopWatch", BuildStopWatch);
  return true;
}();

}  // namespace

}  // namespace velmora
