/*
 * Drives Input with injected and SDL events and checks which pointer callbacks reach which
 * objects, and in what order. The Pointer fixture builds a scene whose boxes carry PointerJournal
 * components that append to one vector in the fixture; Take() hands that vector over and empties
 * it, so an expectation covers the calls since the last Take(). Events wait in a queue until
 * Step() runs a frame, hence the rhythm of inject, step, compare. FrameReader covers the polling
 * side, reading Input from Update. The SDL tests build raw events with small helpers and pass them
 * to HandleSdlEvent.
 */
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

// Writes every pointer call it gets as "<object>.<call>" into a shared journal.
class PointerJournal : public Component {
 public:
  std::vector<std::string>* journal = nullptr;
  bool destroyOnDown = false;
  void OnPointerEnter() override { Note("enter"); }
  void OnPointerDown() override {
    Note("down");
    // Comes after Note, which still reads the object's name.
    if (destroyOnDown) Destroy(gameObject());
  }
  void OnPointerUp() override { Note("up"); }

 private:
  void Note(const char* what) { journal->push_back(gameObject()->name + "." + what); }
};

// Records what Update sees of this frame's input.
class FrameReader : public Component {
 public:
  int escapeDowns = 0, pointerDowns = 0, pointerUps = 0;
  void Update() override {
    // Adding the result counts the frames in which the call was true, so a key reported down for
    // two frames would show as 2.
    escapeDowns += Input::GetKeyDown(Key::Escape);
    pointerDowns += Input::GetPointerDown();
    pointerUps += Input::GetPointerUp();
  }
};

// Camera at z -10 looking along +Z at three boxes on z = 0: A at x -3, B at x 0, C at x 3;
// a button on the overlay covers C.
class Pointer : public EngineTest {
 protected:
  std::vector<std::string> journal;
  Camera* cam = nullptr;
  GameObject *a = nullptr, *b = nullptr, *c = nullptr;
  Button* button = nullptr;
  int clicks = 0;

