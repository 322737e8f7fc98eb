#pragma once
// The storm level's night: spotlights ring the field and switch on and off at random, the storm
// music plays instead of the level's, and now and then lightning flashes and thunder rolls.
// It stands in the storm scene with its lamp template, flash light and bright sky.
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace velmora {

class GameObject;

class LampSwitcher : public Component {
 public:
  int lampsOnPercent = 50;
  float changeTimeSec = 5;
  std::string spotLightTemplate = "Storm/Lamp";
  Ref<GameObject> lightningDirectionalLight;
  Ref<GameObject> background;
  float thunderWaitMin = 5;
  float thunderWaitMax = 20;
  const AudioClip* thunderSound = nullptr;
  std::vector<Ref<GameObject>> lamps;
  float lastChange = 0;
  const AudioClip* originalMusic = nullptr;

  void Lightning(bool state);
  Routine Thunder();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void RingTheField();
  bool musicChanged_ = false;
};

}  // namespace velmora
