#pragma once
// Throws a rock from above the camera into the field every few seconds; rocks tagged
// "Demolish" knock every tile they touch out of the field.
#include <string>
#include <vector>

#include "engine/Component.h"

namespace velmora {

class MeteorShower : public Component {
 public:
  static constexpr const char* folder = "Meteors";
  std::vector<std::string> rocks;  // template paths
  static constexpr int averageDelaySec = 5;
  static constexpr float force = 10000;
  float next = 0;

  void Start() override;
  void Update() override;

 private:
  void ScheduleNext();
};

}  // namespace velmora
