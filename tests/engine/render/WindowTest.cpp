#include <SDL.h>
#include <SDL_image.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "engine/window/RendererChoice.h"
#include "engine/window/Window.h"
#include "support/EngineFixture.h"
#include "support/Environment.h"
#include "support/Process.h"

namespace velmora::test {
namespace {

// Records each callback as a word in arrival order, so one comparison checks order, number and
// kind together.
struct AppEvents : Component {
  std::vector<std::string> seen;
  void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
  void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
};

// A real window on SDL's dummy video driver: no display and no GL driver needed.
class WindowEvents : public EngineTest {
 protected:
  // The environment has to be set before Window::Install, because SDL picks its drivers when video
  // and renderer are created. If no window results, the test is skipped and win stays null.
  void SetUp() override {
    EngineTest::SetUp();
    ChangeEnvironment("SDL_VIDEODRIVER", "dummy");
    // Software drawing keeps GL drivers, and their exit-time allocations, out of the process.
    ChangeEnvironment("SDL_RENDER_DRIVER", "software");
    Window::Install();
    if (!Window::Current()) GTEST_SKIP() << "no dummy video driver";
    win = Window::Current();
  }
  void TearDown() override {
    EngineTest::TearDown();
    ChangeEnvironment("SDL_VIDEODRIVER", nullptr);
    ChangeEnvironment("SDL_RENDER_DRIVER", nullptr);
  }
  // Window events name their window by ID, so the real one is filled in here. SDL copies the event
  // into its queue, which is why a local may be passed; it is handled at the next Step.
  void Push(SDL_Event e) {
    if (e.type == SDL_WINDOWEVENT) e.window.windowID = SDL_GetWindowID(win->sdl());
    SDL_PushEvent(&e);
  }
  void PushWindow(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    Push(e);
  }
  void PushKey(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    Push(e);
  }
  Window* win = nullptr;
};

TEST_F(WindowEvents, FocusAndMinimiseReachComponentsAndCloseQuits) {
  auto* c = GameObject::Create("Listener")->AddComponent<AppEvents>();
  int forwarded = 0;
  // The callback holds a reference to the local counter, so it has to be unsubscribed before the
  // test returns.
  Window::SdlEvents().Subscribe(this, [&forwarded](const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT) ++forwarded;
  });
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindow(SDL_WINDOWEVENT_MINIMIZED);
  // The repeated minimise must not pause twice: five events go in, four callbacks come out.
  PushWindow(SDL_WINDOWEVENT_MINIMIZED);
  PushWindow(SDL_WINDOWEVENT_RESTORED);
  Step();
  EXPECT_EQ(c->seen, (std::vector<std::string>{"blur", "focus", "pause", "resume"}));
  // A lower bound, since SDL may queue window events of its own besides these five.
  EXPECT_GE(forwarded, 5) << "input code sees every event too";
  Window::SdlEvents().Unsubscribe(this);
  EXPECT_FALSE(App::QuitRequested());
  SDL_Event q{};
  q.type = SDL_QUIT;
  Push(q);
  Step();
  EXPECT_TRUE(App::QuitRequested());
}

TEST_F(WindowEvents, FullScreenKeysToggleAndAreRemembered) {
  bool before = win->FullScreen();
  PushKey(SDLK_F11);
  Step();
  EXPECT_NE(win->FullScreen(), before);
  // The default of -1 matches neither mode, so a preference that was never written fails here.
  EXPECT_EQ(Prefs::GetInt("fullscreen", -1), win->FullScreen() ? 1 : 0);
  PushKey(SDLK_RETURN, KMOD_LALT);
  Step();
  EXPECT_EQ(win->FullScreen(), before);
  PushKey(SDLK_RETURN);  // without Alt it is just a key
  Step();
  EXPECT_EQ(win->FullScreen(), before);
}

TEST_F(WindowEvents, TypedTextGoesToTheFocusedField) {
  auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
  GameObject* g = UI::CreateElement("Name", canvas->gameObject());
  g->AddComponent<Image>();
  auto* f = g->AddComponent<InputField>();
  UI::Focus(f);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  // SDL's text member is a fixed-size array, hence the bounded copy.
  std::snprintf(t.text.text, sizeof(t.text.text), "%s", "ab");
  Push(t);
  // Queued behind the text and handled in the same Step, so this also checks order: "ab" is typed
  // first, then loses its "b".
  PushKey(SDLK_BACKSPACE);
  Step();
  EXPECT_EQ(f->text(), "a");
  PushKey(SDLK_RETURN);
  Step();
  EXPECT_FALSE(f->isFocused());
  UI::Reset();
}

// The GL driver's name from the last start on the same driver is taken as it is; another
// driver's is not, and only an answer is kept.
class WindowRenderer : public EngineTest {};

TEST_F(WindowRenderer, TheDriversNameIsRememberedForTheSameDriverOnly) {
  struct Case {
    const char* name;
    bool sameKey;
    const char* line;  // what the "Renderer:" line holds
  };
  const Case cases[] = {
      {"same driver", true, "Renderer: software (GL driver llvmpipe (kept) draws in software; VELMORA_RENDERER=gpu draws "
                            "with it; the driver's name as the last start on this driver found it)"},
      // The dummy display has no GL: the child finds nothing, and nothing is kept.
      {"another driver", false, "(no GL driver answered)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App::InitForTests(DataDir());
    ChangeEnvironment("SDL_VIDEODRIVER", "dummy");
    ChangeEnvironment("SDL_RENDER_DRIVER", nullptr);
    ChangeEnvironment("VELMORA_RENDERER", nullptr);
    Prefs::SetString("gl_driver_key", c.sameKey ? GlDriverKey() : "0123456789abcdef");
    Prefs::SetString("gl_driver", "llvmpipe (kept)");
    LogCapture log;
    Window::Install();
    if (!Window::Current()) GTEST_SKIP() << "no dummy video driver";
    World::Get().Frame(1.0f / 60);
    std::string line;
    for (const std::string& t : log.Texts())
      if (t.starts_with("Renderer: ")) line = t;
    EXPECT_NE(line.find(c.line), std::string::npos) << line;
    EXPECT_EQ(Prefs::GetString("gl_driver"), "llvmpipe (kept)") << "nothing new to keep";
    World::Get().Reset();
    ChangeEnvironment("SDL_VIDEODRIVER", nullptr);
  }
}

// Nothing is drawn while the window does not show, and it is drawn whole when it shows again,
// changed or not.
TEST_F(WindowEvents, AWindowThatDoesNotShowIsNotDrawn) {
  auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
  auto* moving = UI::CreateElement("Moving", canvas->gameObject())->GetComponent<UIRect>();
  moving->gameObject()->AddComponent<Image>();
  float x = 0;
  auto frame = [&] {
    moving->anchoredPosition = {x += 5, 0};
    Step();
    return RenderSystem::Current()->Presented();
  };
  ASSERT_TRUE(frame());
  struct Case {
    Uint8 hide, show;
  };
  for (const Case c : {Case{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, Case{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}}) {
    PushWindow(c.hide);
    EXPECT_FALSE(frame());
    EXPECT_FALSE(frame()) << "moving, yet not drawn";
    EXPECT_FALSE(win->Shows());
    PushWindow(c.show);
    EXPECT_TRUE(frame());
    EXPECT_TRUE(win->Shows());
  }
  // Shown again without a change: drawn all the same, as its picture may be gone.
  PushWindow(SDL_WINDOWEVENT_HIDDEN);
  Step();
  PushWindow(SDL_WINDOWEVENT_SHOWN);
  Step();
  EXPECT_TRUE(RenderSystem::Current()->Presented());
  Step();
  EXPECT_FALSE(RenderSystem::Current()->Presented());
}

TEST_F(WindowEvents, AnEventThatComesWhileFramesIdleIsAnsweredInTheNextFrame) {
  int keys = 0;
  Window::SdlEvents().Subscribe(this, [&keys](const SDL_Event& e) { keys += e.type == SDL_KEYDOWN ? 1 : 0; });
  for (int i = 0; i <= FramePacer::kStillFrames + 2; ++i) Step();
  for (int i = 0; i < 3; ++i) {
    PushKey(SDLK_a);
    Step();
    EXPECT_EQ(keys, i + 1);
  }
  Window::SdlEvents().Unsubscribe(this);
}

// The window size and Screen's size are read separately, so the corners check scaling as well as
// the flip: (0, 0) maps to (0, Screen::height) and (ww, wh) to (Screen::width, 0).
TEST_F(WindowEvents, PointerCoordinatesBecomeScreenPointsWithYUp) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(win->sdl(), &ww, &wh);
  Step();
  Vec2 topLeft = Window::ToScreenPoint(0, 0);
  Vec2 bottomRight = Window::ToScreenPoint(static_cast<float>(ww), static_cast<float>(wh));
  EXPECT_FLOAT_EQ(topLeft.x, 0);
  EXPECT_FLOAT_EQ(topLeft.y, static_cast<float>(Screen::height));
  EXPECT_FLOAT_EQ(bottomRight.x, static_cast<float>(Screen::width));
  EXPECT_FLOAT_EQ(bottomRight.y, 0);
}

// The whole game in a virtual X display, drawn with each renderer a player can end up with:
// the demo's last frame is written as a picture, and the log says which renderer drew it and why.
TEST(WindowScreenshot, DemoFrameShowsTextUnderXvfbWithEveryRenderer) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run not installed";
  struct Case {
    const char* forced;  // VELMORA_RENDERER, null for unset
    const char* line;    // what the "Renderer:" line holds
  };
  // Xvfb's GL is Mesa's, so the probe gets an answer; and a forced choice is named as the reason.
  const Case cases[] = {{nullptr, "(GL driver "}, {"software", "Renderer: software (VELMORA_RENDERER=software)"},
                        {"gpu", "(VELMORA_RENDERER=gpu)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forced ? c.forced : "(unset)");
    auto dir = std::filesystem::temp_directory_path() / ("velmora-shot-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string shot = (dir / "shot.png").string(), data = (dir / "data").string(), log = (dir / "log").string();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setpgid(0, 0);
      if (c.forced) setenv("VELMORA_RENDERER", c.forced, 1);
      else unsetenv("VELMORA_RENDERER");
      unsetenv("SDL_RENDER_DRIVER");
      unsetenv("SDL_VIDEODRIVER");
      execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1280x720x24", VELMORA_BINARY, "--scene", "Demo", "--frames",
             "240", "--screenshot", shot.c_str(), "--data-dir", data.c_str(), "--log", log.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    bool done = false;
    for (int i = 0; i < 1200 && !done; ++i) {
      done = waitpid(pid, &status, WNOHANG) == pid;
      if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!done) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(done) << "the game did not finish within two minutes";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = text.find("Renderer: ");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(line.find(c.line), std::string::npos) << line;
    // An answer the driver gave is kept for the next start.
    if (!c.forced) {
      const auto prefs = nlohmann::json::parse(std::ifstream(data + "/prefs.json"), nullptr, false);
      EXPECT_TRUE(prefs.is_object() && prefs.contains("gl_driver") && prefs.contains("gl_driver_key"))
          << ChildProcess::ReadFile(data + "/prefs.json");
    }

    SDL_Surface* raw = IMG_Load(shot.c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_EQ(img->w, 1280);
    ASSERT_EQ(img->h, 720);
    auto px = [&](int x, int y) { return static_cast<Uint32*>(img->pixels)[y * (img->pitch / 4) + x] & 0xFFFFFF; };
    // Not blank: many colours over the frame.
    std::vector<Uint32> colours;
    for (int y = 0; y < 720; y += 4)
      for (int x = 0; x < 1280; x += 4) colours.push_back(px(x, y));
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_GT(colours.size(), 500u);
    // The title is gold glyphs with a dark outline in the top middle of the screen.
    int gold = 0, dark = 0;
    for (int y = 16; y < 112; ++y)
      for (int x = 440; x < 840; ++x) {
        Uint32 px0 = px(x, y);
        int r = (px0 >> 16) & 0xFF, g = (px0 >> 8) & 0xFF, b = px0 & 0xFF;
        if (r > 220 && g > 180 && g < 235 && b < 140) ++gold;
        if (r < 70 && g < 70 && b < 90) ++dark;
      }
    EXPECT_GT(gold, 2000);
    EXPECT_GT(dark, 300);
    SDL_FreeSurface(img);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}

}  // namespace
}  // namespace velmora::test
