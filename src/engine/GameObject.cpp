/*
 * Creates, finds, switches and destroys scene objects, leaving the lists of objects, tags and
 * pending destructions to the World. Whether an object is active is cached per object and pushed
 * down the tree when a switch changes it, and the World hears only of real changes. Searches skip
 * destroyed and inactive objects. Destruction goes to the World at once or is queued with a due
 * time.
 */
#include "engine/GameObject.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace velmora {

// While this is set, objects created without a parent go under it.
GameObject* GameObject::templateHolder_ = nullptr;

GameObject::GameObject() : transform_(this) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string_view name, GameObject* parent) {
  if (!parent) parent = templateHolder_;
  GameObject* g = World::Get().NewObject();
  g->name = std::string(name);
  if (parent && parent->destroyed_) {
    // A child of a dying object dies with it; the pointer stays usable for this frame.
    World::Get().DestroyNow(g);
    return g;
  }
  if (parent) g->transform_.SetParent(&parent->transform_, false);
  return g;
}

void GameObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_.Parent();
  const bool now = activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
  // Descendants depend on this flag alone (and their own): unchanged here, unchanged below.
  if (now == activeInHierarchy_) return;
  // Must be stored before the loop, since each child reads its parent's flag.
  activeInHierarchy_ = now;
  for (Transform* c : transform_.Children()) c->gameObject()->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_ || destroyed_) return;
  // Taken before the switch so that OnHierarchyChanged can compare. Under an inactive parent the
  // object's own flag changes, but the World is not told.
  bool was = ActiveInHierarchy();
  activeSelf_ = active;
  RefreshActiveInHierarchy();
  OnHierarchyChanged(was);
}

void GameObject::OnHierarchyChanged(bool wasActive) {
  bool now = ActiveInHierarchy();
  if (now == wasActive) return;
  if (now)
    World::Get().Activate(this);
  else
    World::Get().Deactivate(this);
}

unsigned GameObject::NextLookupType() {
  static unsigned next = 0;
  return ++next;
}

// Stores a lookup result, reusing the slot of the same type if there is one. Otherwise slots are
// overwritten in rotation, so the cache stays at a fixed size and older answers drop out.
void* GameObject::Remember(unsigned type, const Component* found, void* typed) const {
  Lookup* slot = nullptr;
  for (Lookup& l : lookups_)
    if (l.type == type) slot = &l;
  if (!slot) {
    slot = &lookups_[nextLookup_];
    nextLookup_ = static_cast<unsigned char>((nextLookup_ + 1) % lookups_.size());
  }
  *slot = {type, found, typed};
  return typed;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  // The raw pointer outlives the move below; components_ becomes the owner.
  Component* raw = c.get();
  raw->owner_ = this;
  // A remembered miss may be a hit now.
  ForgetLookups();
  components_.push_back(std::move(c));
  // Comes last, so the World receives a component that already has its owner and its place in the
  // list.
  World::Get().Register(raw);
}

Component* GameObject::AddComponent(std::string_view className) {
  auto c = ComponentRegistry::Create(className);
  if (!c) {
    Log::Warning("No component class named " + std::string(className));
    return nullptr;
  }
  Component* raw = c.get();
  Attach(std::move(c));
  return raw;
}

const std::vector<GameObject*>& GameObject::AllObjects() { return World::Get().Live(); }

// The searches walk the World's own list, so they never rebuild the list that a caller of
// AllObjects() may be iterating.
GameObject* GameObject::Find(std::string_view n) {
  // Slots in the list can be null. The first match in list order wins when names repeat.
  for (auto& g : World::Get().objects_)
    if (g && !g->destroyed_ && g->name == n && g->ActiveInHierarchy()) return g.get();
  return nullptr;
}

Tag& Tag::operator=(std::string_view value) {
  if (value_ == value) return *this;
  World& w = World::Get();
  // The World's tag index must drop the old value before value_ is overwritten. Untagged objects
  // are not indexed, and a destroyed object is not entered again.
  if (value_ != untagged) w.Untag(owner_, value_);
  value_ = std::string(value);
  if (value_ != untagged && !owner_->destroyed_) w.Tagged(owner_, value_);
  return *this;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
  // The index does not hold untagged objects, so these are found by walking the whole list.
  if (t == Tag::untagged) {
    for (auto& g : World::Get().objects_)
      if (g && !g->destroyed_ && g->tag == t && g->ActiveInHierarchy()) return g.get();
    return nullptr;
  }
  for (GameObject* g : World::Get().WithTag(t))
    if (!g->destroyed_ && g->ActiveInHierarchy()) return g;
  return nullptr;
}

std::vector<GameObject*> GameObject::FindAllWithTag(std::string_view t) {
  std::vector<GameObject*> out;
  FindAllWithTag(t, out);
  return out;
}

void GameObject::FindAllWithTag(std::string_view t, std::vector<GameObject*>& out) {
  // Earlier contents are discarded, so a caller can pass the same vector again.
  out.clear();
  if (t == Tag::untagged) {
    for (auto& g : World::Get().objects_)
      if (g && !g->destroyed_ && g->tag == t && g->ActiveInHierarchy()) out.push_back(g.get());
    return;
  }
  for (GameObject* g : World::Get().WithTag(t))
    if (!g->destroyed_ && g->ActiveInHierarchy()) out.push_back(g);
}

bool GameObject::KeptAcrossScenes() const {
  // The root's flag decides for the whole tree; the object's own flag is not consulted unless it
  // is the root.
  const Transform* root = &transform_;
  while (root->Parent()) root = root->Parent();
  return root->gameObject()->keepAlive_;
}

void GameObject::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  Transform* root = &obj->transform_;
  while (root->Parent()) root = root->Parent();
  // Marks the whole tree from the root down, whichever member was passed, so a child that later
  // becomes a root already carries the flag.
  std::vector<Transform*> stack{root};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->gameObject()->keepAlive_ = true;
    for (Transform* c : t->Children()) stack.push_back(c);
  }
}

void Destroy(GameObject* obj, float delaySeconds) {
  if (!obj || obj->Destroyed()) return;
  // A zero or negative delay destroys immediately. Otherwise the entry records game time plus the
  // delay: at time 10 with a delay of 2, it falls due at 12.
  if (delaySeconds > 0) {
    World::Get().delayed_.push_back({obj, nullptr, Time::time + delaySeconds});
    return;
  }
  World::Get().DestroyNow(obj);
}

void Destroy(Component* c, float delaySeconds) {
  if (!c || c->Destroyed()) return;
  if (delaySeconds > 0) {
    // Object and component share one queue; the null field tells which kind the entry holds.
    World::Get().delayed_.push_back({nullptr, c, Time::time + delaySeconds});
    return;
  }
  World::Get().DestroyNow(c);
}

}  // namespace velmora
