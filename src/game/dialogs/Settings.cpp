/*
 * Connects the settings widgets with the systems that hold the values. A volume slider emits an
 * event, which comes back through MusicVolume or SoundVolume to the audio manager, while the
 * language and reduced-motion choices go into the preferences and end in SettingsChanged, which
 * saves and announces them. Start wires the widgets once; OnEnable reads the current values back
 * in whenever the panel opens. Those reads use the WithoutNotify setters, so showing a value is
 * not taken for a new choice.
 */
#include "game/dialogs/Settings.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/BuildSettings.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/window/Window.h"
#include "game/audio/AudioManager.h"
#include "game/dialogs/ExternalLink.h"
#include "game/dialogs/Motion.h"
#include "game/play/EventDispatcher.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Settings);

void Settings::Start() {
  EventDispatcher::ChangeMusicVolume.Subscribe(this, &Settings::MusicVolume);
  EventDispatcher::ChangeSoundVolume.Subscribe(this, &Settings::SoundVolume);
  subscribed_ = true;
  if (Slider* s = musicVolumeSlider.Get()) s->onValueChanged.Subscribe(this, [](float v) { EventDispatcher::EmitChangeMusicVolume(v); });
  if (Slider* s = soundVolumeSlider.Get()) s->onValueChanged.Subscribe(this, [](float v) { EventDispatcher::EmitChangeSoundVolume(v); });
  if (Dropdown* q = qualityDropdown.Get()) {
    q->ClearOptions();
    q->AddOptions(QualitySettings::names());
    q->SetValueWithoutNotify(QualitySettings::GetQualityLevel());
  }
  for (Dropdown* d : {resolutionDropdown.Get(), qualityDropdown.Get()})
    if (d && !desktopFeatures) d->gameObject()->SetActive(false);
  if (Toggle* f = fullscreen.Get()) {
    // Without a window (headless) the switch would do nothing, so it is not offered.
    if (!Window::Current()) f->gameObject()->SetActive(false);
    f->onValueChanged.Subscribe(this, [](bool on) {
      if (Window* w = Window::Current()) w->SetFullScreen(on);
    });
  }
  if (Toggle* r = reduceMotion.Get())
    r->onValueChanged.Subscribe(this, [this](bool on) {
      // Stored first, so that the save in SettingsChanged includes it and listeners read the new
      // value.
      Motion::SetReduced(on);
      SettingsChanged();
    });
  if (Dropdown* d = language.Get()) {
    // The system's entry takes index 0 and ShowLanguages keeps this order, so a list index is also
    // an index here: with two catalogues, 2 picks the second.
    languageCodes_ = {""};
    for (const auto& code : Language::Available()) languageCodes_.push_back(code);
    ShowLanguages();
    d->onValueChanged.Subscribe(this, [this](int index) { ChooseLanguage(index); });
  }
}

// Each language by its own name; the system's entry in the language it is shown in.
void Settings::ShowLanguages() {
  Dropdown* d = language.Get();
  if (!d) return;
  std::vector<std::string> names;
  for (const auto& code : languageCodes_) names.push_back(code.empty() ? _("System language") : Language::NativeName(code));
  d->options = names;
  auto chosen = std::find(languageCodes_.begin(), languageCodes_.end(), Language::Chosen());
  // A chosen code that is not in the list shows entry 0. A setter that notified would call
  // ChooseLanguage, which calls ShowLanguages again.
  d->SetValueWithoutNotify(chosen == languageCodes_.end() ? 0 : static_cast<int>(chosen - languageCodes_.begin()));
  d->RefreshShownValue();
}

void Settings::ChooseLanguage(int index) {
  if (index < 0 || index >= static_cast<int>(languageCodes_.size())) return;
  // The reference stays valid through the calls below as long as ShowLanguages only reads
  // languageCodes_.
  const std::string& code = languageCodes_[static_cast<size_t>(index)];
  Language::Choose(code);
  Prefs::SetString(Language::prefsKey, code);
  Log::Info("Language: " + (code.empty() ? "the system's" : code) + ", texts in " + Language::Current());
  // The entry for the system's language is itself translated, so the names are built again.
  ShowLanguages();
  SettingsChanged();
}

void Settings::OnEnable() {
  if (message) message->text = "";
  // If this runs before Start, the codes are still empty and so is the list; Start fills both.
  ShowLanguages();
  if (Toggle* f = fullscreen.Get()) f->SetIsOnWithoutNotify(Window::Current() && Window::Current()->FullScreen());
  if (Toggle* r = reduceMotion.Get()) r->SetIsOnWithoutNotify(Motion::Reduced());
  if (AudioManager* a = AudioManager::Instance()) {
    if (Slider* s = musicVolumeSlider.Get()) s->SetValueWithoutNotify(a->MusicVolume());
    if (Slider* s = soundVolumeSlider.Get()) s->SetValueWithoutNotify(a->SoundVolume());
  }
}

void Settings::OnDestroy() {
  if (!subscribed_) return;
  EventDispatcher::ChangeMusicVolume.Unsubscribe(this, &Settings::MusicVolume);
  EventDispatcher::ChangeSoundVolume.Unsubscribe(this, &Settings::SoundVolume);
  subscribed_ = false;
}

void Settings::MusicVolume(float v) {
  if (AudioManager* a = AudioManager::Instance()) a->SetMusicVolume(v);
}

void Settings::SoundVolume(float v) {
  if (AudioManager* a = AudioManager::Instance()) a->SetSoundVolume(v);
}

void Settings::SettingsChanged() {
  // A failed write is only logged; listeners still hear of the change.
  if (!Prefs::Save()) Log::Warning("Settings: the preferences could not be written");
  EventDispatcher::EmitSettingsChanged();
}

std::string Settings::PrivacyAddress() { return "https://" + BuildSettings::Get("privacy_host") + privacyPath; }

void Settings::OpenPrivacyPolicy() {
  ExternalLink::Open(PrivacyAddress(), N_("Could not open the privacy page: nothing on this computer opens it."), message);
}

}  // namespace velmora
