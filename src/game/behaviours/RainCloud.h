#pragma once
// A rain cloud over the field: every so often the sky darkens for a few seconds and thunder
// rumbles far off, then a short downpour washes the field away (TileRain enabled for a moment)
// and the sky clears again.
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace velmora {

class GameObject;
class TileRain;

class RainCloud : public Component {
 public:
  float showerWaitMin = 14;  // seconds of clear sky between showers
  float showerWaitMax = 24;
  float warningSec = 3;      // the cloud darkens this long before the rain
  float showerSec = 0.4f;    // the rain blasts the field this long
  std::string cloudTemplate = "Rain/Cloud";
  Ref<GameObject> cloud;
  Ref<TileRain> rain;

  bool Raining() const;
  Routine Showers();

  void Start() override;

 private:
  void Darken(float share);
  void ShowRain(bool on);
};

}  // namespace velmora
