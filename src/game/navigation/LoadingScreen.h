#pragma once
// The loading screen: one instance lives across scenes. It loads a scene in the background
// behind a progress slider and a hint picture, and keeps a small statistic ("hints" in the
// preferences) so that hints come in order and stay up for a minimum time until the player
// has seen them all and loading has taken long enough in total.
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace velmora {

class Image;
class Slider;
class Text;

class LoadingScreen : public Component {
 public:
  struct HintsData {
    double totalLoadingTime = 0;  // unscaled seconds, all loads so far
    int hintsShown = 0;           // loads so far; each shows one hint
  };

  float hintDurationSec = 3;
  float mandatoryHintTime = 20;
  std::vector<const Sprite*> hints;
  // The words under each hint picture (msgids), by the same index.
  std::vector<std::string> hintCaptions;
  Ref<GameObject> canvas;
  Ref<Slider> slider;
  static constexpr const char* prefs = "hints";
  HintsData hintsData;

  static LoadingScreen* Instance();

  // Starts StartLoad on this component.
  void LoadScene(const std::string& sceneName);
  Routine StartLoad(std::string sceneName);
  bool Loading() const { return loads_ > 0; }

  static HintsData ParseHints(const std::string& json);
  static std::string HintsJson(const HintsData& d);

  void Awake() override;
  void OnDestroy() override;

 private:
  static Ref<LoadingScreen> _instance;
  Ref<Image> hintImage_;
  Ref<Text> hintCaption_;
  bool duplicate_ = false;
  int loads_ = 0;
};

}  // namespace velmora
