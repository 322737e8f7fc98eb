#include "engine/window/Window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "engine/App.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/replay/Session.h"
#include "engine/window/RendererChoice.h"
#include "engine/window/WindowRecord.h"
#include "engine/ui/UI.h"

namespace velmora {

namespace {
Window* gWindow = nullptr;

// The window as the game knows it. A playback keeps the recorded window's here, whatever the
// window on the screen does.
struct GameWindow {
  int pointWidth = 0, pointHeight = 0;  // 0: no window, a point is a pixel
  bool focused = true;
  bool minimised = false;
};
GameWindow gGame;

// Sound holds while the window is unfocused or minimised.
void SuspendSound() {
  if (AudioSystem* a = AudioSystem::Current()) a->SetSuspended(!gGame.focused || gGame.minimised);
}

void ApplySize(int pointW, int pointH, int pixelW, int pixelH) {
  gGame.pointWidth = pointW;
  gGame.pointHeight = pointH;
  Screen::width = pixelW;
  Screen::height = pixelH;
}

// A playback without a window: the recorded window's events at each frame's start, where the
// window would take its own.
class RecordedWindow : public EngineSystem {
 public:
  ~RecordedWindow() override { gGame = {}; }
  void BeginFrame() override { Window::DispatchRecorded(); }
};

// The render system is driven by the window so that it is always torn down before the
// window it draws into.
class WindowDrawing : public EngineSystem {
 public:
  WindowDrawing(Window* w, std::function<RendererChoice()> choose)
      : window(w), render(std::make_unique<RenderSystem>(w->sdl(), std::move(choose))) {}
  void EndFrame() override {
    if (window->Shows()) {
      if (window->TakeExposed()) render->Invalidate();
      render->EndFrame();
    } else {
      render->SkipFrame();
    }
    window->Pace(render->Presented(), render->VSynced());
  }
  bool Draws() const override { return true; }
  void BeforeSceneUnload() override { render->BeforeSceneUnload(); }
  Window* window;
  std::unique_ptr<RenderSystem> render;
};
}  // namespace

Event<const SDL_Event&>& Window::SdlEvents() {
  // Built on the first call, so code can subscribe before a Window exists, and the subscriptions
  // do not depend on one.
  static Event<const SDL_Event&> events;
  return events;
}

Event<const std::string&>& Window::FileDropped() {
  static Event<const std::string&> dropped;
  return dropped;
}

Window* Window::Current() { return gWindow; }

Window::Window() {
  // Started before our own video starts, as the probe's child must not share our display
  // connection; its answer is waited for only when the renderer is made.
  const char* forced = std::getenv("VELMORA_RENDERER");
  const char* sdlDriver = std::getenv("SDL_RENDER_DRIVER");
  forcedRenderer_ = forced ? forced : "";
  sdlRenderDriver_ = sdlDriver ? sdlDriver : "";
  if (NeedsGlProbe(forcedRenderer_, sdlRenderDriver_)) {
    // Asking costs a child that loads the driver (100-200 ms); the same driver answers the same.
    glKey_ = GlDriverKey();
    if (Prefs::GetString(kGlKeyKey, "") == glKey_) remembered_ = Prefs::GetString(kGlDriverKey, "");
    if (remembered_.empty()) probe_ = std::make_unique<GlProbe>(3000);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Warning(std::string("No video: ") + SDL_GetError());
    return;
  }
  // A size asked for on the command line opens a window of that size, full screen or not.
  const int askedW = App::Options().windowWidth, askedH = App::Options().windowHeight;
  fullScreen_ = askedW <= 0 && Prefs::GetInt("fullscreen", 0) != 0;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow("Velmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, askedW > 0 ? askedW : 1280,
                             askedH > 0 ? askedH : 720, flags);
  if (!window_) {
    Log::Warning(std::string("No window: ") + SDL_GetError());
    return;
  }
  SDL_SetWindowMinimumSize(window_, 480, 320);
  // The same picture the desktop shows for the installed game.
  const std::string icon = Assets::Root() + "/icons/velmora-128.png";
  if (SDL_Surface* s = IMG_Load(icon.c_str())) {
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
  } else {
    Log::Warning("No window icon: " + icon + ": " + IMG_GetError());
  }
  // Text entry starts only when an input field has the focus.
  SDL_StopTextInput();
  UpdateDisplay();
  WatchCovering();
  gWindow = this;
  gGame = {};
  CheckSize();
}

void Window::UpdateDisplay() {
  const int display = SDL_GetWindowDisplayIndex(window_);
  SDL_DisplayMode mode{};
  const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  const int before = pacer_.RefreshRate();
  pacer_.SetRefreshRate(hz);
  if (display == display_ && pacer_.RefreshRate() == before) return;
  display_ = display;
  Log::Info("Display " + std::to_string(display) + ": " +
            (hz > 0 ? std::to_string(hz) + " Hz" : "refresh rate unknown, taken as 60 Hz") + "; frames follow it");
}

void Window::WatchCovering() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return;
  XSelectInput(info.info.x11.display, info.info.x11.window, attributes.your_event_mask | VisibilityChangeMask);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool Window::TakeExposed() { return std::exchange(exposed_, false); }

void Window::Pace(bool presented, bool vsynced) {
  using Clock = FramePacer::Clock;
  const Clock::time_point now = Clock::now();
  const FramePacer::Wait wait = pacer_.AfterFrame(now, presented, vsynced, Shows());
  if (wait.earliest > now) std::this_thread::sleep_until(wait.earliest);
  // Any event ends an idle wait: input is answered in the frame it comes in.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait.latest - Clock::now()).count();
  if (ms > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

RendererChoice Window::ChooseRendererNow() {
  if (!remembered_.empty()) {
    RendererChoice choice = ChooseRenderer(forcedRenderer_, sdlRenderDriver_, remembered_);
    choice.why += "; the driver's name as the last start on this driver found it";
    return choice;
  }
  std::optional<std::string> gl;
  if (probe_) gl = probe_->Answer();
  const bool asked = probe_ != nullptr;
  answeredProbe_ = std::move(probe_);
  RendererChoice choice = ChooseRenderer(forcedRenderer_, sdlRenderDriver_, gl);
  if (asked && gl) {
    Prefs::SetString(kGlKeyKey, glKey_);
    Prefs::SetString(kGlDriverKey, *gl);
    choice.why += "; the driver asked, its name kept for the next start";
  }
  return choice;
}

Window::~Window() {
  if (gWindow == this) {
    gWindow = nullptr;
    gGame = {};
  }
  if (window_) SDL_DestroyWindow(window_);
  // The video subsystem stays up: quitting it unloads the GL and X libraries, and the few
  // allocations they keep until exit could then no longer be told apart from our own leaks.
}

void Window::Install() {
  auto w = std::make_unique<Window>();
  Window* raw = w.get();
  bool ok = raw->sdl() != nullptr;
  World::Get().AddSystem(std::move(w));
  if (!ok) return;
  auto drawing = std::make_unique<WindowDrawing>(raw, [raw] { return raw->ChooseRendererNow(); });
  if (!App::Options().screenshot.empty()) drawing->render->CaptureLastFrameTo(App::Options().screenshot);
  World::Get().AddSystem(std::move(drawing));
}

void Window::InstallRecorded(int pointW, int pointH, int pixelW, int pixelH) {
  gGame = {};
  ApplySize(pointW, pointH, pixelW, pixelH);
  if (!gWindow) World::Get().AddSystem(std::make_unique<RecordedWindow>());
}

void Window::PointSize(int& w, int& h) {
  w = gGame.pointWidth > 0 ? gGame.pointWidth : Screen::width;
  h = gGame.pointHeight > 0 ? gGame.pointHeight : Screen::height;
}

Vec2 Window::ToScreenPoint(float wx, float wy) {
  const int ww = gGame.pointWidth, wh = gGame.pointHeight;
  float sx = ww > 0 ? static_cast<float>(Screen::width) / static_cast<float>(ww) : 1.0f;
  float sy = wh > 0 ? static_cast<float>(Screen::height) / static_cast<float>(wh) : 1.0f;
  return {wx * sx, static_cast<float>(Screen::height) - wy * sy};
}

void Window::SetFullScreen(bool on) {
  if (!window_) return;
  // A playback's sizes come from the recording; the window on the screen stays as it is.
  if (!replay::IsPlaying() && SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("Full screen could not be changed: ") + SDL_GetError());
    return;
  }
  fullScreen_ = on;
  Prefs::SetInt("fullscreen", on ? 1 : 0);
  Log::Info(on ? "Full screen on" : "Full screen off");
  CheckSize();
}

void Window::Minimise() {
  if (window_ && !replay::IsPlaying()) SDL_MinimizeWindow(window_);
}

std::vector<std::pair<int, int>> Window::Resolutions() const {
  std::vector<std::pair<int, int>> out;
  // SDL returns a negative index on failure; the clamps below then fall back to the first display.
  // A negative mode count simply skips the loop, giving an empty list.
  int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  int n = SDL_GetNumDisplayModes(std::max(0, display));
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(std::max(0, display), i, &m) != 0) continue;
    std::pair<int, int> r{m.w, m.h};
    // SDL lists the same size once per refresh rate or pixel format. Keeping the first of each
    // preserves SDL's order.
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  }
  return out;
}

