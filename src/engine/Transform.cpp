/*
 * Stores each transform's pose relative to its parent and works out world values on demand by
 * walking up the parent chain, so moving a parent needs no update of its children. World setters
 * go the other way, turning the given value into a local one through the parent's inverse. Parent
 * and child links are changed together, and each change of pose or parent takes a new stamp.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace velmora {

// One counter serves all transforms, so no two changes share a stamp. Only this transform is
// stamped: children keep theirs although their world pose moves too.
void Transform::Touch() {
  static std::uint64_t lastStamp = 0;
  stamp_ = ++lastStamp;
}

void Transform::SetLocalPosition(Vec3 p) { localPosition_ = p; Touch(); }
void Transform::SetLocalRotation(Quat q) { localRotation_ = q.Normalized(); Touch(); }
void Transform::SetLocalScale(Vec3 s) { localScale_ = s; Touch(); }

Vec3 Transform::Position() const {
  if (!parent_) return localPosition_;
  return parent_->TransformPoint(localPosition_);
}

Quat Transform::Rotation() const {
  if (!parent_) return localRotation_;
  return parent_->Rotation() * localRotation_;
}

// Multiplies axis by axis without regard to rotation, so it is only approximate for a turned child
// under an unevenly scaled parent.
Vec3 Transform::LossyScale() const {
  if (!parent_) return localScale_;
  return Vec3::Scale(parent_->LossyScale(), localScale_);
}

void Transform::SetPosition(Vec3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Touch();
}

void Transform::SetRotation(Quat q) {
  localRotation_ = (parent_ ? parent_->Rotation().Inverse() * q : q).Normalized();
  Touch();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  localRotation_ = (parent_ ? parent_->Rotation().Inverse() * q : q).Normalized();
  Touch();
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = Quat::AngleAxis(degrees, axis);
  Vec3 p = Position();
  // Turns the offset from the point as well as the object itself: at (2, 0, 0), half a turn about
  // the y axis through the origin leads to (-2, 0, 0).
  SetPositionAndRotation(point + q * (p - point), q * Rotation());
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  // Scale, then rotation, then position. Unrotated at x = 5 with scale 2, local x = 1 becomes 7;
  // InverseTransformPoint undoes the steps in reverse, (7 - 5) / 2 = 1.
  Vec3 p = localRotation_ * Vec3::Scale(localScale_, local) + localPosition_;
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vec3 r = localRotation_.Inverse() * (p - localPosition_);
  // An axis scaled to zero has no inverse; it answers 0 so that no infinity or NaN gets into a
  // position.
  auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {safeDiv(r.x, localScale_.x), safeDiv(r.y, localScale_.y), safeDiv(r.z, localScale_.z)};
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  if (parent && parent->owner_->Destroyed()) {
    Log::Warning("SetParent: " + parent->owner_->name + " is destroyed; " + owner_->name + " keeps its parent");
    return;
  }
  // World pose and active state depend on the parent, so they must be read before the link
  // changes.
  Vec3 wp = Position();
  Quat wr = Rotation();
  Vec3 ws = LossyScale();
  bool wasActive = owner_->ActiveInHierarchy();
  DetachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  owner_->RefreshActiveInHierarchy();
  if (worldPositionStays) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
    localRotation_ = (parent_ ? parent_->Rotation().Inverse() * wr : wr).Normalized();
    if (parent_) {
      Vec3 ps = parent_->LossyScale();
      auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
      // A world scale of 6 under a parent scale of 3 becomes a local scale of 2.
      localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    } else {
      localScale_ = ws;
    }
  }
  Touch();
  owner_->OnHierarchyChanged(wasActive);
}

// Each part of a path such as "Body/Arm" is matched against direct children only, and the first of
// that name wins without backtracking. An empty path answers this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->owner_->name == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

// A transform counts as a child of itself, which SetParent's cycle check allows for by testing
// that case separately.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

int Transform::SiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  sib.push_back(this);
}

}  // namespace velmora
