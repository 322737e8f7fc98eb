/*
 * Drives the age, settings, rating, feedback and pause dialogs from their real templates, working
 * their controls and then reading back widgets, stored preferences, events and opened addresses.
 * Each test calls Instances for the profile and the audio manager before it puts a dialog under
 * the shared overlay, in most cases through Open, which also activates it and runs a step.
 * Preferences and the age event are static and outlive a single dialog. The fixture therefore
 * clears the event around each test, and tests that check storage unload the preferences before
 * reading them again.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/BuildSettings.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/os/OS.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UI.h"
#include "game/audio/AudioManager.h"
#include "game/dialogs/AgeDialog.h"
#include "game/dialogs/Motion.h"
#include "game/dialogs/Pause.h"
#include "game/dialogs/RateFeedback.h"
#include "game/dialogs/Settings.h"
#include "game/play/EventDispatcher.h"
#include "game/profile/PlayerData.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

// The real dialog templates on an overlay, with the profile and the audio manager the first
// scene makes.
class SmallDialogsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Cleared here and again in TearDown: a subscriber left in this static event could hold
    // references to the locals of a test that has ended.
    AgeDialog::AgeSelected.Clear();
    overlay = GameObject::Create("CanvasOverlay");
    overlay->AddComponent<Canvas>();
  }
  void TearDown() override {
    AgeDialog::AgeSelected.Clear();
    // Links are opened by child processes; waiting for them keeps one from still running while the
    // world is taken down.
    OS::WaitForChildrenForTests();
    EngineTest::TearDown();
  }
  // Runs after a test has stored the preferences that the audio manager should start with: the
  // volume test writes 0.3 first and then finds it on the slider.
  void Instances() {
    profile = Assets::Instantiate("PlayerData")->GetComponent<PlayerData>();
    audio = Assets::Instantiate("Audio/AudioManager")->GetComponent<AudioManager>();
    Step();
  }
  // Builds a dialog under the overlay, turns it on and steps once, so that it has set itself up
  // before the test reads it. A template has to be stored inactive, or the first check fails. The
  // result is null if the root object carries no T.
  template <class T>
  T* Open(const char* path) {
    GameObject* g = Assets::InstantiateUnder(path, overlay);
    EXPECT_FALSE(g->ActiveSelf()) << path << " is built closed";
    g->SetActive(true);
    Step();
    return g->GetComponent<T>();
  }
  // The path is relative to the dialog's root. The result is null when nothing is found there or
  // when the object found has no Button.
  static Button* ButtonAt(Component* d, const char* path) {
    Transform* t = d->transform().Find(path);
    return t ? t->gameObject()->GetComponent<Button>() : nullptr;
  }
  GameObject* overlay = nullptr;
  PlayerData* profile = nullptr;
  AudioManager* audio = nullptr;
};

// Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14, where rounding halves up would
// give 13 for the first. The plus follows the rounded age and not the raw value, so 41.5 reads 42+
// while 41.4 reads 41.
TEST_F(SmallDialogsTest, TheAgeSliderRoundsHalvesToEvenAndShows42Plus) {
  Instances();
  AgeDialog* d = Open<AgeDialog>("Dialogs/Age");
  struct Case {
    float value;
    int age;
    const char* label;
  } cases[] = {{41.5f, 42, "42+"}, {40.5f, 40, "40"}, {12.49f, 12, "12"}, {12.5f, 12, "12"}, {13.5f, 14, "14"},
               {41.4f, 41, "41"}, {42, 42, "42+"}, {1, 1, "1"}};
  Slider* slider = d->transform().Find("Panel/AgeSlider")->gameObject()->GetComponent<Slider>();
  for (const Case& c : cases) {
    slider->SetValue(c.value);
    // Read without a step in between: the slider has to pass its value on within SetValue.
    EXPECT_EQ(d->age, c.age) << c.value;
    EXPECT_EQ(d->text->text, c.label) << c.value;
  }
}

TEST_F(SmallDialogsTest, ATypedAgeIsConfirmedOnlyWhenItIsAnAge) {
  Instances();
  std::vector<int> announced;
  AgeDialog::AgeSelected.Subscribe(this, [&](int a) { announced.push_back(a); });
  AgeDialog* d = Open<AgeDialog>("Dialogs/Age");
  InputField* field = d->transform().Find("Panel/AgeInput")->gameObject()->GetComponent<InputField>();
  Button* confirm = ButtonAt(d, "Panel/Confirm");
  // Each of these must leave an age of 0 or less, which Confirm does not accept. The last one does
  // not fit in 32 bits: cut down to them it would become 1215752191 and look like a positive age.
  for (const char* bad : {"abc", "", "0", "-3", "99999999999"}) {
    d->ageInputModified(bad);
    EXPECT_LE(d->age, 0) << bad;
    confirm->Press();
    EXPECT_TRUE(d->gameObject()->ActiveSelf()) << bad;
  }
  EXPECT_TRUE(announced.empty());
  // The age the profile holds while nothing has been confirmed, so the refused presses have stored
  // nothing.
  EXPECT_EQ(profile->Age(), 2);
  EXPECT_FALSE(d->hint->text.empty()) << "the player is told why nothing happened";

  // This goes through the input field, where the loop above called the handler directly, so the
  // link between field and dialog is covered too.
  field->SetText("12");
  EXPECT_EQ(d->age, 12);
  ASSERT_TRUE(confirm->Press());
  EXPECT_EQ(profile->Age(), 12);
  EXPECT_EQ(announced, std::vector<int>{12});
  EXPECT_FALSE(d->gameObject()->ActiveSelf());
}

TEST_F(SmallDialogsTest, SettingsShowAndStoreTheVolumesAcrossARestart) {
  // Stored before the audio manager is made, so that it starts with this value. No sound volume is
  // stored, and that slider shows 0.75 below.
  Prefs::SetFloat("music_volume", 0.3f);
  Instances();
  int changed = 0;
  EventDispatcher::SettingsChanged.Subscribe(this, [&] { ++changed; });
  Settings* s = Open<Settings>("Dialogs/Settings");
  EXPECT_FLOAT_EQ(s->musicVolumeSlider->value(), 0.3f);
  EXPECT_FLOAT_EQ(s->soundVolumeSlider->value(), 0.75f);

  s->musicVolumeSlider->SetValue(0.55f);
  s->soundVolumeSlider->SetValue(0.1f);
  // The sliders reach the audio manager at once, before Done is pressed. The event, by contrast,
  // has been sent a single time after Done, although two volumes changed.
  EXPECT_FLOAT_EQ(audio->MusicVolume(), 0.55f);
  EXPECT_FLOAT_EQ(audio->SoundVolume(), 0.1f);
  ASSERT_TRUE(ButtonAt(s, "Panel/Done")->Press());
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(StepUntil([&] { return !s->gameObject()->ActiveSelf(); }));

  // What is on disk now is what the next start reads.
  Prefs::Unload();
  Prefs::Load();
  EXPECT_FLOAT_EQ(Prefs::GetFloat("music_volume", 0), 0.55f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("sound_volume", 0), 0.1f);

  // Opened again, the sliders follow the stored volumes, not what they showed before.
  audio->SetMusicVolume(0.9f);
  s->gameObject()->SetActive(true);
  Step();
  EXPECT_FLOAT_EQ(s->musicVolumeSlider->value(), 0.9f);
}

TEST_F(SmallDialogsTest, ReduceMotionIsReachedByKeysAndPadAndIsStoredTheMomentItFlips) {
  Instances();
  int changed = 0;
  EventDispatcher::SettingsChanged.Subscribe(this, [&] { ++changed; });
  Settings* s = Open<Settings>("Dialogs/Settings");
  Toggle* box = s->reduceMotion.Get();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isOn());
  EXPECT_FALSE(Motion::Reduced());

  // Tab walks the focus to the switch; A on a gamepad turns it on, Enter turns it off again.
  auto tapKey = [](Key k) {
    // Down and up go in before the same step, so the key is tapped and not held over several
    // frames.
    Input::InjectKeyDown(k);
    Input::InjectKeyUp(k);
    Step();
  };
  // Allows one press more than there are controls to visit, enough for a full round. Without the
  // bound, a switch that Tab cannot reach would keep the loop running.
  for (size_t i = 0; i <= UI::NavigableControls().size() && UI::focusedControl() != box; ++i) tapKey(Key::Tab);
  ASSERT_EQ(UI::focusedControl(), box) << "Tab never reaches the switch";
  Input::InjectGamepadButton(GamepadButton::A, true);
  Step();
  Input::InjectGamepadButton(GamepadButton::A, false);
  Step();
  EXPECT_TRUE(box->isOn());
  EXPECT_TRUE(Motion::Reduced());
  EXPECT_EQ(changed, 1) << "announced on the flip, without waiting for Done";

  // Flushed already: a restart reads it, and the dialog opened again shows it.
  Prefs::Unload();
  Prefs::Load();
  EXPECT_EQ(Prefs::GetInt("reduce_motion", 0), 1);
  EXPECT_TRUE(Motion::Reduced());
  s->gameObject()->SetActive(false);
  // Set without notifying, so the false stays on the box and does not reach the stored setting.
  // The reopened dialog then has to turn the box on again from what was stored.
  box->SetIsOnWithoutNotify(false);
  s->gameObject()->SetActive(true);
  Step();
  EXPECT_TRUE(box->isOn());

  UI::SetFocusedControl(box);
  tapKey(Key::Return);
  EXPECT_FALSE(box->isOn());
  EXPECT_FALSE(Motion::Reduced());
  EXPECT_EQ(changed, 2);
  Prefs::Unload();
  // The fallback is the opposite of the expected value, so an entry that was never stored cannot
  // pass as a 0.
  EXPECT_EQ(Prefs::GetInt("reduce_motion", 1), 0);
}

// The shipped catalogues: the list offers each by its own name, and a choice shows at once,
// dialog and list alike, and is kept for the next start.
TEST_F(SmallDialogsTest, ALanguageChosenInTheSettingsShowsAtOnceAndIsKept) {
  Instances();
  World::Get().AddSystem(std::make_unique<RenderSystem>(1280, 720));
  int changed = 0;
  EventDispatcher::SettingsChanged.Subscribe(this, [&] { ++changed; });
  Settings* s = Open<Settings>("Dialogs/Settings");
  Dropdown* list = s->language.Get();
  ASSERT_TRUE(list);
  // The order matters: the test picks entries by number below, 2 for Deutsch, 4 for Français and 0
  // for the system's language. Another catalogue must be added here and may shift those numbers.
  EXPECT_EQ(list->options, (std::vector<std::string>{"System language", "English", "Deutsch", "Español", "Français"}));
  EXPECT_EQ(list->value(), 1) << "the tests choose English";
  Text* title = s->transform().Find("Panel/Title")->gameObject()->GetComponent<Text>();
  EXPECT_EQ(title->text, "Settings");

  list->SetValue(2);
  Step();
  EXPECT_EQ(Language::Current(), "de");
  EXPECT_EQ(Prefs::GetString(Language::prefsKey), "de");
  EXPECT_EQ(changed, 1) << "stored at once, as every setting";
  EXPECT_EQ(title->text, "Einstellungen");
  // The first entry is a translated text and not a language's own name, so the options have to be
  // filled again after a change.
  EXPECT_EQ(list->options[0], "Systemsprache");
  EXPECT_EQ(list->captionText->text, "Deutsch");

  list->SetValue(4);
  Step();
  EXPECT_EQ(title->text, "Paramètres");
  EXPECT_EQ(list->options[0], "Langue du système");

  // Back to the environment's language: the choice is forgotten, not kept as "en".
  list->SetValue(0);
  Step();
  EXPECT_EQ(Language::Chosen(), "");
  EXPECT_EQ(Prefs::GetString(Language::prefsKey, "unset"), "");
  // The choice is static state, so English is chosen again before the test ends.
  Language::Choose("en");
}

TEST_F(SmallDialogsTest, ThePauseMenuOpensTheSettings) {
  Instances();
  GameObject* pauseRoot = Assets::InstantiateUnder("Dialogs/Pause", overlay);
  Step();
  Pause* p = pauseRoot->GetComponent<Pause>();
  ASSERT_TRUE(p->settingsDialog);
  EXPECT_FALSE(p->settingsDialog->ActiveSelf());
  EventDispatcher::EmitGamePaused();
  Step();
  ASSERT_TRUE(p->pauseDialog->transform().Find("Panel/Settings")->gameObject()->GetComponent<Button>()->Press());
  Step();
  // Checked in the hierarchy, because a dialog can be active itself and still be hidden by an
  // inactive parent.
  EXPECT_TRUE(p->settingsDialog->ActiveInHierarchy());
  EXPECT_TRUE(p->settingsDialog->GetComponent<Settings>());
}

// A small shell script takes the place of the browser: it writes the address it is given to a file
// and exits with the case's code. The address must be right even when the opener fails, and the
// dialog's message must be empty exactly when the code is 0.
TEST_F(SmallDialogsTest, LinksOpenTheirAddressOrSayWhyNot) {
  Instances();
  BuildSettings::Set("privacy_host", "example.org");
  BuildSettings::Set("feedback_address", "https://example.org/form");
  const std::string record = DataDir() + "/opened.txt";
  const std::string opener = DataDir() + "/opener.sh";
  struct Case {
    const char* what;
    int exitCode;
    const char* control;
    const char* templ;
    const char* address;
  } cases[] = {
      {"privacy ok", 0, "Panel/Privacy", "Dialogs/Settings", "https://example.org/policy/velmora.html"},
      {"store missing", 3, "Panel/Rate", "Dialogs/RateFeedback", "appstream://com.orbisk.velmora"},
      {"feedback ok", 0, "Panel/Feedback", "Dialogs/RateFeedback", "https://example.org/form"},
      {"feedback page fails", 4, "Panel/Open", "Dialogs/Feedback", "https://example.org/form"},
      {"feedback from the settings", 0, "Panel/Feedback", "Dialogs/Settings", "https://example.org/form"},
      {"feedback from the settings fails", 5, "Panel/Feedback", "Dialogs/Settings", "https://example.org/form"},
  };
  for (const Case& c : cases) {
    // Written anew for each case, as the exit code is part of the script's text.
    Files::WriteAtomic(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + "'\nexit " + std::to_string(c.exitCode) + "\n");
    // The script is started as a program, so it needs the right to execute, set again after each
    // write.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    OS::SetUrlOpener(opener);
    // Several cases expect the same address, so a record left by the case before could pass for an
    // opening that never took place.
    std::filesystem::remove(record);
    GameObject* g = Assets::InstantiateUnder(c.templ, overlay);
    g->SetActive(true);
    Step();
    Transform* control = g->transform().Find(c.control);
    ASSERT_TRUE(control) << c.what;
    ASSERT_TRUE(control->gameObject()->GetComponent<Button>()->Press()) << c.what;
    // The exit code is known only when the child has ended. The step after that lets the dialog
    // put up its message before it is read.
    OS::WaitForChildrenForTests();
    Step();
    EXPECT_EQ(Files::ReadAll(record).value_or(""), c.address) << c.what;
    Text* message = g->transform().Find("Panel/Message")->gameObject()->GetComponent<Text>();
    EXPECT_EQ(message->text.empty(), c.exitCode == 0) << c.what << ": " << message->text;
    Destroy(g);
    Step();
  }
}


// Credits from the settings: who made what, over the settings, and back to them.
TEST_F(SmallDialogsTest, TheSettingsShowTheCreditsAndBackLeavesThemForTheSettings) {
  Instances();
  Settings* s = Open<Settings>("Dialogs/Settings");
  ASSERT_TRUE(ButtonAt(s, "Panel/Credits")->Press());
  StepSeconds(0.5);
  Transform* credits = s->transform().Find("CreditsDialog");
  ASSERT_NE(credits, nullptr);
  ASSERT_TRUE(credits->gameObject()->ActiveInHierarchy());
  std::string said;
  // The texts are joined, so the check does not depend on which label holds which part.
  for (Text* t : credits->gameObject()->GetComponentsInChildren<Text>()) said += t->text + "\n";
  for (const char* part : {"Orbisk", "own scripts", "DejaVu", "MIT", "CC BY 4.0"})
    EXPECT_NE(said.find(part), std::string::npos) << part << " in:\n" << said;
  // The credits lie inside the settings' own hierarchy, so going back has to close the inner
  // dialog and leave its parent active.
  ASSERT_TRUE(UI::Back()) << "Esc";
  StepSeconds(0.5);
  EXPECT_FALSE(credits->gameObject()->ActiveInHierarchy());
  EXPECT_TRUE(s->gameObject()->ActiveInHierarchy()) << "the settings stay";
}

}  // namespace
}  // namespace velmora::test
