#pragma once
// Which SDL renderer the window draws with. Without a GPU, Mesa's software GL (llvmpipe) costs
// about 90 MiB of resident memory before the game draws anything (libLLVM, its shader compiles,
// a copy of every texture inside the driver), while SDL's own software renderer, drawing
// straight into the X11 window, needs none of it (it draws on one core, so where llvmpipe has
// many idle ones it is slower at large windows; VELMORA_RENDERER=gpu then helps). So the
// window asks a short-lived child process what the GL driver is, and keeps GL out of the game's
// own process when the answer is a software rasteriser. VELMORA_RENDERER=software or gpu
// overrides the choice; SDL_RENDER_DRIVER, when set, is SDL's own choice and holds.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct RendererChoice {
  bool software = false;
  std::string why;  // for the log line, e.g. "GL driver llvmpipe draws in software"
};

// True for Mesa's and others' CPU rasterisers, from the GL_RENDERER string.
bool IsSoftwareRasteriser(std::string_view glRenderer);

// forced: VELMORA_RENDERER ("" when unset); sdlDriver: SDL_RENDER_DRIVER ("" when unset);
// glRenderer: the driver's GL_RENDERER, or nothing when no GL context could be made.
RendererChoice ChooseRenderer(std::string_view forced, std::string_view sdlDriver,
                              const std::optional<std::string>& glRenderer);

// True when the choice depends on the GL driver's name (nothing forces it).
bool NeedsGlProbe(std::string_view forced, std::string_view sdlDriver);

// What decides the GL driver SDL would load, read without loading it: the display server (its
// socket, which a restart of the server replaces), the variables that steer SDL's video and the
// GL loaders, the GPUs the kernel shows and the GL driver files installed. Starts with the same
// key get the same answer from a probe, so a window keeps the last answer under its key and asks
// again only when some part of it changed.
std::string GlDriverKey();

// The GL_RENDERER of the renderer SDL would make, asked of a forked child so that this process
// never loads the GL driver; nothing when the child cannot make one or gives no answer within
// the time. The child starts with the probe, which must come before this process starts SDL's
// video; the answer is waited for only when asked, so start-up goes on meanwhile (the driver
// takes 100-200 ms to load). A probe let go unasked ends its child.
class GlProbe {
 public:
  explicit GlProbe(int timeoutMs);
  ~GlProbe();
  GlProbe(const GlProbe&) = delete;
  GlProbe& operator=(const GlProbe&) = delete;
  // Waits for the child's line, at most until the time given at the start has passed. A child
  // still letting go of the driver after answering is reaped when the probe is let go.
  const std::optional<std::string>& Answer();

 private:
  void Reap(bool kill);  // waits for the child's end
  int pid_ = -1;
  int fd_ = -1;
  std::chrono::steady_clock::time_point deadline_;
  std::optional<std::string> answer_;
};

}  // namespace velmora
