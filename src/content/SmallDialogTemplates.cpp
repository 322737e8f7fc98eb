// The small dialogs around the map and the pause menu: settings ("Dialogs/Settings"), the
// first-run age question ("Dialogs/Age"), the rate dialog ("Dialogs/RateFeedback") and the
// feedback link ("Dialogs/Feedback"). Each is built inactive: whoever opens it activates it.
#include <string>

#include "content/DialogKit.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "game/dialogs/AgeDialog.h"
#include "game/dialogs/DialogZoom.h"
#include "game/dialogs/RateFeedback.h"
#include "game/dialogs/Settings.h"

namespace velmora {
namespace {

using namespace dialogkit;

const Color kTrack{0.1f, 0.1f, 0.22f, 1};
const Color kFill{1, 0.78f, 0.3f, 1};

// The root is switched off before the builders add their components, so fields such as sliders and
// message lines are filled in while the dialog is still asleep.
GameObject* Inactive(const char* name) {
  GameObject* root = DialogRoot(name);
  root->SetActive(false);
  return root;
}

// The zoom sits on the panel, not on the root, so callers pass the panel. It is looked up at the
// moment of the click, and without one the call does nothing.
void Close(GameObject* panel) {
  if (DialogZoom* z = panel->GetComponent<DialogZoom>()) z->Close();
}

// The track element carries the Slider itself, with the fill and the handle as its children. The
// range is set here but no starting value: the caller or the dialog's component gives that.
Slider* MakeSlider(const char* name, GameObject* parent, Vec2 pos, Vec2 size, float minValue, float maxValue) {
  GameObject* track = Element(name, parent, {0.5f, 0.5f}, pos, size);
  AddImage(track, nullptr)->color = kTrack;
  Slider* s = track->AddComponent<Slider>();
  s->minValue = minValue;
  s->maxValue = maxValue;
  GameObject* fill = UI::CreateElement("Fill", track);
  fill->GetComponent<UIRect>()->Stretch();
  Image* f = AddImage(fill, nullptr);
  f->color = kFill;
  // The fill lies over the track, so it lets the pointer through to the element that holds the
  // Slider.
  f->raycastTarget = false;
  s->fillRect = fill->GetComponent<UIRect>();
  // The handle's size follows the track's thickness: a track 22 high gets a handle of 48.4, easier
  // to grab than the bar itself.
  s->handleRect = Picture("Handle", track, "coin", {0, 0.5f}, {0, 0}, {size.y * 2.2f, size.y * 2.2f})->rectTransform();
  return s;
}

// A labelled check box: the label on the left, the box where the sliders' tracks end, which
// leaves the label room for a long name in any language.
Toggle* MakeToggle(const char* name, const char* label, GameObject* panel, float y) {
  // In panel units from the centre, the label runs from -270 to 200 and the box from 214 to 270. A
  // volume track, centred at 130 and 280 wide, also ends at 270, so moving one means moving the
  // other.
  GameObject* text = Element((std::string(name) + "Label").c_str(), panel, {0.5f, 0.5f}, {-35, y}, {470, 56});
  AddText(text, label, 32)->alignment = TextAnchor::MiddleLeft;
  GameObject* box = Element(name, panel, {0.5f, 0.5f}, {242, y}, {56, 56});
  AddImage(box, nullptr)->color = kTrack;
  Toggle* toggle = box->AddComponent<Toggle>();
  GameObject* mark = Element("Checkmark", box, {0.5f, 0.5f}, {0, 0}, {50, 50});
  toggle->graphic = AddText(mark, "\u2713", 44, Color{0.45f, 0.95f, 0.45f, 1});
  return toggle;
}

// A line for what went wrong, in a gap of its own: a message under a button is never read.
Text* Message(GameObject* panel, float y, float width, float height = 60) {
  // Anchored to the panel's bottom edge, so y counts upwards from there to the middle of the line.
  // In settings, 790 high, y 240 is -155 from the centre: the line fills -185 to -125, between the
  // language list ending at -122 and the buttons starting at -197. A change of panel height shifts
  // it against the centred controls.
  GameObject* m = Element("Message", panel, {0.5f, 0}, {0, y}, {width, height});
  return AddText(m, "", 24, Color{1, 0.6f, 0.5f, 1});
}

// ---- settings ----

// A list to choose from: the chosen entry on a button, the list opening below it.
Dropdown* MakeDropdown(const char* name, GameObject* parent, Vec2 pos, Vec2 size) {
  GameObject* g = Element(name, parent, {0.5f, 0.5f}, pos, size);
  AddImage(g, "button", true);
  Dropdown* d = g->AddComponent<Dropdown>();
  d->itemHeight = 56;
  // Room is kept for the arrow: at a width of 350 the caption ends 129 right of the centre, and
  // the arrow's box starts at 133.
  GameObject* caption = Element("Label", g, {0.5f, 0.5f}, {-14, 0}, {size.x - 64, size.y});
  d->captionText = AddText(caption, "", 28);
  // One line, drawn smaller when a language's name for an entry is long.
  d->captionText->wrap = false;
  GameObject* arrow = Element("Arrow", g, {1, 0.5f}, {-26, 0}, {32, size.y});
  AddText(arrow, "\u25be", 30);
  return d;
}

// Who made what, over the settings: the game's maker, its pictures, sounds and music drawn by
// its own scripts, the fonts, and the licences.
GameObject* BuildCredits(GameObject* settings) {
  // A child of the settings root beside its panel, not inside it, so it belongs to the settings
  // dialog and needs no template of its own.
  GameObject* root = DialogRoot("CreditsDialog", settings);
  GameObject* panel = Panel(root, {760, 620}, N_("Credits"));
  // Each y is the middle of a line's box. The heights leave 10 units between neighbours: the first
  // box ends at 125 and the second starts at 115. A taller box therefore means moving the ones
  // below it.
  struct Line {
    const char* text;
    float y, height;
  } lines[] = {
      {N_("Velmora is made by Orbisk."), 150, 50},
      // TRANSLATORS: in the credits.
      {N_("Pictures, sounds and music: drawn and played by the game's own scripts, from code alone."), 65, 100},
      {N_("Letters: the DejaVu fonts."), -20, 50},
      {N_("The program is under the MIT licence; pictures, sounds and music under CC BY 4.0."), -95, 80},
  };
  int i = 0;
  for (const Line& l : lines)
    AddText(Element(("Line" + std::to_string(i++)).c_str(), panel, {0.5f, 0.5f}, {0, l.y}, {660, l.height}), l.text, 28);
  // The credits have no script of their own, so the root's UIRect stands as the button's owner.
  MakeButton("Close", panel, {0, -215}, {260, 76}, N_("Close"), Look::Green, root->GetComponent<UIRect>(),
             [panel] { Close(panel); })
      ->backAction = true;
  // Its own switch must be off as well: otherwise activating the settings would show the credits
  // with them.
  root->SetActive(false);
  return root;
}

GameObject* BuildSettings() {
  GameObject* root = Inactive("SettingsDialog");
  GameObject* panel = Panel(root, {680, 790}, N_("Settings"));
  Settings* s = root->AddComponent<Settings>();

  struct Row {
    const char* name;
    const char* icon;
    const char* label;
    float y;
  } rows[] = {{"Music", "icon-music", N_("Music"), 230}, {"Sound", "icon-sound", N_("Sound"), 150}};
  // The name's first letter picks the field: "Music" goes to the music slider, and any other name
  // to the sound slider. A third row would need a case of its own, or it would replace the sound
  // slider.
  for (const Row& r : rows) {
    GameObject* icon = Element((std::string(r.name) + "Icon").c_str(), panel, {0.5f, 0.5f}, {-270, r.y}, {56, 56});
    AddImage(icon, r.icon)->preserveAspect = true;
    GameObject* label = Element((std::string(r.name) + "Label").c_str(), panel, {0.5f, 0.5f}, {-128, r.y}, {220, 56});
    AddText(label, r.label, 32)->alignment = TextAnchor::MiddleLeft;
    Slider* slider = MakeSlider((std::string(r.name) + "Volume").c_str(), panel, {130, r.y}, {280, 22}, 0, 1);
    (r.name[0] == 'M' ? s->musicVolumeSlider : s->soundVolumeSlider) = slider;
  }

  s->fullscreen = MakeToggle("Fullscreen", N_("Full screen"), panel, 70);
  s->reduceMotion = MakeToggle("ReduceMotion", N_("Reduce motion"), panel, -10);
  GameObject* languageLabel = Element("LanguageLabel", panel, {0.5f, 0.5f}, {-180, -90}, {180, 56});
  AddText(languageLabel, N_("Language"), 32)->alignment = TextAnchor::MiddleLeft;
  // Centred at 95 and 350 wide, the list's button ends at 270, in line with the tracks and the
  // check boxes.
  s->language = MakeDropdown("Language", panel, {95, -90}, {350, 64});

  s->message = Message(panel, 240, 620);
  // The feedback form and the credits over the privacy page and Done.
  Feedback* feedback = root->AddComponent<Feedback>();
  // Settings and Feedback share one line of text, so a message from either takes the place of the
  // other's.
  feedback->message = s->message;
  MakeButton("Feedback", panel, {-150, -235}, {260, 76}, N_("Feedback"), Look::Normal, s,
             [feedback] { feedback->OpenFeedbackPage(); });
  GameObject* credits = BuildCredits(root);
  MakeButton("Credits", panel, {150, -235}, {260, 76}, N_("Credits"), Look::Normal, s, [credits] { credits->SetActive(true); });
  MakeButton("Privacy", panel, {-150, -320}, {260, 76}, N_("Privacy"), Look::Normal, s, [s] { s->OpenPrivacyPolicy(); });
  // SettingsChanged runs before the panel starts to close. Of the buttons made here, only this one
  // calls it.
  MakeButton("Done", panel, {150, -320}, {260, 76}, N_("Done"), Look::Green, s, [s, panel] {
    s->SettingsChanged();
    Close(panel);
  });
  return root;
}

// ---- age ----

GameObject* BuildAge() {
  GameObject* root = Inactive("AgeDialog");
  GameObject* panel = Panel(root, {700, 560}, N_("How old are you?"));
  AgeDialog* d = root->AddComponent<AgeDialog>();
  GameObject* info = Element("Info", panel, {0.5f, 1}, {0, -120}, {620, 60});
  AddText(info, N_("We show only what suits your age."), 26);
  GameObject* value = Element("Age", panel, {0.5f, 0.5f}, {0, 80}, {200, 80});
  d->text = AddText(value, "?", 64, kTitle);

  // The top of the range is one step past the last age shown, which gives the slider a position
  // beyond it.
  Slider* slider = MakeSlider("AgeSlider", panel, {0, 0}, {520, 24}, 1, AgeDialog::lastShownAge + 1);
  // Set quietly and before the subscription, so setAgeText is not called and the text stays "?"
  // until the player moves the slider.
  slider->SetValueWithoutNotify(1);
  slider->onValueChanged.Subscribe(d, [d](float v) { d->setAgeText(v); });

  GameObject* field = Element("AgeInput", panel, {0.5f, 0.5f}, {0, -80}, {240, 64});
  AddImage(field, nullptr)->color = kTrack;
  InputField* input = field->AddComponent<InputField>();
  // These two settings limit the form of the input, not its range: 999 still reaches
  // ageInputModified, as text.
  input->contentType = InputField::ContentType::IntegerNumber;
  input->characterLimit = 3;
  GameObject* typed = UI::CreateElement("Text", field);
  typed->GetComponent<UIRect>()->Stretch();
  input->textComponent = AddText(typed, "", 32);
  GameObject* hint = UI::CreateElement("Placeholder", field);
  hint->GetComponent<UIRect>()->Stretch();
  input->placeholder = AddText(hint, N_("or type it"), 26, Color{1, 1, 1, 0.45f});
  input->onValueChanged.Subscribe(d, [d](const std::string& s) { d->ageInputModified(s); });

  // A tight fit: the line fills -156 to -114, with the input field ending at -112 and the button
  // starting at -158. A height of 60 would overlap both.
  d->hint = Message(panel, 145, 600, 42);
  // The panel is not closed here, and this builder adds no close button: what follows is left to
  // confirm().
  MakeButton("Confirm", panel, {0, -200}, {300, 84}, N_("Confirm"), Look::Green, d, [d] { d->confirm(); });
  return root;
}

// ---- rate and feedback ----

GameObject* BuildRate() {
  GameObject* root = Inactive("RateDialog");
  GameObject* panel = Panel(root, {700, 580}, N_("Enjoying Velmora?"));
  RateFeedback* r = root->AddComponent<RateFeedback>();
  GameObject* info = Element("Info", panel, {0.5f, 0.5f}, {0, 95}, {620, 110});
  AddText(info, N_("A rating helps other players find Velmora. Something wrong? Tell us."), 26);
  // In a panel 580 high this is 10 above the centre, between the text and the upper buttons.
  r->message = Message(panel, 300, 620, 50);
  MakeButton("Rate", panel, {-150, -65}, {270, 84}, N_("Rate it"), Look::Green, r, [r] { r->OpenStore(); }, "star");
  MakeButton("Feedback", panel, {150, -65}, {270, 84}, N_("Feedback"), Look::Normal, r, [r] { r->OpenFeedback(); });
  // Only this button closes the panel directly; the other two hand over to RateFeedback.
  MakeButton("NotNow", panel, {0, -180}, {270, 76}, N_("Not now"), Look::Normal, r, [panel] { Close(panel); });
  return root;
}

GameObject* BuildFeedback() {
  GameObject* root = Inactive("FeedbackDialog");
  GameObject* panel = Panel(root, {640, 460}, N_("Tell us what you think"));
  Feedback* f = root->AddComponent<Feedback>();
  f->message = Message(panel, 190, 580, 40);
  MakeButton("Open", panel, {0, 40}, {320, 84}, N_("Feedback form"), Look::Green, f, [f] { f->OpenFeedbackPage(); });
  MakeButton("Close", panel, {0, -120}, {270, 76}, N_("Close"), Look::Normal, f, [panel] { Close(panel); });
  return root;
}

// Runs while the program's globals are initialised; the bool exists only to trigger it. The
// builders are handed over as functions, not called here. Callers need these exact paths, which
// can differ from the root's name: "Dialogs/RateFeedback" builds "RateDialog".
const bool registered = [] {
  Assets::RegisterTemplate("Dialogs/Settings", BuildSettings);
  Assets::RegisterTemplate("Dialogs/Age", BuildAge);
  Assets::RegisterTemplate("Dialogs/RateFeedback", BuildRate);
  Assets::RegisterTemplate("Dialogs/Feedback", BuildFeedback);
  return true;
}();

}  // namespace
}  // namespace velmora