void Window::CheckSize() {
  if (!window_ || replay::IsPlaying()) return;
  int pw = 0, ph = 0, w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &pw, &ph);
  SDL_GetWindowSize(window_, &w, &h);
  if (pw <= 0 || ph <= 0 || w <= 0 || h <= 0) return;
  if (pw == Screen::width && ph == Screen::height && w == gGame.pointWidth && h == gGame.pointHeight) return;
  ApplySize(w, h, pw, ph);
  replay::Event size;
  size.kind = replay::Event::Kind::Size;
  size.a = w;
  size.b = h;
  size.c = pw;
  size.d = ph;
  replay::NoteEvent(size);
}

void Window::Dispatch(const SDL_Event& e) {
  HandleForGame(e);
  SdlEvents().Raise(e);
}

void Window::DispatchRecorded() {
  replay::Event r;
  while (replay::NextEvent(r)) {
    if (r.kind == replay::Event::Kind::Size) {
      ApplySize(r.a, r.b, r.c, r.d);
      continue;
    }
    SDL_Event e;
    if (FromRecord(r, e)) Dispatch(e);
  }
}

void Window::BeginFrame() {
  SDL_Event e;
  // Every event queued, also those that came during an idle wait: SDL_PollEvent would stop at
  // the mark such a wait leaves in the queue and answer them a frame late.
  SDL_PumpEvents();
  if (replay::IsPlaying()) {
    // The player watches: the window's own events are theirs, the game gets the recorded ones.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      HandleForWindow(e);
      if (viewerEvents_) viewerEvents_(e);
    }
    DispatchRecorded();
    return;
  }
  CheckSize();
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    HandleForWindow(e);
    if (auto r = ToRecord(e)) replay::NoteEvent(*r);
    Dispatch(e);
    // SDL hands the dropped file's name over to whoever takes the event.
    if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) SDL_free(e.drop.file);
    // Sizes go to the game as they stand once the window has taken the event.
    if (e.type == SDL_WINDOWEVENT) CheckSize();
  }
  bool wantText = UI::focused() != nullptr;
  if (wantText != textInput_) {
    textInput_ = wantText;
    if (wantText) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
}

