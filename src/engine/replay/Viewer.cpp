/*
 * Hooks an event handler and a top-layer drawing into the current window and renderer, so that a
 * person can watch and steer a playback. Both hooks and the public calls share one static state:
 * keys set its flags, and Holding and Ended report them. Pace measures the recorded time played
 * against the steady clock from a reference moment, and Restart resets the two together.
 */
#include "engine/replay/Viewer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/App.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextCache.h"
#include "engine/replay/Session.h"
#include "engine/window/Window.h"

namespace velmora::replay {

namespace {
using SteadyClock = std::chrono::steady_clock;

struct ViewerState {
  bool attached = false;
  bool paused = false;
  bool step = false;
  bool ended = false;
  // Recorded time played since the pace was last set, and when that was.
  double played = 0;
  SteadyClock::time_point since;
  TextCache bar;
};

ViewerState& V() {
  static ViewerState v;
  return v;
}

void Restart() {
  V().played = 0;
  V().since = SteadyClock::now();
}

void OnWindowEvent(const SDL_Event& e) {
  ViewerState& v = V();
  if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
    v.ended = true;
    App::Quit();
    return;
  }
  if (e.type != SDL_KEYDOWN) return;
  switch (e.key.keysym.sym) {
    case SDLK_SPACE:
      // A held key sends repeats, which would flip the pause back and forth; Right takes them, so
      // holding it keeps stepping.
      if (e.key.repeat) return;
      v.paused = !v.paused;
      Restart();
      return;
    case SDLK_RIGHT:
      // Reads paused before the next line sets it: a press while running only pauses, and one
      // while paused asks for a frame.
      v.step = v.paused;
      v.paused = true;
      return;
    case SDLK_ESCAPE:
      v.ended = true;
      App::Quit();
      return;
    default: return;
  }
}

void Draw(RenderSystem& rs) {
  ViewerState& v = V();
  const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
  // The pointer: a ring of four bars, filled while it is pressed.
  const Vec2 p = Input::pointerPosition();
  const float r = std::max(8.0f, h / 60.0f), t = std::max(2.0f, r / 4);
  const Color ring{1, 0.85f, 0.2f, 0.95f};
  rs.FillRect({p.x - r, p.y - r, 2 * r, t}, ring);
  rs.FillRect({p.x - r, p.y + r - t, 2 * r, t}, ring);
  rs.FillRect({p.x - r, p.y - r, t, 2 * r}, ring);
  rs.FillRect({p.x + r - t, p.y - r, t, 2 * r}, ring);
  if (Input::GetPointer()) rs.FillRect({p.x - r / 2, p.y - r / 2, r, r}, ring);

  const Recording& rec = Played();
  char text[192];
  // Frame 0 is the start-up, so the last index is size - 1; the empty test keeps that unsigned
  // subtraction from wrapping.
  std::snprintf(text, sizeof text, "Replay  frame %llu of %zu  %.1f s%s     Space: %s    Right: one frame    Esc: end",
                static_cast<unsigned long long>(FrameIndex()), rec.frames.empty() ? size_t{0} : rec.frames.size() - 1,
                Time::time, v.paused ? "  (paused)" : "", v.paused ? "go on" : "pause");
  const int px = std::max(12, static_cast<int>(h / 40));
  const float barH = static_cast<float>(px) * 1.6f;
  rs.FillRect({0, h - barH, w, barH}, Color{0, 0, 0, 0.65f});
  if (!v.bar.Update(rs, text, px, true)) return;
  const float tw = static_cast<float>(v.bar.width()), th = static_cast<float>(v.bar.height());
  const float x0 = 8, y0 = h - barH + (barH - th) / 2;
  const Vec2 pts[4] = {{x0, y0}, {x0, y0 + th}, {x0 + tw, y0 + th}, {x0 + tw, y0}};
  static const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  rs.DrawQuad(static_cast<SDL_Texture*>(v.bar.texture()), pts, uv, Color::White());
}
}  // namespace

void Viewer::Attach() {
  Window* w = Window::Current();
  RenderSystem* rs = RenderSystem::Current();
  if (!w || !rs) return;
  V().attached = true;
  w->SetViewerEvents(OnWindowEvent);
  rs->SetTopLayer(Draw);
  Restart();
}

bool Viewer::Holding() {
  ViewerState& v = V();
  if (!v.attached || !v.paused) return false;
  if (v.step) {
    // Used up here, so one frame gets through and the next call holds again.
    v.step = false;
    return false;
  }
  return true;
}

void Viewer::Idle() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) OnWindowEvent(e);
  if (RenderSystem* rs = RenderSystem::Current()) rs->EndFrame();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Moves the reference on with each wait, so a stepped frame is timed from the latest Idle, not
  // from when the pause began.
  Restart();
}

bool Viewer::Ended() { return V().ended; }

void Viewer::Pace(float dt) {
  ViewerState& v = V();
  if (!v.attached) return;
  v.played += dt;
  // The deadline comes from the whole sum, so time spent playing a frame shortens its wait: with
  // 0.60 s played and 0.55 s gone, it sleeps 0.05 s. After a late frame the following ones catch
  // up.
  const auto due = v.since + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(v.played));
  if (SteadyClock::now() < due) std::this_thread::sleep_until(due);
}

}  // namespace velmora::replay
