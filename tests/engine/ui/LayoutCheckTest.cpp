// Text that fits its control, and the layout check over what was drawn: drawn for real into
// an offscreen surface, because only drawing tells how large a text comes out.
#include <functional>
#include <memory>
#include <string>

#include "engine/Assets.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutCheck.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "support/OverlayFixture.h"

namespace velmora::test {
namespace {

// Test fixture that draws for real at 640 by 360 and offers builders for buttons, bare texts and
// world labels. The builders are public because the cases below call them through a Drawn&, and
// C++ does not let a derived test class reach protected members that way. Sizes and glyph
// rectangles come from drawing, so a test must call Step() after building or changing something
// and before it reads them.
class Drawn : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    // The numbers below depend on this size: full-window dialogs are 640 by 360, and the world
    // camera gets 360 / 20 = 18 pixels to a unit.
    World::Get().AddSystem(std::make_unique<RenderSystem>(640, 360));
  }

 public:
  // A button with an image and a stretched label.
  Text* Labelled(const std::string& name, Rect r, const std::string& label, GameObject* parent = nullptr) {
    GameObject* b = Element(name, r, parent);
    b->AddComponent<Button>();
    GameObject* l = UI::CreateElement("Label", b);
    // The label takes the button's whole rectangle, so the button's size is the room its text must
    // fit into.
    l->GetComponent<UIRect>()->Stretch();
    Text* t = l->AddComponent<Text>();
    t->text = label;
    t->fontSize = 32;
    return t;
  }
  // A text alone at a screen rectangle, with nothing behind it.
  Text* Words(const std::string& name, Rect r, const std::string& words, GameObject* parent = nullptr) {
    GameObject* g = Element(name, r, parent);
    // The element's own image would otherwise count as a picture behind the words. Callers that
    // need a given font size set it on the returned text.
    g->GetComponent<Image>()->SetEnabled(false);
    Text* t = g->AddComponent<Text>();
    t->text = words;
    return t;
  }
  // World text seen by an orthographic camera 20 units high.
  static TextLabel* WorldLabel(const std::string& name, Vec3 at, float lineHeight) {
    // The labels of one case share a camera. The next case finds none, since the scene was
    // destroyed in between, and makes a new one.
    if (!Camera::Main()) {
      GameObject* cam = GameObject::Create("Camera");
      cam->tag = "MainCamera";
      Camera* c = cam->AddComponent<Camera>();
      c->orthographic = true;
      // This is half the visible height, so 20 units span the window from bottom to top and the
      // world origin lands at its centre, (320, 180).
      c->orthographicSize = 10;
      cam->transform().SetPosition({0, 0, -10});
    }
    GameObject* g = GameObject::Create(name);
    g->transform().SetPosition(at);
    TextLabel* t = g->AddComponent<TextLabel>();
    t->text = "Level name";
    t->characterSize = lineHeight;
    return t;
  }
  static std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& l : v) s += l + "\n";
    return s;
  }
};