// What the window on the screen makes of its events: whether its picture shows, its display.
void Window::HandleForWindow(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (minimised_) {
            minimised_ = false;
            exposed_ = true;
          }
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: UpdateDisplay(); break;
        case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
        case SDL_WINDOWEVENT_SHOWN:
          hidden_ = false;
          exposed_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED: exposed_ = true; break;
        default: break;
      }
      break;
    case SDL_DISPLAYEVENT: UpdateDisplay(); break;
    case SDL_SYSWMEVENT:
      if (e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11 && e.syswm.msg->msg.x11.event.type == VisibilityNotify) {
        const bool covered = e.syswm.msg->msg.x11.event.xvisibility.state == VisibilityFullyObscured;
        if (covered && !covered_) Log::Info("Window wholly covered: not drawing");
        if (!covered && covered_) exposed_ = true;
        covered_ = covered;
      }
      break;
    default: break;
  }
}

// What the game makes of them; a playback hands it the recorded ones.
void Window::HandleForGame(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      App::Quit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: App::Quit(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          gGame.focused = true;
          SuspendSound();
          World::Get().BroadcastFocus(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          gGame.focused = false;
          SuspendSound();
          World::Get().BroadcastFocus(false);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          if (!gGame.minimised) {
            gGame.minimised = true;
            SuspendSound();
            World::Get().BroadcastPause(true);
          }
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (gGame.minimised) {
            gGame.minimised = false;
            SuspendSound();
            World::Get().BroadcastPause(false);
          }
          break;
        default: break;
      }
      break;
    case SDL_KEYDOWN: {
      SDL_Keycode k = e.key.keysym.sym;
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      if (e.key.repeat == 0 && (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER)))) {
        if (gWindow) gWindow->SetFullScreen(!gWindow->fullScreen_);
        break;
      }
      if (UI::focused()) {
        if (k == SDLK_BACKSPACE) UI::Backspace();
        else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) UI::Submit();
      }
      break;
    }
    case SDL_TEXTINPUT:
      if (UI::focused()) UI::TextInput(e.text.text);
      break;
    case SDL_DROPFILE:
      if (e.drop.file) FileDropped().Raise(std::string(e.drop.file));
      break;
    default: break;
  }
}

}  // namespace velmora
