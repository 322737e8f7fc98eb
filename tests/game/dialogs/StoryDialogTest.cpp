/*
 * Tests how the story dialog runs through its pages: ShowDialog or the bus event opens it and
 * pauses, ShowNextPage moves on, and going past the last page or calling HideDialog closes it and
 * resumes. The fixture counts the pauses and resumes, and its handlers set the time scale to 0 and
 * 1. Whatever moves while a page is shown therefore has to run on unscaled time.
 */
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/dialogs/AutoAnswer.h"
#include "game/dialogs/DialogHandler.h"
#include "game/play/EventDispatcher.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

// The story dialog under an overlay, with the bus's pause and resume counted. Pausing stops
// game time as the level controller would.
class StoryDialogTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* overlay = GameObject::Create("CanvasOverlay");
    overlay->AddComponent<Canvas>();
    dialog = Assets::InstantiateUnder("Dialogs/StoryDialog", overlay)->GetComponent<DialogHandler>();
    EventDispatcher::GamePaused.Subscribe(this, [this] {
      ++paused;
      Time::timeScale = 0;
    });
    EventDispatcher::GameResumed.Subscribe(this, [this] {
      ++resumed;
      Time::timeScale = 1;
    });
    Step(1);
  }
  void TearDown() override {
    // Both values are static, and a test that ends with the dialog open would leave the time scale
    // at zero for the next one.
    AutoAnswer::enabled = false;
    Time::timeScale = 1;
    EngineTest::TearDown();
  }
  // The middle page has no sprite on purpose, to cover the rule that the previous picture then
  // stays.
  std::vector<Level::Dialog> ThreePages() {
    return {{Assets::GetSprite("gem-red"), "one"}, {nullptr, "two"}, {Assets::GetSprite("gem-blue"), "three"}};
  }
  const std::string& Shown() const { return dialog->text->text; }
  const Sprite* Picture() const { return dialog->character->sprite; }
  UIRect* PanelRect() const { return dialog->dialogPanel.Get(); }

  DialogHandler* dialog = nullptr;
  int paused = 0, resumed = 0;
};

TEST_F(StoryDialogTest, StartsHiddenOffScreen) {
  EXPECT_EQ(PanelRect()->anchoredPosition, dialog->hidePosDialog);
  // The panel waits beyond 720 on the y axis and the character left of zero, so they slide in from
  // different sides.
  EXPECT_GT(dialog->hidePosDialog.y, 720.0f);
  EXPECT_LT(dialog->hidePosCharacter.x, 0.0f);
}

TEST_F(StoryDialogTest, ThreePagesPauseShowInOrderAndResumeOnceAfterTheLast) {
  dialog->ShowDialog(ThreePages());
  EXPECT_EQ(paused, 1);
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_EQ(Shown(), "one");
  EXPECT_EQ(Picture()->name, "gem-red");

  dialog->ShowNextPage();
  EXPECT_EQ(Shown(), "two");
  EXPECT_EQ(Picture()->name, "gem-red") << "a page without a character keeps the picture";
  dialog->ShowNextPage();
  EXPECT_EQ(Shown(), "three");
  EXPECT_EQ(Picture()->name, "gem-blue");
  EXPECT_EQ(resumed, 0);

  // The third step forward goes past the last page. The resume comes at once, while the panel
  // still needs time to slide out.
  dialog->ShowNextPage();
  EXPECT_EQ(resumed, 1);
  EXPECT_FALSE(dialog->IsOpen());
  StepSeconds(1.2);
  EXPECT_EQ(PanelRect()->anchoredPosition, dialog->hidePosDialog);
}

TEST_F(StoryDialogTest, TheBusEventOpensItToo) {
  EventDispatcher::EmitShowDialog(ThreePages());
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(Shown(), "one");
}

TEST_F(StoryDialogTest, EmptyPagesPauseAndResumeAtOnceAndEndHidden) {
  // Even an empty list must pair its pause with a resume, or the game would stay stopped with no
  // page to click away.
  dialog->ShowDialog({});
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(resumed, 1);
  EXPECT_FALSE(dialog->IsOpen());
  StepSeconds(1.2);
  EXPECT_EQ(PanelRect()->anchoredPosition, dialog->hidePosDialog);
}

TEST_F(StoryDialogTest, SkipOnPageOneHidesAndResumes) {
  dialog->ShowDialog(ThreePages());
  dialog->HideDialog();
  EXPECT_EQ(resumed, 1);
  EXPECT_FALSE(dialog->IsOpen());
  dialog->ShowNextPage();  // the pages are gone: it only closes again
  EXPECT_EQ(Shown(), "one");
}

TEST_F(StoryDialogTest, SlideRunsOnUnscaledTimeAndEndsOnTheTarget) {
  dialog->ShowDialog(ThreePages());
  ASSERT_EQ(Time::timeScale, 0);
  Vec2 hidden = dialog->hidePosDialog;
  Vec2 shown = dialog->showPosDialog;
  // After 30 frames the panel is still on its way. After 62 it has to rest exactly on the target,
  // which is why the comparison has no tolerance.
  Step(30);
  Vec2 mid = PanelRect()->anchoredPosition;
  EXPECT_NE(mid, hidden);
  EXPECT_NE(mid, shown);
  EXPECT_LT(mid.y, hidden.y);
  Step(32);
  EXPECT_EQ(PanelRect()->anchoredPosition, shown);
  EXPECT_EQ(dialog->character->rectTransform()->anchoredPosition, dialog->showPosCharacter);
}

TEST_F(StoryDialogTest, AutoAnswerTurnsThePagesWhileTheGameIsPaused) {
  AutoAnswer::enabled = true;
  dialog->ShowDialog(ThreePages());
  StepSeconds(0.9);
  EXPECT_EQ(Shown(), "one");
  StepSeconds(0.2);
  EXPECT_EQ(Shown(), "two");
  // Each page gets about one second: page two came by 1.1 s, so page three and the closing fit
  // within 3.2 s.
  StepSeconds(2.1);
  EXPECT_EQ(resumed, 1);
  EXPECT_FALSE(dialog->IsOpen());
}

}  // namespace
}  // namespace velmora::test
