#pragma once
// Scene objects: a name, a tag, a physics layer, an active flag, a transform and components.
// Objects are owned by the World; game code keeps Ref<GameObject> (or Ref<T> to a component)
// and never a raw pointer across frames.
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/Component.h"

namespace velmora {

class Component;
class GameObject;

// An object's tag: reads and compares as a string; setting it keeps the World's index by tag up
// to date, so the searches by tag visit only the objects that carry it.
class Tag {
 public:
  static constexpr std::string_view untagged = "Untagged";
  explicit Tag(GameObject* owner) : owner_(owner) {}
  Tag(const Tag&) = delete;
  Tag& operator=(const Tag& other) { return *this = std::string_view(other.value_); }
  Tag& operator=(std::string_view value);
  operator const std::string&() const { return value_; }
  const std::string& str() const { return value_; }
  bool operator==(std::string_view other) const { return value_ == other; }
  friend std::ostream& operator<<(std::ostream& out, const Tag& t) { return out << t.value_; }

 private:
  GameObject* owner_;
  std::string value_{untagged};
};

class GameObject : public Object {
 public:
  std::string name;
  Tag tag{this};
  int layer = 0;

 private:
  // In the room after the layer, beside the transform: a frame list's check of an object and
  // its component's look at the transform read one cache line.
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;  // this object and every ancestor active (destroyed aside)
  bool destroyed_ = false;
  bool keepAlive_ = false;

 public:

  // Creates an empty, active object in the current scene. Under a destroyed parent the new
  // object is destroyed at once (the pointer stays valid until the end of the frame). While a
  // template is being built, an object without a parent goes under the build's inactive
  // holder instead, and wakes when the template is complete.
  static GameObject* Create(std::string_view name = "GameObject", GameObject* parent = nullptr);

  // Unique for the run: the object's place in the order of creation.
  std::uint64_t creationNumber() const { return created_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool ActiveSelf() const { return activeSelf_; }
  // Kept up to date by SetActive and SetParent, so the frame's checks cost a read.
  bool ActiveInHierarchy() const { return activeInHierarchy_ && !destroyed_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  bool Destroyed() const { return destroyed_; }
  // True when its root was kept with DontDestroyOnLoad.
  bool KeptAcrossScenes() const;

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // Attached to a destroyed object, a component reads as destroyed at once and gets no calls.
  // Attaches a component by its registered class name; null (and a warning) when unknown.
  Component* AddComponent(std::string_view className);

  // The first live component that is a T. The answer for each type asked is remembered until a
  // component joins or leaves the object, so the searches of the hot paths cost a compare.
  template <class T>
  T* GetComponent() const {
    const unsigned type = LookupType<T>();
    if (const Lookup* l = Remembered(type)) return static_cast<T*>(l->typed);
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->Alive()) return static_cast<T*>(Remember(type, c.get(), t));
    return static_cast<T*>(Remember(type, nullptr, nullptr));
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->Alive()) out.push_back(t);
    return out;
  }
  // Depth first, this object first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.Children())
      if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
      if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }
  // Every attached component; destroyed ones stay listed (reading Destroyed()) until the end
  // of the frame, so the list never shrinks while a caller walks it.
  const std::pmr::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Search the live objects of every loaded scene. Find skips inactive objects.
  // AllObjects() is rebuilt by its next call after objects are created or destroyed: do not
  // call it again while iterating its result.
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindAllWithTag(std::string_view tag);
  // The same into the caller's vector (cleared first), so steady use does not allocate.
  static void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out);
  template <class T>
  static T* FindObjectOfType() {
    for (GameObject* g : AllObjects())
      if (!g->Destroyed() && g->ActiveInHierarchy())
        if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  static const std::vector<GameObject*>& AllObjects();

  // Keeps a root object (and its children) alive when another scene loads.
  static void DontDestroyOnLoad(GameObject* obj);

  ~GameObject() override;

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend class Tag;
  friend class Assets;
  GameObject();
  void Attach(std::unique_ptr<Component> c);
  void OnHierarchyChanged(bool wasActive);
  // After this object's own flag or parent changed: brings its and its descendants' cached
  // activity in line before any callback can look.
  void RefreshActiveInHierarchy();
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->Alive()) out.push_back(t);
    for (Transform* c : transform_.Children()) c->gameObject()->CollectInChildren<T>(out, includeInactive);
  }

  static GameObject* templateHolder_;

  struct Lookup {
    unsigned type = 0;  // 0: unused
    const Component* found = nullptr;
    void* typed = nullptr;
  };
  static unsigned NextLookupType();
  template <class T>
  static unsigned LookupType() {
    static const unsigned type = NextLookupType();
    return type;
  }
  const Lookup* Remembered(unsigned type) const {
    for (const Lookup& l : lookups_)
      if (l.type == type) return !l.found || l.found->Alive() ? &l : nullptr;
    return nullptr;
  }
  void* Remember(unsigned type, const Component* found, void* typed) const;
  void ForgetLookups() const { lookups_ = {}; }

  Transform transform_;
  std::uint64_t created_ = 0;  // creation order, the order of the searches
  mutable std::array<Lookup, 4> lookups_{};
  mutable unsigned char nextLookup_ = 0;
  std::pmr::vector<std::unique_ptr<Component>> components_{SceneStorage()};
};

// Destroys an object (with its children) or a component. With no delay the target reads as
// destroyed at once (its Refs go null, its OnDisable/OnDestroy run); memory is released at the
// end of the frame, so the caller may be a component of the destroyed object.
void Destroy(GameObject* obj, float delaySeconds = 0);
void Destroy(Component* c, float delaySeconds = 0);

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

}  // namespace velmora
