#pragma once
// Placement of a scene object: local position, rotation and scale under an optional parent.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Storage.h"

namespace velmora {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return owner_; }

  Vec3 LocalPosition() const { return localPosition_; }
  Quat LocalRotation() const { return localRotation_; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 LossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }
  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }

  void Translate(Vec3 delta) { SetPosition(Position() + delta); }
  // Rotates by Euler degrees about the object's own axes.
  void Rotate(Vec3 eulerDegrees) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDegrees)); }
  void RotateAround(Vec3 point, Vec3 axis, float degrees);

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }

  Transform* Parent() const { return parent_; }
  // Keeps the world placement unless told otherwise. Refused (logged) under a destroyed
  // parent or one of its own descendants.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  // Null when i is out of range.
  Transform* GetChild(int i) const {
    return i >= 0 && static_cast<size_t>(i) < children_.size() ? children_[static_cast<size_t>(i)] : nullptr;
  }
  const std::pmr::vector<Transform*>& Children() const { return children_; }
  // A descendant by a path of names such as "Image/Sparks"; null when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;
  int SiblingIndex() const;
  void SetAsLastSibling();

  // Changes with every change of this placement or an ancestor's; physics uses it to tell
  // a teleport from its own write-back. Each change stamps only the transform changed, with a
  // number never handed out before, so the newest stamp along the parents tells, and a move
  // costs the same however many objects hang below.
  std::uint64_t Version() const {
    std::uint64_t v = stamp_;
    for (const Transform* t = parent_; t; t = t->parent_) v = v < t->stamp_ ? t->stamp_ : v;
    return v;
  }

  // Drawing shows moving bodies between their physics poses for the moment of one frame: the
  // placement as it stands, put back exactly afterwards, its change stamp included, so that
  // neither game code nor physics ever sees the shown one.
  struct Placement {
    Vec3 position;
    Quat rotation;
    std::uint64_t stamp;
  };
  Placement Saved() const { return {localPosition_, localRotation_, stamp_}; }
  void Restore(const Placement& p) {
    localPosition_ = p.position;
    localRotation_ = p.rotation;
    stamp_ = p.stamp;
  }

 private:
  friend class GameObject;
  friend class World;
  void Touch();
  void DetachFromParent();

  GameObject* owner_;
  std::uint64_t stamp_ = 0;  // first, near the object's layer: physics reads both every step
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::pmr::vector<Transform*> children_{SceneStorage()};
};

}  // namespace velmora
