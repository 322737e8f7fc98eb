#include "engine/window/Window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include "engine/App.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/window/RendererChoice.h"
#include "engine/ui/UI.h"

namespace velmora {

namespace {
Window* gWindow = nullptr;

// The render system is driven by the window so that it is always torn down before the
// window it draws into.
class WindowDrawing : public EngineSystem {
 public:
  WindowDrawing(SDL_Window* w, std::function<RendererChoice()> choose)
      : render(std::make_unique<RenderSystem>(w, std::move(choose))) {}
  void EndFrame() override { render->EndFrame(); }
  bool Draws() const override { return true; }
  void BeforeSceneUnload() override { render->BeforeSceneUnload(); }
  std::unique_ptr<RenderSystem> render;
};
}  // namespace

Event<const SDL_Event&>& Window::SdlEvents() {
  static Event<const SDL_Event&> events;
  return events;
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
  gWindow = this;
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
  probe_.reset();
  RendererChoice choice = ChooseRenderer(forcedRenderer_, sdlRenderDriver_, gl);
  if (asked && gl) {
    Prefs::SetString(kGlKeyKey, glKey_);
    Prefs::SetString(kGlDriverKey, *gl);
    choice.why += "; the driver asked, its name kept for the next start";
  }
  return choice;
}

Window::~Window() {
  if (gWindow == this) gWindow = nullptr;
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
  auto drawing = std::make_unique<WindowDrawing>(raw->sdl(), [raw] { return raw->ChooseRendererNow(); });
  if (!App::Options().screenshot.empty()) drawing->render->CaptureLastFrameTo(App::Options().screenshot);
  World::Get().AddSystem(std::move(drawing));
}

Vec2 Window::ToScreenPoint(float wx, float wy) {
  Window* w = gWindow;
  int ww = 0, wh = 0;
  if (w && w->window_) SDL_GetWindowSize(w->window_, &ww, &wh);
  float sx = ww > 0 ? static_cast<float>(Screen::width) / static_cast<float>(ww) : 1.0f;
  float sy = wh > 0 ? static_cast<float>(Screen::height) / static_cast<float>(wh) : 1.0f;
  return {wx * sx, static_cast<float>(Screen::height) - wy * sy};
}

void Window::SetFullScreen(bool on) {
  if (!window_) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("Full screen could not be changed: ") + SDL_GetError());
    return;
  }
  fullScreen_ = on;
  Prefs::SetInt("fullscreen", on ? 1 : 0);
  Log::Info(on ? "Full screen on" : "Full screen off");
  UpdateSize();
}

void Window::Minimise() {
  if (window_) SDL_MinimizeWindow(window_);
}

std::vector<std::pair<int, int>> Window::Resolutions() const {
  std::vector<std::pair<int, int>> out;
  int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  int n = SDL_GetNumDisplayModes(std::max(0, display));
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(std::max(0, display), i, &m) != 0) continue;
    std::pair<int, int> r{m.w, m.h};
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  }
  return out;
}

void Window::UpdateSize() {
  if (!window_) return;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  if (w > 0 && h > 0) {
    Screen::width = w;
    Screen::height = h;
  }
}

void Window::BeginFrame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    Handle(e);
    SdlEvents().Raise(e);
  }
  bool wantText = UI::focused() != nullptr;
  if (wantText != textInput_) {
    textInput_ = wantText;
    if (wantText) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
}

void Window::SuspendSound() {
  if (AudioSystem* a = AudioSystem::Current()) a->SetSuspended(!focused_ || minimised_);
}

void Window::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      App::Quit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: App::Quit(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused_ = true;
          SuspendSound();
          World::Get().BroadcastFocus(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused_ = false;
          SuspendSound();
          World::Get().BroadcastFocus(false);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          if (!minimised_) {
            minimised_ = true;
            SuspendSound();
            World::Get().BroadcastPause(true);
          }
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (minimised_) {
            minimised_ = false;
            SuspendSound();
            World::Get().BroadcastPause(false);
          }
          UpdateSize();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: UpdateSize(); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN: {
      SDL_Keycode k = e.key.keysym.sym;
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      if (e.key.repeat == 0 && (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER)))) {
        SetFullScreen(!fullScreen_);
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
    default: break;
  }
}

}  // namespace velmora
