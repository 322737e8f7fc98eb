/*
 * Drives the overlay's controls through the same static UI calls for pointer and text, and checks
 * their values, states and events. Elements are placed by rectangles in screen units with y
 * pointing up, so the coordinates of a click can be worked out from the rectangle given to
 * Element. Callbacks write into locals of the test, which shows both that an event was raised and
 * that none was raised too often. Pointer and text calls act at once; Step is used where a test
 * first lets a frame run.
 */
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "support/OverlayFixture.h"

namespace velmora::test {
namespace {

class Controls : public OverlayTest {
 protected:
  // The button keeps the clicks pointer in its callback, so the counter has to live as long as the
  // button can be clicked.
  Button* MakeButton(const char* name, Rect r, int* clicks, GameObject* parent = nullptr) {
    auto* b = Element(name, r, parent)->AddComponent<Button>();
    b->onClick.Subscribe(this, [clicks] { ++*clicks; });
    return b;
  }
};

TEST_F(Controls, ButtonClickNeedsPressAndReleaseOverIt) {
  int clicks = 0;
  // The rectangle is x, y, width, height, so the button spans 100..300 by 100..180: (150, 120) is
  // on it, (350, 120) is not.
  Button* b = MakeButton("Play", {100, 100, 200, 80}, &clicks);
  EXPECT_EQ(UI::ControlAt({150, 120}), b);
  EXPECT_EQ(UI::ControlAt({350, 120}), nullptr);

  UI::Click({150, 120});
  EXPECT_EQ(clicks, 1);
  // Pressed on it, released elsewhere: no click, and no control stays pressed.
  UI::PointerDown({150, 120});
  EXPECT_EQ(UI::pressed(), b);
  UI::PointerMove({500, 500});
  UI::PointerUp({500, 500});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(UI::pressed(), nullptr);
  // Pressed elsewhere, released on it: no click either.
  UI::PointerDown({500, 500});
  UI::PointerUp({150, 120});
  EXPECT_EQ(clicks, 1);
  // Press clicks without any pointer and returns whether the button accepted it.
  EXPECT_TRUE(b->Press());
  EXPECT_EQ(clicks, 2);
}

TEST_F(Controls, NonInteractableButtonsRefuseButStillCoverTheWorld) {
  int clicks = 0;
  Button* b = MakeButton("Play", {100, 100, 200, 80}, &clicks);
  b->interactable = false;
  UI::Click({150, 120});
  EXPECT_EQ(clicks, 0);
  // The two queries differ on purpose: no control can be used at this point, yet the pointer still
  // counts as over the overlay, so the press does not fall through to the world.
  EXPECT_EQ(UI::ControlAt({150, 120}), nullptr);
  EXPECT_TRUE(UI::IsPointerOverControl({150, 120}));
  LogCapture log;
  EXPECT_FALSE(b->Press());
  EXPECT_TRUE(log.Contains("Button Play is not interactable"));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(b->state(), Selectable::State::Disabled);
  EXPECT_EQ(b->StateColor(), b->disabledColor);
  // Disabled component or inactive object: same refusal.
  b->interactable = true;
  b->SetEnabled(false);
  UI::Click({150, 120});
  // Enabled again so that the inactive object alone is behind the next refusal.
  b->SetEnabled(true);
  b->gameObject()->SetActive(false);
  UI::Click({150, 120});
  EXPECT_FALSE(UI::IsPointerOverControl({150, 120}));
  EXPECT_EQ(clicks, 0);
}

TEST_F(Controls, TopmostElementTakesThePointer) {
  int under = 0, over = 0;
  MakeButton("Under", {100, 100, 200, 80}, &under);
  // A later sibling draws on top: a panel over part of the button blocks it there.
  GameObject* panel = Element("Panel", {200, 0, 300, 300});
  UI::Click({150, 120});
  UI::Click({250, 120});
  EXPECT_EQ(under, 1);
  EXPECT_EQ(UI::ControlAt({250, 120}), nullptr);
  EXPECT_TRUE(UI::IsPointerOverControl({250, 120}));
  // A graphic that is no raycast target lets the pointer through.
  panel->GetComponent<Image>()->raycastTarget = false;
  UI::Click({250, 120});
  EXPECT_EQ(under, 2);
  // A canvas with a higher sorting order is above, whatever the creation order.
  auto* top = GameObject::Create("Top")->AddComponent<Canvas>();
  top->sortingOrder = 5;
  GameObject* tb = UI::CreateElement("Over", top->gameObject());
  auto* tr = tb->GetComponent<UIRect>();
  // With anchors and pivot at the lower left corner, position (0, 0) and the size below make the
  // element cover the full 1280 x 720 screen.
  tr->anchorMin = tr->anchorMax = tr->pivot = {0, 0};
  tr->anchoredPosition = {0, 0};
  tr->sizeDelta = {1280, 720};
  tb->AddComponent<Image>();
  tb->AddComponent<Button>()->onClick.Subscribe(this, [&over] { ++over; });
  // 10 against 5 puts the fixture's canvas on top; back at 0 it is below again and the other
  // button gets the click.
  canvas->sortingOrder = 10;
  UI::Click({150, 120});
  EXPECT_EQ(under, 3);
  canvas->sortingOrder = 0;
  UI::Click({150, 120});
  EXPECT_EQ(over, 1);
}

TEST_F(Controls, HoverAndPressTintTheTargetGraphic) {
  int clicks = 0;
  Button* b = MakeButton("Play", {100, 100, 200, 80}, &clicks);
  // Nothing assigned the target graphic: the button found the Image on its own object.
  EXPECT_EQ(b->targetGraphic.Get(), b->GetComponent<Image>());
  EXPECT_EQ(b->state(), Selectable::State::Normal);
  UI::PointerMove({150, 120});
  EXPECT_EQ(b->state(), Selectable::State::Highlighted);
  UI::PointerDown({150, 120});
  EXPECT_EQ(b->state(), Selectable::State::Pressed);
  EXPECT_EQ(b->StateColor(), b->pressedColor);
  UI::PointerMove({600, 600});
  EXPECT_EQ(b->state(), Selectable::State::Highlighted) << "pressed but dragged off";
  UI::PointerUp({600, 600});
  EXPECT_EQ(b->state(), Selectable::State::Normal);
}

TEST_F(Controls, SliderClampsRoundsAndReportsOnlyChanges) {
  auto* s = Element("Volume", {100, 100, 400, 20})->AddComponent<Slider>();
  std::vector<float> seen;
  s->onValueChanged.Subscribe(this, [&seen](float v) { seen.push_back(v); });
  struct Case {
    float set, expect;
    bool raised;
  };
  // The cases share one slider, so each starts from the value the last one left. In the default
  // range of 0 to 1, 7 becomes 1 and -3 becomes 0; NaN is ignored and leaves that 0 in place.
  for (Case c : {Case{0.25f, 0.25f, true}, Case{0.25f, 0.25f, false}, Case{7, 1, true}, Case{-3, 0, true},
                 Case{std::nanf(""), 0, false}}) {
    size_t before = seen.size();
    s->SetValue(c.set);
    EXPECT_FLOAT_EQ(s->value(), c.expect) << c.set;
    EXPECT_EQ(seen.size() > before, c.raised) << c.set;
  }
  s->SetValueWithoutNotify(0.5f);
  EXPECT_FLOAT_EQ(s->value(), 0.5f);
  // Three of the five cases raised the event, and SetValueWithoutNotify added none.
  EXPECT_EQ(seen.size(), 3u);

  s->minValue = 10;
  s->maxValue = 50;
  s->wholeNumbers = true;
  s->SetValue(23.6f);
  EXPECT_FLOAT_EQ(s->value(), 24);
  // 23.6 rounds to 24, which lies (24 - 10) / (50 - 10) = 0.35 along the range.
  EXPECT_FLOAT_EQ(s->normalizedValue(), 14.0f / 40.0f);
}

TEST_F(Controls, SliderFollowsPressAndDragAndMovesItsFill) {
  GameObject* g = Element("Volume", {100, 100, 400, 20});
  auto* s = g->AddComponent<Slider>();
  GameObject* fill = UI::CreateElement("Fill", g);
  s->fillRect = fill->GetComponent<UIRect>();
  Step();
  // The value is the share of the width left of the pointer: (200 - 100) / 400 = 0.25. The later
  // points give 0.75 at x 400 and, clamped, 1 at x 900.
  UI::PointerDown({200, 110});
  EXPECT_NEAR(s->value(), 0.25f, 1e-4f);
  UI::PointerMove({400, 300});  // off the slider: the drag still follows x
  EXPECT_NEAR(s->value(), 0.75f, 1e-4f);
  UI::PointerMove({900, 110});
  EXPECT_FLOAT_EQ(s->value(), 1);
  UI::PointerUp({900, 110});
  UI::PointerMove({300, 110});
  EXPECT_FLOAT_EQ(s->value(), 1) << "hovering after the release changes nothing";
  s->SetValue(0.4f);
  EXPECT_FLOAT_EQ(s->fillRect->anchorMax.x, 0.4f);
  s->interactable = false;
  // An accepted press here would have set (150 - 100) / 400 = 0.125.
  UI::PointerDown({150, 110});
  EXPECT_FLOAT_EQ(s->value(), 0.4f);
}

TEST_F(Controls, ToggleFlipsOnClickAndShowsItsMark) {
  GameObject* g = Element("Fullscreen", {10, 10, 40, 40});
  auto* t = g->AddComponent<Toggle>();
  GameObject* mark = UI::CreateElement("Checkmark", g);
  auto* markImage = mark->AddComponent<Image>();
  // The mark is drawn over the toggle, so it is taken out of hit testing and clicks land on the
  // toggle itself.
  markImage->raycastTarget = false;
  t->graphic = markImage;
  std::vector<bool> seen;
  t->onValueChanged.Subscribe(this, [&seen](bool v) { seen.push_back(v); });
  Step();
  EXPECT_FALSE(markImage->enabled());
  UI::Click({20, 20});
  EXPECT_TRUE(t->isOn());
  EXPECT_TRUE(markImage->enabled());
  UI::Click({20, 20});
  EXPECT_FALSE(t->isOn());
  // Already off, so this raises nothing, and the silent setter after it raises nothing either:
  // only the two clicks are in seen. The mark follows the silent change all the same.
  t->SetIsOn(false);
  t->SetIsOnWithoutNotify(true);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_TRUE(markImage->enabled());
}

TEST_F(Controls, DropdownOpensAListAndChoosesFromIt) {
  GameObject* g = Element("Quality", {100, 400, 200, 40});
  auto* d = g->AddComponent<Dropdown>();
  GameObject* caption = UI::CreateElement("Label", g);
  d->captionText = caption->AddComponent<Text>();
  d->AddOptions({"Low", "Medium", "High"});
  d->itemHeight = 40;
  std::vector<int> seen;
  d->onValueChanged.Subscribe(this, [&seen](int v) { seen.push_back(v); });
  Step();
  EXPECT_EQ(d->captionText->text, "Low");
  UI::Click({150, 420});
  ASSERT_TRUE(d->IsExpanded());
  // Rows hang below the control, 40 units each: the third is 80..120 below its bottom edge.
  UI::Click({150, 400 - 100});
  EXPECT_FALSE(d->IsExpanded());
  EXPECT_EQ(d->value(), 2);
  EXPECT_EQ(d->captionText->text, "High");
  Step();
  // A click outside closes the list and changes nothing.
  UI::Click({150, 420});
  ASSERT_TRUE(d->IsExpanded());
  UI::Click({1000, 100});
  EXPECT_FALSE(d->IsExpanded());
  EXPECT_EQ(d->value(), 2);
  // Three options give the indices 0..2. 99 is clamped to 2, which is already chosen and raises no
  // event; -4 is clamped to 0, which is a change. Together with the earlier choice of "High" this
  // makes {2, 0}.
  d->SetValue(99);
  EXPECT_EQ(d->value(), 2) << "clamped to the last option, unchanged";
  d->SetValue(-4);
  EXPECT_EQ(seen, (std::vector<int>{2, 0}));
  d->ClearOptions();
  EXPECT_EQ(d->captionText->text, "");
}

TEST_F(Controls, CanvasGroupFadesAndLocksItsBranch) {
  GameObject* dialog = Element("Dialog", {0, 0, 600, 400});
  auto* group = dialog->AddComponent<CanvasGroup>();
  int clicks = 0;
  Button* b = MakeButton("Ok", {100, 100, 100, 50}, &clicks, dialog);
  Image* img = b->GetComponent<Image>();
  img->color = Color{1, 1, 1, 0.8f};
  group->alpha = 0.5f;
  // The image's own alpha times the group's: 0.8 x 0.5 = 0.4. The inner group halves that to 0.2,
  // and once it ignores its parents only its own factor is left, 0.8 x 0.5 = 0.4 again.
  EXPECT_NEAR(img->DrawColor().a, 0.4f, 1e-5f);
  // Nested groups multiply unless one ignores its parents.
  auto* inner = b->gameObject()->AddComponent<CanvasGroup>();
  inner->alpha = 0.5f;
  EXPECT_NEAR(img->DrawColor().a, 0.2f, 1e-5f);
  inner->ignoreParentGroups = true;
  EXPECT_NEAR(img->DrawColor().a, 0.4f, 1e-5f);
  inner->ignoreParentGroups = false;
  Destroy(inner);

  group->interactable = false;
  UI::Click({120, 120});
  EXPECT_EQ(clicks, 0);
  // The button's own flag is still true; the group above it makes the answer false.
  EXPECT_FALSE(b->IsInteractable());
  group->interactable = true;
  UI::Click({120, 120});
  EXPECT_EQ(clicks, 1);

  // A group that does not block raycasts lets the pointer reach what lies below it.
  GameObject* top = Element("Fading", {0, 0, 1280, 720});
  // This element covers the screen and was created last, so without this setting it would take the
  // click meant for the button.
  top->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  UI::Click({120, 120});
  EXPECT_EQ(clicks, 2);
}

TEST_F(Controls, InputFieldTakesTypedTextWhileFocused) {
  GameObject* g = Element("Age", {100, 100, 200, 40});
  auto* f = g->AddComponent<InputField>();
  f->contentType = InputField::ContentType::IntegerNumber;
  f->characterLimit = 3;
  std::vector<std::string> ended;
  f->onEndEdit.Subscribe(this, [&ended](std::string s) { ended.push_back(s); });
  UI::TextInput("5");
  EXPECT_EQ(f->text(), "") << "not focused yet";
  UI::Click({150, 120});
  ASSERT_TRUE(f->isFocused());
  // The letter and the line break are dropped one by one rather than the whole input being
  // refused, which leaves 5 out (typed before focus) and "123" in, exactly at the limit of 3.
  UI::TextInput("1a2\n3");
  EXPECT_EQ(f->text(), "123");
  UI::TextInput("4");
  EXPECT_EQ(f->text(), "123") << "character limit";
  UI::Backspace();
  EXPECT_EQ(f->text(), "12");
  UI::Submit();
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"12"}));

  f->contentType = InputField::ContentType::Standard;
  f->characterLimit = 2;
  // Clears the "12" left from the first edit, which would already fill the new limit of 2.
  f->SetText("");
  UI::Click({150, 120});
  UI::TextInput("\xC3\xA9t\xC3\xA9");  // "été": the limit counts characters
  EXPECT_EQ(f->text(), "\xC3\xA9t");
  // Two presses empty the field although it holds three bytes: the first removes the "t", the
  // second both bytes of the "é".
  UI::Backspace();
  UI::Backspace();
  EXPECT_EQ(f->text(), "");
  // Clicking elsewhere ends the edit.
  UI::Click({900, 600});
  EXPECT_FALSE(f->isFocused());
  // Losing the focus reports the end of the edit just as Submit did, and SetText in between
  // reported none.
  EXPECT_EQ(ended.size(), 2u);
}

}  // namespace
}  // namespace velmora::test