  // UI and Input hold static state, so both are reset before the scene is built and nothing queued
  // or held carries over from an earlier test.
  void SetUp() override {
    EngineTest::SetUp();
    UI::Reset();
    Input::Reset();
    auto* camObj = GameObject::Create("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform().SetPosition({0, 0, -10});
    cam = camObj->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5;
    a = Box("A", -3);
    b = Box("B", 0);
    c = Box("C", 3);
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    GameObject* el = UI::CreateElement("Button", canvas->gameObject());
    auto* rect = el->GetComponent<UIRect>();
    // Taken once the camera is set up, as At() projects through it. With both anchors at {0, 0}
    // and the pivot in the middle, this screen point serves directly as the centre of the button,
    // which puts it over C.
    Vec2 at = At(c);
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = at;
    rect->sizeDelta = {120, 120};
    el->AddComponent<Image>();
    button = el->AddComponent<Button>();
    button->onClick.Subscribe(this, [this] { ++clicks; });
    Step();  // physics and layout see the scene
  }
  void TearDown() override {
    UI::Reset();
    EngineTest::TearDown();
  }
  GameObject* Box(const char* name, float x) {
    auto* g = GameObject::Create(name);
    g->transform().SetPosition({x, 0, 0});
    g->AddComponent<BoxCollider>();
    // The journal is a member of the fixture, so the pointer stays good until after TearDown.
    g->AddComponent<PointerJournal>()->journal = &journal;
    return g;
  }
  Vec2 At(GameObject* g) const { return cam->WorldToScreenPoint(g->transform().Position()).XY(); }
  // A point above the gap between A and B, at y 3 while the boxes sit at y 0. Tests also move a
  // box to this spot to bring it under the pointer.
  Vec2 Empty() const { return cam->WorldToScreenPoint({-1.5f, 3, 0}).XY(); }
  std::vector<std::string> Take() { return std::exchange(journal, {}); }
  using Calls = std::vector<std::string>;
};

TEST_F(Pointer, PressAndReleaseReachTheObjectUnderThePointer) {
  auto* reader = GameObject::Create("Reader")->AddComponent<FrameReader>();
  Input::InjectPointerDown(At(a));
  EXPECT_EQ(Take(), Calls{}) << "queued until the frame's input pass";
  Step();
  EXPECT_EQ(Take(), Calls{"A.down"});
  EXPECT_TRUE(Input::GetPointer());
  EXPECT_EQ(Input::pointerPosition(), At(a));
  Input::InjectPointerUp(At(a));
  Step();
  EXPECT_EQ(Take(), Calls{"A.up"});
  EXPECT_FALSE(Input::GetPointer());
  // A frame without new input: had the down or up state lasted past its own frame, the counts
  // below would be more than 1.
  Step();
  EXPECT_EQ(reader->pointerDowns, 1);
  EXPECT_EQ(reader->pointerUps, 1);

  // Press and release within one frame.
  Input::InjectClick(At(b));
  Step();
  EXPECT_EQ(Take(), (Calls{"B.down", "B.up"}));
  // The release in the same frame does not hide the press from Update: the count goes from 1 to 2.
  EXPECT_EQ(reader->pointerDowns, 2);
}

TEST_F(Pointer, ReleaseGoesToWhereThePressBegan) {
  struct Case {
    const char* name;
    GameObject* pressOn;  // null: empty space
    GameObject* releaseOn;
    Calls expected;
  } cases[] = {
      {"released elsewhere", a, nullptr, {"A.down", "A.up"}},
      {"released on another object", a, b, {"A.down", "B.enter", "A.up"}},
      {"released over the button", a, c, {"A.down", "A.up"}},
      // The first object the slide reaches takes the press over.
      {"pressed in empty space", nullptr, a, {"A.enter", "A.up"}},
      {"pressed in empty space, released over the button", nullptr, c, {}},
  };
  // Press, slide and release each get a frame of their own. The cases share one scene, so each has
  // to end with the pointer released and the journal taken before the next begins.
  for (auto& cs : cases) {
    Input::InjectPointerDown(cs.pressOn ? At(cs.pressOn) : Empty());
    Step();
    Vec2 to = cs.releaseOn ? At(cs.releaseOn) : Empty();
    Input::InjectPointerMove(to);
    Step();
    Input::InjectPointerUp(to);
    Step();
    EXPECT_EQ(Take(), cs.expected) << cs.name;
  }
}

TEST_F(Pointer, EnterOnlyWhileTheButtonIsHeld) {
  Input::InjectPointerMove(At(a));
  Input::InjectPointerMove(At(b));
  Step();
  EXPECT_EQ(Take(), Calls{}) << "hovering without a press enters nothing";

  // The five moves and presses up to the Step are handled one by one within a single frame.
  // B.enter is therefore reported although the pointer is back on A when the frame ends.
  Input::InjectPointerDown(At(a));
  Input::InjectPointerMove(At(a) + Vec2{3, 3});  // still on A: no enter for the pressed object
  Input::InjectPointerMove(At(b));
  Input::InjectPointerMove(Empty());
  Input::InjectPointerMove(At(a));  // back onto A after leaving it
  Step();
  Step(3);  // standing still enters nothing more
  Input::InjectPointerUp(At(a));
  // Queued behind the release, so by the time it is handled nothing is held and B gets no second
  // enter.
  Input::InjectPointerMove(At(b));
  Step();
  EXPECT_EQ(Take(), (Calls{"A.down", "B.enter", "A.enter", "A.up"}));
}

TEST_F(Pointer, AnObjectMovingUnderAHeldPointerIsEntered) {
  Input::InjectPointerDown(Empty());
  Step();
  // No pointer event follows; the enter has to come from picking again under a pointer that stands
  // still. Three frames still give a single enter.
  b->transform().SetPosition({-1.5f, 3, 0});
  Step(3);
  EXPECT_EQ(Take(), Calls{"B.enter"});
  Input::InjectPointerUp(Empty());
  Step();
  EXPECT_EQ(Take(), Calls{"B.up"}) << "the press was taken over by what came under it";

  // Paused: no physics tick moves the shapes, picking still sees where things are now.
  Time::timeScale = 0;
  // A takes the spot where B stood, and B goes back to the origin. If picking used shapes left
  // from the last physics tick, the click would land on B instead of A.
  a->transform().SetPosition({-1.5f, 3, 0});
  b->transform().SetPosition({0, 0, 0});
  Input::InjectClick(Empty());
  Step();
  EXPECT_EQ(Take(), (Calls{"A.down", "A.up"}));
}

TEST_F(Pointer, TheButtonTakesThePointerAndTheWorldBehindItGetsNothing) {
  EXPECT_FALSE(Input::IsPointerOverUI());
  Input::InjectPointerDown(At(c));
  Step();
  EXPECT_TRUE(Input::IsPointerOverUI());
  // A press the button took keeps the world out until it ends.
  Input::InjectPointerMove(At(b));
  // The pointer is over B for this whole frame while the button holds the press; the empty journal
  // below shows that B was not entered.
  Step();
  Input::InjectPointerMove(At(c));
  Input::InjectPointerUp(At(c));
  Step();
  EXPECT_EQ(Take(), Calls{});
  EXPECT_EQ(clicks, 1);

  // A slide from the world over the button enters nothing behind it.
  Input::InjectPointerDown(At(b));
  Input::InjectPointerMove(At(c));
  Input::InjectPointerUp(At(c));
  Step();
  EXPECT_EQ(Take(), (Calls{"B.down", "B.up"}));

  // Once the button is not interactable, the object behind it gets the pointer.
  button->interactable = false;
  Input::InjectClick(At(c));
  Step();
  EXPECT_EQ(Take(), (Calls{"C.down", "C.up"}));
  // Still 1, which covers two things: the slide that began on B and ended over the button was no
  // click, and neither was the click on the button while not interactable.
  EXPECT_EQ(clicks, 1);
}

TEST_F(Pointer, NothingIsDeliveredToDestroyedOrInactiveObjects) {
  a->GetComponent<PointerJournal>()->destroyOnDown = true;
  Input::InjectPointerDown(At(a));
  // Queued in the same frame as the press. A is destroyed from within its own down call, so the
  // release finds no one to go to and A.up must be absent.
  Input::InjectPointerUp(At(a));
  Step();
  EXPECT_EQ(Take(), Calls{"A.down"});

  // Disables just the component that listens; B itself stays active and in place.
  b->GetComponent<PointerJournal>()->SetEnabled(false);
  Input::InjectClick(At(b));
  Step();
  EXPECT_EQ(Take(), Calls{});

  // Pressed, then deactivated before the release.
  b->GetComponent<PointerJournal>()->SetEnabled(true);
  Input::InjectPointerDown(At(b));
  Step();
  b->SetActive(false);
  Input::InjectPointerUp(At(b));
  Step();
  EXPECT_EQ(Take(), Calls{"B.down"});
}

TEST_F(Pointer, NoCameraNoWorldEvents) {
  // Worked out first, because At() goes through cam, which is gone after the next two lines.
  Vec2 onA = At(a);
  Destroy(cam->gameObject());
  Step();
  Input::InjectClick(onA);
  Step();
  EXPECT_EQ(Take(), Calls{});
  // Press and release are still tracked without a camera; otherwise the pointer would be left
  // held.
  EXPECT_FALSE(Input::GetPointer());
}

TEST_F(Pointer, BackKeyGoesDownForOneFrame) {
  auto* reader = GameObject::Create("Reader")->AddComponent<FrameReader>();
  Input::InjectKeyDown(Key::Escape);
  Step();
  EXPECT_EQ(reader->escapeDowns, 1);
  EXPECT_TRUE(Input::GetKey(Key::Escape));
  Step(3);
  EXPECT_EQ(reader->escapeDowns, 1) << "held is not pressed again";
  EXPECT_TRUE(Input::GetKey(Key::Escape));
  Input::InjectKeyUp(Key::Escape);
  Step();
  EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
  EXPECT_FALSE(Input::GetKey(Key::Escape));
  // A new press after the release counts again, taking the total from 1 to 2.
  Input::InjectKeyDown(Key::Escape);
  Step();
  EXPECT_EQ(reader->escapeDowns, 2);
}

// SDL_Event is a union, so the member that belongs to the type is the one filled in. Passing
// SDL_TOUCH_MOUSEID as which marks the event as one SDL made from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

// SDL gives finger positions as fractions of the window, from 0 to 1, with y growing downwards.
// The default touch id is not SDL_MOUSE_TOUCHID, so the event counts as a real finger.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id = 1, SDL_TouchID touch = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

TEST_F(Pointer, SdlMouseAndTouchDriveOnePointerWithoutDuplicates) {
  // Without a window, window points flip against the screen height.
  Vec2 pa = At(a);
  // SDL counts y from the top, the engine from the bottom. With a height of 600 and pa.y at 200.7,
  // ay is 600 - 200 = 400; the cut to whole pixels still lands on A.
  int ax = int(pa.x), ay = Screen::height - int(pa.y);
  Input::HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, ax, ay));
  Input::HandleSdlEvent(Mouse(SDL_MOUSEBUTTONUP, ax, ay));
  Step();
  EXPECT_EQ(Take(), (Calls{"A.down", "A.up"}));

  // A finger, and the mouse events SDL makes from it (dropped).
  Vec2 pb = At(b);
  // The same flip in fractions: pb.y at 150 of 600 gives 1 - 0.25 = 0.75.
  float bx = pb.x / float(Screen::width), by = 1 - pb.y / float(Screen::height);
  Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, bx, by));
  Input::HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, int(pb.x), Screen::height - int(pb.y), SDL_TOUCH_MOUSEID));
  Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 2));  // a second finger is ignored
  Input::HandleSdlEvent(Finger(SDL_FINGERUP, 0.1f, 0.1f, 2));
  Input::HandleSdlEvent(Finger(SDL_FINGERUP, bx, by));
  Input::HandleSdlEvent(Mouse(SDL_MOUSEBUTTONUP, int(pb.x), Screen::height - int(pb.y), SDL_TOUCH_MOUSEID));
  Step();
  EXPECT_EQ(Take(), (Calls{"B.down", "B.up"}));

  // Touch events SDL makes from the mouse are dropped too.
  Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, bx, by, 0, SDL_MOUSE_TOUCHID));
  Step();
  EXPECT_EQ(Take(), Calls{});
  // No finger-up was sent, so a press that had been accepted would still be held here.
  EXPECT_FALSE(Input::GetPointer());
}

TEST_F(Pointer, SdlKeysMapEscapeAndTheBackKey) {
  auto* reader = GameObject::Create("Reader")->AddComponent<FrameReader>();
  Input::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK));
  Step();
  EXPECT_EQ(reader->escapeDowns, 1);
  Input::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK, 1));  // key repeat
  Input::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_a));
  Step();
  EXPECT_EQ(reader->escapeDowns, 1);
  // Both SDL keys drive the one Key::Escape state, so the back key is let go first; the Escape
  // press is then a fresh one, and the count reaches 2 within this frame.
  Input::HandleSdlEvent(KeyEvent(SDL_KEYUP, SDLK_AC_BACK));
  Input::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
  Step();
  EXPECT_EQ(reader->escapeDowns, 2);
}

}  // namespace
}  // namespace velmora::test
