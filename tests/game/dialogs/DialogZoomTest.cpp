/*
 * Checks how dialog panels zoom in when shown and shrink away when closed, and that each change is
 * announced through the static DialogShown and DialogHidden events. The fixture counts both events
 * and sets the time scale to zero, so movement can come only from unscaled time. Dialogs are
 * instantiated from their real templates under an overlay canvas.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "game/dialogs/DialogEvents.h"
#include "game/dialogs/DialogZoom.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

class DialogZoomTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Subscribed before a template is instantiated, because a panel announces itself during
    // instantiation.
    DialogZoom::DialogShown.Subscribe(this, [this] { ++shown; });
    DialogZoom::DialogHidden.Subscribe(this, [this] { ++hidden; });
    overlay = GameObject::Create("CanvasOverlay");
    overlay->AddComponent<Canvas>();
    Time::timeScale = 0;  // the dialogs open while the game stands still
  }
  void TearDown() override {
    // The events are static and their listeners capture this fixture, so they must be dropped
    // before it goes. The time scale is global too and would leave later tests standing still.
    DialogZoom::DialogShown.Clear();
    DialogZoom::DialogHidden.Clear();
    Time::timeScale = 1;
    EngineTest::TearDown();
  }
  GameObject* overlay = nullptr;
  int shown = 0, hidden = 0;
};

TEST_F(DialogZoomTest, GrowsInOnUnscaledTimeAndShrinksAwayAfterClose) {
  GameObject* root = Assets::InstantiateUnder("Dialogs/Stars", overlay);
  DialogZoom* zoom = root->GetComponentInChildren<DialogZoom>();
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(shown, 1);
  EXPECT_FLOAT_EQ(zoom->transform().LocalScale().x, 0.01f);
  Step(6);  // 0.1 s
  float growing = zoom->transform().LocalScale().x;
  EXPECT_GT(growing, 0.01f);
  EXPECT_LT(growing, 1.0f);
  StepSeconds(0.2);
  EXPECT_EQ(zoom->transform().LocalScale(), zoom->originalScale);

  zoom->Close();
  EXPECT_EQ(hidden, 1) << "announced at the start of closing";
  EXPECT_TRUE(root->ActiveSelf());
  // The scale is small right after Close, before any frame has run, and jumps to nearly full size
  // in the next one. A check placed between the two must expect the small value.
  EXPECT_FLOAT_EQ(zoom->transform().LocalScale().x, 0.01f);
  Step(1);
  EXPECT_GT(zoom->transform().LocalScale().x, 0.5f) << "then shrinks from nearly full size";
  // About 0.17 s after closing the panel is still active; at about 0.32 s it has gone. Its scale
  // is put back by then, so that a reopening grows to the right size.
  StepSeconds(0.15);
  EXPECT_TRUE(root->ActiveSelf());
  StepSeconds(0.15);
  EXPECT_FALSE(root->ActiveSelf());
  EXPECT_EQ(zoom->transform().LocalScale(), zoom->originalScale);

  root->SetActive(true);
  EXPECT_EQ(shown, 2) << "reopening zooms in again";
}

// A panel the template leaves hidden must not have announced itself: the map's selection lock
// waits for a "hidden" to match every "shown".
TEST_F(DialogZoomTest, EveryDialogTemplateAnnouncesOnlyThePanelsItShows) {
  std::vector<std::string> paths = Assets::TemplatesUnder("Dialogs");
  ASSERT_FALSE(paths.empty());
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // The counts start again for each template, so a surplus in one cannot hide a shortfall in
    // another.
    shown = hidden = 0;
    GameObject* root = Assets::InstantiateUnder(path, overlay);
    ASSERT_NE(root, nullptr);
    // Without the argument for inactive objects, the search returns only the panels that are
    // showing, which are the ones that must have announced themselves.
    EXPECT_EQ(shown, static_cast<int>(root->GetComponentsInChildren<DialogZoom>().size()));
    EXPECT_EQ(hidden, 0);
    Destroy(root);
  }
}

TEST_F(DialogZoomTest, CloseOnAnInactivePanelOnlyAnnounces) {
  GameObject* root = Assets::InstantiateUnder("Dialogs/Stars", overlay);
  DialogZoom* zoom = root->GetComponentInChildren<DialogZoom>(true);
  root->SetActive(false);
  // An inactive panel gets no frames in which to shrink, so the announcement has to come from
  // Close itself.
  zoom->Close();
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(root->ActiveSelf());
}

TEST_F(DialogZoomTest, AnimationEventsWriteTheirLines) {
  LogCapture log;
  GameObject* root = Assets::InstantiateUnder("Dialogs/Stars", overlay);
  DialogEvents* ev = root->GetComponentInChildren<DialogEvents>();
  ASSERT_NE(ev, nullptr);
  // One handler is reached by its name, as an animation event would do it, and the other by a
  // direct call.
  ev->RunOperation("DialogShown");
  ev->DialogHidden();
  EXPECT_TRUE(log.Contains("Dialog show anim finished"));
  EXPECT_TRUE(log.Contains("Dialog hide anim finished"));
}

}  // namespace
}  // namespace velmora::test
