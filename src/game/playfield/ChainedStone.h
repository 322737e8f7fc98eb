#pragma once
// The links of one chained stone: the stone above holds it by "ChainTop", it holds the stone
// below by the hinge on "ChainBottom". When it leaves, it and everything below it drop.
#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class RigidBody;
class HingeJoint;
class ClickHandler;
class Fireworks;

class ChainedStone : public Component {
 public:
  static constexpr float neverFix = -999999.0f;

  float maxWind = 50;
  Ref<RigidBody> rbTop;
  Ref<RigidBody> rbBottom;
  Ref<RigidBody> rb;
  float fixAtY = neverFix;

  RigidBody* chainTop() const { return rbTop.Get(); }
  RigidBody* chainBottom() const { return rbBottom.Get(); }

  void ConnectBottomTo(RigidBody* body);
  void RemoveJoint();
  void Fix();
  void FixAtY(float ylimit) { fixAtY = ylimit; }
  void Disconnect();
  void FireworksLaunched();

  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  HingeJoint* BottomHinge() const;
  Ref<ClickHandler> tile_;
  Ref<Fireworks> rocket_;
};

}  // namespace velmora
