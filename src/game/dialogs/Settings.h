#pragma once
// The settings panel: music and sound volume sliders that show and store the stored volumes,
// the full-screen switch (this is the desktop), the reduce-motion switch, the language and the
// privacy page.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class Dropdown;
class Slider;
class Text;
class Toggle;

class Settings : public Component {
 public:
  // Quality and resolution stay hidden; the full-screen switch shows wherever there is a window.
  static constexpr bool desktopFeatures = false;
  static constexpr const char* privacyPath = "/policy/velmora.html";

  Ref<Slider> musicVolumeSlider;
  Ref<Slider> soundVolumeSlider;
  Ref<Dropdown> qualityDropdown;
  Ref<Dropdown> textureDropDown;
  Ref<Dropdown> aaDropdown;
  Ref<Dropdown> resolutionDropdown;
  Ref<Toggle> fullscreen;
  Ref<Toggle> reduceMotion;  // stored and announced as soon as it is flipped
  // The system's language, then every language there is a catalogue for; a choice is stored
  // and shown at once.
  Ref<Dropdown> language;
  Ref<Text> message;  // why a link did not open

  void OpenPrivacyPolicy();
  void SettingsChanged();
  // The privacy page: https:// + the "privacy_host" setting + privacyPath.
  static std::string PrivacyAddress();

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void MusicVolume(float v);
  void SoundVolume(float v);
  void ChooseLanguage(int index);
  void ShowLanguages();
  std::vector<std::string> languageCodes_;  // "" (the system's) first, as the list shows them
  bool subscribed_ = false;
};

}  // namespace velmora
