#include "engine/window/RendererChoice.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace velmora {

namespace {
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}
}  // namespace

bool IsSoftwareRasteriser(std::string_view glRenderer) {
  const std::string r = Lower(glRenderer);
  for (std::string_view cpu : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swr "})
    if (r.find(cpu) != std::string::npos) return true;
  return false;
}

bool NeedsGlProbe(std::string_view forced, std::string_view sdlDriver) {
  const std::string f = Lower(forced);
  return f != "software" && f != "gpu" && sdlDriver.empty();
}

RendererChoice ChooseRenderer(std::string_view forced, std::string_view sdlDriver,
                              const std::optional<std::string>& glRenderer) {
  const std::string f = Lower(forced);
  if (f == "software") return {true, "VELMORA_RENDERER=software"};
  if (f == "gpu") return {false, "VELMORA_RENDERER=gpu"};
  // A value we do not know is named, so a typo does not pass unnoticed.
  const std::string ignored = f.empty() ? "" : "VELMORA_RENDERER=" + std::string(forced) + " is not software or gpu; ";
  if (!sdlDriver.empty())
    return {Lower(sdlDriver) == "software", ignored + "SDL_RENDER_DRIVER=" + std::string(sdlDriver)};
  if (!glRenderer) return {false, ignored + "no GL driver answered"};
  if (IsSoftwareRasteriser(*glRenderer))
    return {true, ignored + "GL driver " + *glRenderer + " draws in software; VELMORA_RENDERER=gpu draws with it"};
  return {false, ignored + "GL driver " + *glRenderer};
}

GlProbe::GlProbe(int timeoutMs) : deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {
  // A child started after our video is up would talk over our display connection.
  if (SDL_WasInit(SDL_INIT_VIDEO)) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // The driver may flush every stdio stream in the child; nothing of ours may be pending then.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  if (pid == 0) {
    close(fds[0]);
    // A driver crash here must not flush the parent's gathered log lines a second time.
    for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) signal(s, SIG_DFL);
    std::string answer;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
      SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
      using GetString = const unsigned char* (*)(unsigned);
      auto get = r ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
      const unsigned kGlRenderer = 0x1F01;
      if (const unsigned char* s = get ? get(kGlRenderer) : nullptr) answer = reinterpret_cast<const char*>(s);
    }
    if (!answer.empty() && write(fds[1], answer.data(), answer.size()) < 0) _exit(1);
    // No exit handlers: they belong to the parent (its log, its files).
    _exit(0);
  }
  close(fds[1]);
  pid_ = pid;
  fd_ = fds[0];
}

GlProbe::~GlProbe() {
  if (pid_ > 0) Finish(true);
}

bool GlProbe::Finish(bool kill) {
  close(fd_);
  if (kill) ::kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = fd_ = -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const std::optional<std::string>& GlProbe::Answer() {
  if (pid_ <= 0) return answer_;
  std::string answer;
  bool finished = false;
  while (!finished) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now()).count();
    pollfd p{fd_, POLLIN, 0};
    // Asked after the time is up (a long start-up), what the child said in time still counts.
    const int ready = poll(&p, 1, static_cast<int>(std::max<decltype(left)>(left, 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[256];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) finished = true;
    else answer.append(buf, static_cast<size_t>(n));
  }
  const bool clean = Finish(!finished) && finished;
  // A newline or two may end it; the name is the first line.
  answer = answer.substr(0, answer.find('\n'));
  if (clean && !answer.empty()) answer_ = answer;
  return answer_;
}

}  // namespace velmora