TEST_F(Drawn, TextShrinksToFitItsControlOrWrapsWithinIt) {
  Text* line = Labelled("Line", {10, 10, 140, 50}, "Exit the level now");
  // With wrapping off the line can fit only by shrinking, while the wrapped text next to it may
  // also use more lines.
  line->wrap = false;
  Text* wrapped = Labelled("Wrapped", {200, 10, 150, 90}, "Keep playing for thirty more seconds?");
  Text* fits = Labelled("Fits", {400, 10, 200, 60}, "Play");
  // Room for its lines, but its first word alone is wider than the box: broken, it would read
  // "Rückmeldeformu / lar".
  Text* compound = Labelled("Compound", {10, 100, 150, 120}, "Rückmeldeformular öffnen");
  Step();
  for (Text* t : {line, wrapped, compound}) {
    // The parent's name tells the failures apart, since Labelled calls each text object "Label".
    SCOPED_TRACE(t->gameObject()->transform().Parent()->gameObject()->name);
    EXPECT_LT(t->drawnPixelSize(), 32);
    EXPECT_FALSE(t->overflowing());
    Rect box = t->GetComponent<UIRect>()->lastRect(), glyphs = t->glyphRect();
    // One pixel of slack on each axis leaves room for rounding of the glyphs.
    EXPECT_LE(glyphs.width, box.width + 1);
    EXPECT_LE(glyphs.height, box.height + 1);
  }
  EXPECT_GT(wrapped->glyphRect().height, 40) << "more than one line";
  RenderSystem* rs = RenderSystem::Current();
  ASSERT_TRUE(rs);
  // Checking the overflow alone would not notice a split word, because the 120 high box has room
  // for the extra line. So the widest word is measured at the size actually drawn and held against
  // the box's width of 150.
  EXPECT_LE(rs->WidestWord(compound->text, compound->drawnPixelSize(), compound->bold), 150) << "a word broken in two";
  EXPECT_EQ(fits->drawnPixelSize(), 32) << "text that fits keeps its size";

  EXPECT_TRUE(LayoutCheck::Problems().empty()) << Joined(LayoutCheck::Problems());

  // A larger scale draws larger; the fit follows it at once.
  canvas->referenceResolution = {320, 180};
  Step();
  // Half the reference size in the same window doubles the scale: 640 / 320 = 360 / 180 = 2, so a
  // font size of 32 is drawn at 64.
  EXPECT_EQ(fits->drawnPixelSize(), 64);
  EXPECT_FALSE(line->overflowing());
}

