#include "engine/window/RendererChoice.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/Environment.h"

namespace velmora::test {
namespace {

struct ChoiceCase {
  const char* forced;
  const char* sdlDriver;
  std::optional<std::string> gl;
  bool software;
  const char* whyHas;
};

TEST(RendererChoice, SoftwareOnlyWhereTheGlDriverIsItselfSoftwareOrAPlayerAsks) {
  const std::optional<std::string> none;
  const ChoiceCase cases[] = {
      // No GPU: Mesa's rasterisers under their GL_RENDERER names.
      {"", "", std::string("llvmpipe (LLVM 15.0.6, 256 bits)"), true, "GL driver llvmpipe (LLVM 15.0.6, 256 bits)"},
      {"", "", std::string("softpipe"), true, "draws in software"},
      {"", "", std::string("Mesa X11 Software Rasterizer"), true, "draws in software"},
      {"", "", std::string("zink (llvmpipe (LLVM 15.0.6, 256 bits))"), true, "draws in software"},
      // Real GPUs keep the accelerated renderer.
      {"", "", std::string("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"), false, "GL driver Mesa Intel"},
      {"", "", std::string("NVIDIA GeForce RTX 3060/PCIe/SSE2"), false, "NVIDIA"},
      {"", "", std::string("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)"), false, "Radeon"},
      // No answer from the probe: the accelerated renderer is tried, as before.
      {"", "", none, false, "no GL driver answered"},
      // The player's word holds over the driver, in any case of letters.
      {"software", "", std::string("NVIDIA GeForce RTX 3060/PCIe/SSE2"), true, "VELMORA_RENDERER=software"},
      {"GPU", "", std::string("llvmpipe (LLVM 15.0.6, 256 bits)"), false, "VELMORA_RENDERER=gpu"},
      // SDL's own variable is SDL's choice.
      {"", "software", none, true, "SDL_RENDER_DRIVER=software"},
      {"", "opengl", none, false, "SDL_RENDER_DRIVER=opengl"},
      // A value we do not know is named in the line and otherwise ignored.
      {"fast", "", std::string("llvmpipe (LLVM 15.0.6, 256 bits)"), true, "VELMORA_RENDERER=fast is not software or gpu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.forced) + " | " + c.sdlDriver + " | " + c.gl.value_or("(none)"));
    const RendererChoice choice = ChooseRenderer(c.forced, c.sdlDriver, c.gl);
    EXPECT_EQ(choice.software, c.software);
    EXPECT_NE(choice.why.find(c.whyHas), std::string::npos) << choice.why;
  }
}

TEST(RendererChoice, TheGlDriverIsAskedOnlyWhenNothingForcesTheChoice) {
  EXPECT_TRUE(NeedsGlProbe("", ""));
  EXPECT_TRUE(NeedsGlProbe("fast", ""));
  EXPECT_FALSE(NeedsGlProbe("Software", ""));
  EXPECT_FALSE(NeedsGlProbe("gpu", ""));
  EXPECT_FALSE(NeedsGlProbe("", "opengl"));
}

// The key stands for what picks the driver: the same twice, another when any of it changes.
TEST(RendererChoice, TheDriverKeyFollowsWhatPicksTheDriver) {
  const std::string key = GlDriverKey();
  EXPECT_EQ(key.size(), 16u);
  EXPECT_EQ(GlDriverKey(), key);
  for (const char* variable : {"LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER", "__GLX_VENDOR_LIBRARY_NAME", "DRI_PRIME",
                               "SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "LD_LIBRARY_PATH"}) {
    SCOPED_TRACE(variable);
    const char* was = std::getenv(variable);
    const std::string kept = was ? was : "";
    ChangeEnvironment(variable, "test-value");
    EXPECT_NE(GlDriverKey(), key);
    // Set but empty is not unset.
    ChangeEnvironment(variable, "");
    EXPECT_NE(GlDriverKey(), key);
    ChangeEnvironment(variable, was ? kept.c_str() : nullptr);
    EXPECT_EQ(GlDriverKey(), key);
  }
}

// The child works while start-up goes on; a probe asked again answers from what it has, and
// one let go or out of time leaves no child behind.
TEST(RendererChoice, TheProbesChildIsReapedWhetherAskedOrNot) {
  // No display: the child finds no GL driver and says nothing, fast.
  ChangeEnvironment("SDL_VIDEODRIVER", "dummy");
  auto noChildLeft = [] { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; };
  {
    GlProbe probe(3000);
    EXPECT_FALSE(probe.Answer().has_value());
    EXPECT_TRUE(noChildLeft());
    EXPECT_FALSE(probe.Answer().has_value()) << "asked again, without a second child";
  }
  { GlProbe unasked(3000); }
  EXPECT_TRUE(noChildLeft()) << "a probe let go ends its child";
  ChangeEnvironment("SDL_VIDEODRIVER", nullptr);
  {
    GlProbe late(0);
    EXPECT_FALSE(late.Answer().has_value()) << "no time to answer";
    EXPECT_TRUE(noChildLeft());
  }
}

// The time runs from the start of the probe, while start-up goes on; an answer the child gave
// in that time still counts when it is asked for only after it.
TEST(RendererChoice, AnAnswerGivenInTimeCountsWhenAskedLate) {
  // SDL's offscreen video makes its GL context without a display.
  ChangeEnvironment("SDL_VIDEODRIVER", "offscreen");
  std::optional<std::string> prompt = GlProbe(5000).Answer();
  EXPECT_TRUE(waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD) << "a child that answered is reaped with its probe";
  if (!prompt) {
    ChangeEnvironment("SDL_VIDEODRIVER", nullptr);
    GTEST_SKIP() << "no GL driver answers here";
  }
  GlProbe probe(1000);
  const auto started = std::chrono::steady_clock::now();
  // Its child done (left for the probe to reap), and the time up.
  siginfo_t info{};
  EXPECT_EQ(waitid(P_ALL, 0, &info, WEXITED | WNOWAIT), 0);
  std::this_thread::sleep_until(started + std::chrono::milliseconds(1100));
  EXPECT_EQ(probe.Answer(), prompt);
  ChangeEnvironment("SDL_VIDEODRIVER", nullptr);
}

}  // namespace
}  // namespace velmora::test
