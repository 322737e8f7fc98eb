// Keyboard and gamepad on the overlay: the focus order, the arrows, presses, Esc on the top
// dialog, the hand-over to a cursor in the world, and scrolling lists. Keys go in through the
// input system, as the window's would.
#include <map>
#include <string>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "support/OverlayFixture.h"

namespace velmora::test {
namespace {

class Focus : public OverlayTest {
 protected:
  std::map<std::string, int> clicks;
  Button* MakeButton(const std::string& name, Rect r, GameObject* parent = nullptr) {
    auto* b = Element(name, r, parent)->AddComponent<Button>();
    b->onClick.Subscribe(this, [this, name] { ++clicks[name]; });
    return b;
  }
  // A dimmed full-screen backdrop, as every pop-up dialog has.
  GameObject* Dialog(const char* name) {
    GameObject* g = Element(name, {0, 0, 1280, 720});
    g->GetComponent<Image>()->color = Color{0, 0, 0, 0.5f};
    return g;
  }
  static void Key(velmora::Key k) {
    Input::InjectKeyDown(k);
    Input::InjectKeyUp(k);
    Step();
  }
  static std::string Focused() {
    Selectable* s = UI::focusedControl();
    return s ? s->gameObject()->name : "-";
  }
};

TEST_F(Focus, TabGoesThroughReachableControlsInReadingOrder) {
  // Created out of order; the row of A and B is a little uneven, as hand-placed rows are.
  MakeButton("D", {700, 100, 200, 80});
  MakeButton("B", {700, 400, 200, 80});
  MakeButton("C", {100, 100, 200, 80});
  MakeButton("A", {100, 410, 200, 80});
  MakeButton("Off", {400, 250, 100, 80})->interactable = false;
  MakeButton("Hidden", {400, 600, 100, 80})->gameObject()->SetActive(false);
  MakeButton("Container", {400, 500, 100, 40})->navigable = false;
  std::string order;
  for (int i = 0; i < 5; ++i) {
    Key(velmora::Key::Tab);
    order += Focused();
  }
  EXPECT_EQ(order, "ABCDA");
  Input::InjectKeyDown(velmora::Key::Shift);
  Key(velmora::Key::Tab);
  EXPECT_EQ(Focused(), "D");
  Key(velmora::Key::Tab);
  Input::InjectKeyUp(velmora::Key::Shift);
  EXPECT_EQ(Focused(), "C");
  EXPECT_TRUE(UI::FocusVisible());
  // The pointer takes over: the frame goes, the focus is remembered.
  Input::InjectPointerMove({5, 5});
  Step();
  EXPECT_FALSE(UI::FocusVisible());
}

TEST_F(Focus, ArrowsGoToTheNearestControlThatWay) {
  //   TL        TR
  //        M  R
  //   BL
  MakeButton("TL", {100, 500, 100, 60});
  MakeButton("TR", {900, 520, 100, 60});
  MakeButton("M", {450, 300, 100, 60});
  MakeButton("R", {700, 310, 100, 60});
  MakeButton("BL", {100, 100, 100, 60});
  UI::SetFocusedControl(UI::NavigableControls()[2]);
  ASSERT_EQ(Focused(), "M");
  struct Step {
    velmora::Key key;
    const char* to;
  };
  // In line first (TR to TL across the screen rather than R nearby), else the nearest with
  // sideways distance counting double; nothing that way leaves the focus where it is.
  const Step path[] = {{velmora::Key::Right, "R"}, {velmora::Key::Up, "TR"},   {velmora::Key::Left, "TL"},
                       {velmora::Key::Up, "TL"},    {velmora::Key::Down, "BL"}, {velmora::Key::Right, "M"},
                       {velmora::Key::Up, "TL"}};
  for (const Step& s : path) {
    Key(s.key);
    EXPECT_EQ(Focused(), s.to);
  }
}

TEST_F(Focus, EnterAndSpacePressTheFocusedControlAndTheGameDoesNotSeeThem) {
  Button* play = MakeButton("Play", {100, 100, 200, 80});
  Toggle* toggle = Element("Toggle", {400, 100, 80, 80})->AddComponent<Toggle>();
  Slider* slider = Element("Slider", {600, 100, 400, 40})->AddComponent<Slider>();
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  UI::SetFocusedControl(play);
  Input::InjectKeyDown(velmora::Key::Return);
  Step();
  EXPECT_EQ(clicks["Play"], 1);
  EXPECT_FALSE(Input::GetKeyDown(velmora::Key::Return));
  Input::InjectKeyUp(velmora::Key::Return);
  Key(velmora::Key::Space);
  EXPECT_EQ(clicks["Play"], 2);
  Key(velmora::Key::Right);
  ASSERT_EQ(UI::focusedControl(), toggle);
  Key(velmora::Key::Space);
  EXPECT_TRUE(toggle->isOn());
  // On a slider the arrows along it change the value instead of moving on.
  Key(velmora::Key::Right);
  ASSERT_EQ(UI::focusedControl(), slider);
  Key(velmora::Key::Right);
  Key(velmora::Key::Right);
  EXPECT_EQ(slider->value(), 2);
  EXPECT_EQ(UI::focusedControl(), slider);
  Key(velmora::Key::Left);
  EXPECT_EQ(slider->value(), 1);
  // A control that turned non-interactable refuses the key.
  play->interactable = false;
  UI::SetFocusedControl(play);
  Key(velmora::Key::Return);
  EXPECT_EQ(clicks["Play"], 2);
}

TEST_F(Focus, TheTopDialogHoldsTheFocusAndEscPressesItsWayOut) {
  Button* hudPause = MakeButton("Pause", {20, 20, 80, 80});
  hudPause->backAction = true;  // covered by the dialog below: Esc must not reach it
  MakeButton("Shop", {1100, 20, 80, 80});
  Key(velmora::Key::Tab);
  EXPECT_EQ(Focused(), "Pause");

  GameObject* dialog = Dialog("Confirm");
  MakeButton("Yes", {400, 300, 200, 80}, dialog);
  Button* no = MakeButton("No", {700, 300, 200, 80}, dialog);
  no->defaultFocus = no->backAction = true;
  Step();
  // The dialog came up while the keyboard was in use: its default control has the focus.
  EXPECT_EQ(Focused(), "No");
  std::string order;
  for (int i = 0; i < 3; ++i) {
    Key(velmora::Key::Tab);
    order += Focused();
  }
  EXPECT_EQ(order, "YesNoYes");
  Input::InjectKeyDown(velmora::Key::Escape);
  Step();
  EXPECT_EQ(clicks["No"], 1);
  EXPECT_EQ(clicks["Pause"], 0);
  EXPECT_FALSE(Input::GetKeyDown(velmora::Key::Escape)) << "the dialog used it";
  Input::InjectKeyUp(velmora::Key::Escape);

  dialog->SetActive(false);
  Step();
  EXPECT_EQ(Focused(), "Pause") << "back to the first control left";
  // No dialog: Esc on the plain screen is the game's (unless a reachable control goes back).
  hudPause->backAction = false;
  Input::InjectKeyDown(velmora::Key::Escape);
  Step();
  EXPECT_TRUE(Input::GetKeyDown(velmora::Key::Escape));
}

TEST_F(Focus, AWorldCursorKeepsTheArrowsUntilTabTakesTheFocus) {
  MakeButton("Pause", {20, 20, 80, 80});
  MakeButton("Bomb", {200, 20, 80, 80});
  UI::SetWorldNavigation(true);
  UI::SetFocusVisible(true);
  for (velmora::Key k : {velmora::Key::Left, velmora::Key::Return, velmora::Key::Space}) {
    Input::InjectKeyDown(k);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(k)) << static_cast<int>(k);
    EXPECT_EQ(Focused(), "-");
    Input::InjectKeyUp(k);
  }
  Key(velmora::Key::Tab);
  EXPECT_EQ(Focused(), "Pause");
  Input::InjectKeyDown(velmora::Key::Right);
  Step();
  EXPECT_FALSE(Input::GetKeyDown(velmora::Key::Right));
  EXPECT_EQ(Focused(), "Bomb");
  Input::InjectKeyUp(velmora::Key::Right);
  // Tab past the last control hands the arrows back to the world.
  Key(velmora::Key::Tab);
  EXPECT_EQ(Focused(), "-");
  Input::InjectKeyDown(velmora::Key::Up);
  Step();
  EXPECT_TRUE(Input::GetKeyDown(velmora::Key::Up));
}

TEST_F(Focus, GamepadDrivesTheFocusLikeTheKeys) {
  MakeButton("Left", {100, 300, 200, 80});
  MakeButton("Right", {700, 300, 200, 80});
  GameObject* dialog = Dialog("Dialog");
  Button* close = MakeButton("Close", {1000, 600, 100, 60}, dialog);
  close->backAction = true;
  dialog->SetActive(false);

  auto press = [](GamepadButton b) {
    Input::InjectGamepadButton(b, true);
    Step();
    Input::InjectGamepadButton(b, false);
    Step();
  };
  press(GamepadButton::DpadRight);  // the first press shows the focus
  EXPECT_EQ(Focused(), "Left");
  press(GamepadButton::DpadRight);
  EXPECT_EQ(Focused(), "Right");
  press(GamepadButton::A);
  EXPECT_EQ(clicks["Right"], 1);

  // The stick presses an arrow past half way and lets it go only below a third.
  Input::InjectGamepadAxis(GamepadAxis::LeftX, -0.6f);
  Step();
  EXPECT_EQ(Focused(), "Left");
  EXPECT_TRUE(Input::GetKey(velmora::Key::Left));
  Input::InjectGamepadAxis(GamepadAxis::LeftX, -0.4f);
  Step();
  EXPECT_TRUE(Input::GetKey(velmora::Key::Left));
  Input::InjectGamepadAxis(GamepadAxis::LeftX, -0.2f);
  Step();
  EXPECT_FALSE(Input::GetKey(velmora::Key::Left));

  // Held, a direction repeats: the world sees it as repeats of one press.
  UI::SetWorldNavigation(true);
  UI::SetFocusedControl(nullptr);
  Input::InjectGamepadButton(GamepadButton::DpadDown, true);
  Step();
  EXPECT_TRUE(Input::GetKeyDown(velmora::Key::Down));
  int repeats = 0;
  for (double end = Time::unscaledTime + 1.0; Time::unscaledTime < end;) {
    Step();
    repeats += Input::GetKeyRepeat(velmora::Key::Down) ? 1 : 0;
    EXPECT_FALSE(Input::GetKeyDown(velmora::Key::Down));
  }
  EXPECT_GE(repeats, 3);
  EXPECT_LE(repeats, 7);
  Input::InjectGamepadButton(GamepadButton::DpadDown, false);
  UI::SetWorldNavigation(false);

  // B is the way back out of a dialog; Start too.
  dialog->SetActive(true);
  Step();
  press(GamepadButton::B);
  EXPECT_EQ(clicks["Close"], 1);
  press(GamepadButton::Start);
  EXPECT_EQ(clicks["Close"], 2);
}

class Scrolling : public Focus {
 protected:
  ScrollView* view = nullptr;
  // A view of 300 pixels showing ten rows of 100 from its top (y 100..400 on screen).
  void SetUp() override {
    Focus::SetUp();
    GameObject* v = Element("List", {100, 100, 400, 300});
    view = v->AddComponent<ScrollView>();
    GameObject* content = UI::CreateElement("Content", v);
    auto* cr = content->GetComponent<UIRect>();
    cr->anchorMin = {0, 1};
    cr->anchorMax = {1, 1};
    cr->pivot = {0.5f, 1};
    cr->sizeDelta = {0, 1000};
    view->content = cr;
    for (int i = 0; i < 10; ++i) {
      std::string name = "Row" + std::to_string(i);
      auto* b = UI::CreateElement(name, content)->AddComponent<Button>();
      b->gameObject()->AddComponent<Image>();
      auto* r = b->GetComponent<UIRect>();
      r->anchorMin = {0, 1};
      r->anchorMax = {1, 1};
      r->pivot = {0.5f, 1};
      r->anchoredPosition = {0, -100.0f * static_cast<float>(i)};
      r->sizeDelta = {0, 90};
      b->onClick.Subscribe(this, [this, name] { ++clicks[name]; });
    }
  }
};

TEST_F(Scrolling, WheelAndDragMoveTheListWithinItsRange) {
  EXPECT_FLOAT_EQ(view->maxScroll(), 700);
  Input::InjectScroll({300, 250}, -2);  // towards the player: down the list
  Step();
  EXPECT_FLOAT_EQ(view->scrollPosition(), 2 * view->wheelStep);
  Input::InjectScroll({300, 250}, -100);
  Step();
  EXPECT_FLOAT_EQ(view->scrollPosition(), 700);
  EXPECT_FLOAT_EQ(Input::GetScroll(), 0) << "the list took the notches: the world does not see them";
  Input::InjectScroll({800, 250}, 5);  // not over the list
  Step();
  EXPECT_FLOAT_EQ(view->scrollPosition(), 700);
  EXPECT_FLOAT_EQ(Input::GetScroll(), 5) << "notches no list took are the world's";
  Step();
  EXPECT_FLOAT_EQ(Input::GetScroll(), 0) << "for one frame";

  view->SetScrollPosition(0);
  // A press on a row that travels upwards scrolls; the row gets no click.
  Input::InjectPointerDown({300, 150});
  Step();
  Input::InjectPointerMove({300, 200});
  Step();
  Input::InjectPointerMove({300, 350});
  Input::InjectPointerUp({300, 350});
  Step();
  EXPECT_FLOAT_EQ(view->scrollPosition(), 200);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(Scrolling, RowsOutsideTheViewTakeNoPointerButTheFocusBringsThemIn) {
  // Row 3 lies at y 10..100 on screen, just below the view: the button behind it gets the click.
  Button* below = MakeButton("Below", {100, 0, 400, 95});
  Input::InjectClick({300, 50});
  Step();
  EXPECT_EQ(clicks["Below"], 1);
  EXPECT_EQ(clicks["Row3"], 0);
  EXPECT_EQ(UI::ControlAt({300, 50}), below);
  below->gameObject()->SetActive(false);

  auto* row7 = GameObject::Find("Row7")->GetComponent<Button>();
  EXPECT_TRUE(UI::Reachable(row7));
  UI::SetFocusedControl(row7);
  Rect v = view->GetComponent<UIRect>()->ScreenRect(), r = row7->GetComponent<UIRect>()->ScreenRect();
  EXPECT_GE(r.y, v.y - 0.01f);
  EXPECT_LE(r.y + r.height, v.y + v.height + 0.01f);
  Key(velmora::Key::Return);
  EXPECT_EQ(clicks["Row7"], 1);
  // Down from the last row shown goes on to the next one and scrolls again.
  float before = view->scrollPosition();
  Key(velmora::Key::Down);
  EXPECT_EQ(Focused(), "Row8");
  EXPECT_GT(view->scrollPosition(), before);
}

}  // namespace
}  // namespace velmora::test