TEST_F(Drawn, TheCheckNamesWhatLiesOutsideOverlapsIsCoveredCutOrOverflows) {
  struct Case {
    const char* name;
    // Fills an empty canvas with the controls of one case. It gets the fixture as an argument, so
    // the lambdas need no capture.
    std::function<void(Drawn&)> build;
    const char* expect;  // the start of the first problem, or "" for none
  };
  const Case cases[] = {
      {"side by side", [](Drawn& d) { d.Labelled("A", {10, 10, 200, 60}, "Yes"), d.Labelled("B", {220, 10, 200, 60}, "No"); }, ""},
      {"off the right edge", [](Drawn& d) { d.Labelled("Wide", {500, 100, 200, 60}, "Go"); }, "control outside the window: Canvas/Wide"},
      {"overlapping", [](Drawn& d) { d.Labelled("A", {10, 10, 200, 60}, "Yes"), d.Labelled("B", {150, 40, 200, 60}, "No"); },
       "overlap: Canvas/A"},
      {"text too long even at its smallest",
       [](Drawn& d) {
         // Shrinking has a lower limit: in a box of 60 by 14 without wrapping this text still does
         // not fit, and that must be reported, not hidden.
         Text* t = d.Labelled("Tiny", {10, 10, 60, 14}, "A label far too long for the smallest control");
         t->wrap = false;
       },
       "text overflows: Canvas/Tiny/Label"},
      {"a dialog over the screen's own controls",
       [](Drawn& d) {
         d.Labelled("Pause", {10, 10, 300, 100}, "Pause");
         GameObject* dim = d.Element("Dialog", {0, 0, 640, 360});
         dim->GetComponent<Image>()->color = Color{0, 0, 0, 0.5f};
         // Resume lies over Pause by 210 by 60 units, which would be an overlap between
         // neighbours. Above a backdrop that fills the window it is no problem.
         d.Labelled("Resume", {100, 50, 300, 100}, "Resume", dim);
       },
       ""},
      {"a picture cutting across a title",
       [](Drawn& d) {
         d.Labelled("Title", {100, 200, 400, 80}, "Double your coins?");
         // The chest spans x 250 to 390 and y 170 to 310, so it hides the middle of the title over
         // its full height. It is made after the title and so drawn above it.
         d.Element("Chest", {250, 170, 140, 140});
       },
       "text covered: Canvas/Title/Label"},
      {"a picture behind its label, a plate behind a control, an icon in its button",
       [](Drawn& d) {
         GameObject* badge = d.Element("Badge", {20, 20, 200, 100});
         GameObject* caption = UI::CreateElement("Caption", badge);
         caption->GetComponent<UIRect>()->Stretch();
         caption->AddComponent<Text>()->text = "Level 5";
         // The plate comes before the button that stands on it. Made after it, the plate would be
         // drawn over the button's text.
         d.Element("Plate", {240, 10, 360, 120});
         d.Labelled("Play", {260, 30, 320, 80}, "Play");
         d.Element("Icon", {265, 35, 70, 70}, GameObject::Find("Play"));
       },
       ""},
      {"rows scrolled out of their list, and one half out",
       [](Drawn& d) {
         GameObject* v = d.Element("List", {100, 100, 300, 150});
         auto* view = v->AddComponent<ScrollView>();
         GameObject* content = UI::CreateElement("Content", v);
         content->GetComponent<UIRect>()->Stretch();
         view->content = content->GetComponent<UIRect>();
         // The list shows y 100 to 250. Row0 (190 to 240) and Row1 (130 to 180) are inside, Row2
         // (70 to 120) crosses the lower edge, and Row3 (10 to 60) and those after it are wholly
         // outside, which is no fault for a scrolled list.
         for (int i = 0; i < 8; ++i)
           d.Labelled("Row" + std::to_string(i), {100, 190 - 60.0f * static_cast<float>(i), 300, 50}, "Row", content);
       },
       "text cut by a clip: Canvas/List/Content/Row2/Label \"Row\""},
      {"a hint laid out under the button after it",
       [](Drawn& d) {
         d.Words("Hint", {100, 100, 400, 40}, "Choose your age first");
         // Confirm reaches up to y 120 and the hint starts at 100, so the button hides the lower
         // half of the hint's box between x 200 and 400.
         d.Labelled("Confirm", {200, 60, 200, 60}, "Confirm");
       },
       "text covered: Canvas/Hint \"Choose your age first\""},
      {"a card laid over a caption whole",
       [](Drawn& d) {
         d.Words("Caption", {100, 100, 200, 40}, "Tap to go on");
         d.Element("Card", {80, 60, 260, 140});
       },
       "text covered: Canvas/Caption \"Tap to go on\""},
      {"a label laid out past its button, beside one that fits",
       [](Drawn& d) {
         d.Labelled("OK", {400, 100, 80, 60}, "OK");
         GameObject* b = d.Element("WatchAd", {100, 100, 160, 50});
         b->AddComponent<Button>();
         // The label's box runs from y 80 to 170 while its button covers 100 to 150. The text may
         // fit its own box and still leave the button, so the two must be compared separately.
         d.Words("Label", {110, 80, 140, 90}, "Watch ad", b)->fontSize = 30;
       },
       "label spills out of its control: Canvas/WatchAd/Label \"Watch ad\""},
      {"two lines of a label on a framed button reaching into the frame",
       [](Drawn& d) {
         GameObject* b = d.Element("Buy", {100, 100, 176, 66});
         Image* face = b->GetComponent<Image>();
         face->sprite = Assets::GetSprite("button-green");
         face->type = Image::Type::Sliced;
         b->AddComponent<Button>();
         // The label's box stays within the button's outer rectangle: x 148 to 268 inside 100 to
         // 276, with the same height. What it runs into is the border of the sliced sprite, so the
         // room for a label is smaller than the button.
         d.Words("Price", {148, 100, 120, 66}, "Watch ad", b)->fontSize = 28;
       },
       "label spills out of its control: Canvas/Buy/Price \"Watch ad\""},
      {"a text half past the window's edge",
       [](Drawn& d) { d.Words("Words", {-100, 20, 840, 60}, "Far beyond the hills lies Velmora, a land of shining stones."); },
       "text cut by the window edge: Canvas/Words"},
      {"an on-screen text authored too small", [](Drawn& d) { d.Labelled("Note", {10, 10, 300, 60}, "Small print")->fontSize = 8; },
       "text too small: Canvas/Note/Label"},
      // 360 pixels for 20 world units: a line of 0.4 is 7 pixels.
      {"a world label the camera draws too small", [](Drawn&) { WorldLabel("Sign", {0, 0, 0}, 0.4f); },
       "text too small: Sign"},
      {"a world label under a bar of the overlay",
       [](Drawn& d) {
         WorldLabel("Sign", {0, 0, 0}, 1.2f);
         // The bar covers x 200 to 440 and y 150 to 210, and with them the window's centre, where
         // a label at the world origin is drawn.
         d.Labelled("Chapter", {200, 150, 240, 60}, "Chapter One");
       },
       "text covered: Sign \"Level name\" in the world"},
      {"a world label under a dialog's backdrop", [](Drawn& d) {
         WorldLabel("Sign", {0, 0, 0}, 1.2f);
         GameObject* dim = d.Element("Dialog", {0, 0, 640, 360});
         dim->GetComponent<Image>()->color = Color{0, 0, 0, 0.5f};
         d.Labelled("Close", {200, 150, 240, 60}, "Close", dim);
       },
       ""},
      {"a world label under a bar, all under a solid title layer",
       [](Drawn& d) {
         WorldLabel("Sign", {0, 0, 0}, 1.2f);
         d.Labelled("Chapter", {200, 150, 240, 60}, "Chapter One");
         GameObject* title = d.Element("Title", {0, 0, 640, 360});
         // A solid layer hides both the label and the bar over it, so their clash is not seen and
         // must not be reported.
         title->GetComponent<Image>()->color = Color::Black();
         d.Labelled("Play", {220, 100, 200, 60}, "Play", title);
       },
       ""},
      // 18 pixels a world unit: the label's middle at x 320, 360 / 2 units left of the edge.
      {"a world label cut by the window's edge", [](Drawn&) { WorldLabel("Edge", {17.5f, 0, 0}, 1.2f); },
       "text cut by the window edge: Edge \"Level name\""},
      {"a world label cut by its camera's clip, another clipped away whole",
       [](Drawn&) {
         // The clip keeps y 110 to 250. Inside is drawn at y 180, Away at 180 + 8 * 18 = 324 and
         // so wholly outside, and Half at 180 - 4 * 18 = 108, where the clip's edge runs through
         // its letters.
         WorldLabel("Inside", {0, 0, 0}, 1.2f);
         WorldLabel("Away", {0, 8, 0}, 1.2f);
         WorldLabel("Half", {0, -4, 0}, 1.2f);
         Camera::Main()->clipRect = {0, 110, 640, 140};
       },
       "text cut by a clip: Half \"Level name\""},
      {"world labels large enough, or off screen",
       [](Drawn&) {
         WorldLabel("Sign", {0, 0, 0}, 1.2f);
         // At 0.4 units this label would be too small, but it lands at x 320 + 80 * 18 = 1760, far
         // outside the window, and what is not seen is not judged.
         WorldLabel("Far", {80, 0, 0}, 0.4f);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World::Get().DestroySceneObjects();
    Step();
    // The builders hang their elements under this canvas, as the expected paths show, so the
    // pointer must be renewed before build runs. The Step() before it lets the destruction take
    // effect, so nothing of the last case is drawn into this one.
    canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    c.build(*this);
    Step();
    auto problems = LayoutCheck::Problems();
    if (std::string(c.expect).empty()) {
      EXPECT_TRUE(problems.empty()) << Joined(problems);
    } else {
      EXPECT_FALSE(problems.empty()) << "nothing found";
      if (!problems.empty()) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Later problems in the list are not looked at.
        EXPECT_EQ(problems[0].rfind(c.expect, 0), 0u) << problems[0];
      }
    }
  }
}

}  // namespace
}  // namespace velmora::test
