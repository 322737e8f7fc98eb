#pragma once
// The game window: a resizable, high-DPI window titled "Velmora" with the game's icon, drawn at its
// drawable size (Screen::width/height follow it), with a vsync renderer and a software fallback;
// without a GPU it draws in software (RendererChoice.h says why).
// F11 and Alt+Enter toggle borderless full screen, remembered in the preferences as
// "fullscreen".
//
// The window is the one reader of the SDL event queue: BeginFrame polls every event, handles
// its own (quit, resize, focus, minimise, full screen keys, text entry for the focused input
// field) and then hands every event to the subscribers of SdlEvents(), so input code
// subscribes there instead of polling. Focus lost/gained reach components through
// World::BroadcastFocus, minimise/restore through World::BroadcastPause; closing the window
// quits the app.
//
// Frames follow the refresh rate of the display the window is on, also after a move to another
// display (FramePacer.h). While the window is minimised, hidden or, on X11, wholly covered by
// other windows, nothing is drawn.
//
// The game sees the window's sizes, focus and minimised state only as they stand at a frame's
// start; each event it takes and each size it sees go into the replay. While a replay plays, the
// game gets the recorded window instead, and the window's own events go to the one watching.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/World.h"
#include "engine/window/FramePacer.h"
#include "engine/window/RendererChoice.h"

union SDL_Event;
struct SDL_Window;

namespace velmora {

class RenderSystem;

class Window : public EngineSystem {
 public:
  Window();
  ~Window() override;

  // Opens the window and adds it and its RenderSystem to the World (App::InstallSystems).
  static void Install();
  // Without a window, while a replay plays: the recorded window, at its recorded size.
  static void InstallRecorded(int pointWidth, int pointHeight, int pixelWidth, int pixelHeight);
  static Window* Current();

  // Mouse or touch coordinates (window points, y down) to screen points (drawable pixels,
  // y up). Without a window the mapping is a plain flip against Screen::height.
  static Vec2 ToScreenPoint(float windowX, float windowY);
  // The game's window size in window points (without a window, the screen's pixels).
  static void PointSize(int& width, int& height);
  static Event<const SDL_Event&>& SdlEvents();
  // A file dropped on the window, by its path.
  static Event<const std::string&>& FileDropped();
  // The game's handling of an event, then its subscribers'.
  static void Dispatch(const SDL_Event& e);
  // While a replay plays: the frame's recorded events, dispatched.
  static void DispatchRecorded();
  // While a replay plays, the window's own events go here.
  void SetViewerEvents(std::function<void(const SDL_Event&)> f) { viewerEvents_ = std::move(f); }

  bool FullScreen() const { return fullScreen_; }
  void SetFullScreen(bool on);
  void Minimise();
  // Display modes the monitor offers, largest first, as (width, height).
  std::vector<std::pair<int, int>> Resolutions() const;

  void BeginFrame() override;
  SDL_Window* sdl() const { return window_; }

  // Whether the window's picture can be seen: not minimised, hidden or wholly covered.
  bool Shows() const { return !minimised_ && !hidden_ && !covered_; }
  // True once after the window's picture was lost (uncovered, shown again).
  bool TakeExposed();
  // After a frame: waits until the next one is due, or for an event while frames are idle.
  void Pace(bool presented, bool vsynced);
  // The game time of a frame that took `measured` seconds.
  double FrameStep(double measured) { return pacer_.Step(measured); }
  int RefreshRate() const { return pacer_.RefreshRate(); }

 private:
  // Hands the game the window's sizes when they changed.
  void CheckSize();
  // Reads the refresh rate of the display the window is on now.
  void UpdateDisplay();
  // Asks X11 to tell when the window is wholly covered.
  void WatchCovering();
  void HandleForWindow(const SDL_Event& e);
  static void HandleForGame(const SDL_Event& e);
  // Waits for the GL driver's name when the choice needs it: asked when the first frame is drawn,
  // not when the window opens, so the start goes on while the probe's child works.
  RendererChoice ChooseRendererNow();
  SDL_Window* window_ = nullptr;
  std::string forcedRenderer_, sdlRenderDriver_;
  std::unique_ptr<GlProbe> probe_;
  std::unique_ptr<GlProbe> answeredProbe_;  // its child reaped once the window goes
  // The GL driver's name from an earlier start with the same GlDriverKey, kept in the
  // preferences under these keys; empty when it is to be asked.
  static constexpr const char* kGlKeyKey = "gl_driver_key";
  static constexpr const char* kGlDriverKey = "gl_driver";
  std::string glKey_, remembered_;
  bool fullScreen_ = false;
  bool minimised_ = false;
  bool hidden_ = false;
  bool covered_ = false;
  bool exposed_ = false;
  bool textInput_ = false;
  std::function<void(const SDL_Event&)> viewerEvents_;
  int display_ = -1;
  FramePacer pacer_;
};

}  // namespace velmora
