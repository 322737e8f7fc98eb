/*
 * Drives the pause menu template through its buttons and through the event bus, then checks which
 * of its two dialogs is active and which events come out. SetUp builds the menu under a canvas,
 * gives it one frame and subscribes a recorder, so a test can compare the recorded names with what
 * its presses should raise.
 */
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/dialogs/ConfirmDialog.h"
#include "game/dialogs/Pause.h"
#include "game/play/EventDispatcher.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

class PauseTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* overlay = GameObject::Create("CanvasOverlay");
    overlay->AddComponent<Canvas>();
    pause = Assets::InstantiateUnder("Dialogs/Pause", overlay)->GetComponent<Pause>();
    Step(1);
    EventDispatcher::GameResumed.Subscribe(this, [this] { events.push_back("GameResumed"); });
    EventDispatcher::GameExit.Subscribe(this, [this] { events.push_back("GameExit"); });
  }
  bool Shown() const { return pause->pauseDialog->ActiveSelf(); }
  bool Asking() const { return pause->confirmDialog->ActiveSelf(); }
  Button* ButtonAt(const char* path) const {
    return pause->transform().Find(path)->gameObject()->GetComponent<Button>();
  }
  Pause* pause = nullptr;
  std::vector<std::string> events;
};

TEST_F(PauseTest, FollowsEveryPauseAndResume) {
  EXPECT_FALSE(Shown());
  EventDispatcher::EmitGamePaused();
  // A second pause in a row must leave the dialog shown, so the handler may not simply toggle it.
  EventDispatcher::EmitGamePaused();
  EXPECT_TRUE(Shown());
  EventDispatcher::EmitGameResumed();
  EXPECT_FALSE(Shown());
  pause->Open();
  EXPECT_TRUE(Shown());
}

TEST_F(PauseTest, ResumeButtonResumes) {
  pause->Open();
  ASSERT_TRUE(ButtonAt("PauseDialog/Panel/Resume")->Press());
  EXPECT_EQ(events, std::vector<std::string>{"GameResumed"});
  EXPECT_FALSE(Shown());
}

TEST_F(PauseTest, ExitAsksFirstAndNoLeavesThePauseOpen) {
  pause->Open();
  ASSERT_TRUE(ButtonAt("PauseDialog/Panel/Exit")->Press());
  EXPECT_TRUE(Asking());
  ASSERT_TRUE(ButtonAt("ConfirmDialog/Panel/No")->Press());
  EXPECT_FALSE(Asking());
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(events.empty());

  // The question can be asked again after a No. The event list was still empty above, so the
  // GameExit below can only come from the Yes.
  pause->Exit();
  ASSERT_TRUE(ButtonAt("ConfirmDialog/Panel/Yes")->Press());
  EXPECT_FALSE(Asking());
  EXPECT_EQ(events, std::vector<std::string>{"GameExit"});
}

TEST_F(PauseTest, ConfirmRaisesItsOwnEvents) {
  auto* c = pause->confirmDialog->GetComponent<ConfirmDialog>();
  int no = 0;
  // An extra listener on the confirm dialog itself: one click must reach it and still close the
  // question.
  c->No.Subscribe(this, [&no] { ++no; });
  pause->Exit();
  c->ClickedNo();
  EXPECT_EQ(no, 1);
  EXPECT_FALSE(Asking());
}

}  // namespace
}  // namespace velmora::test
