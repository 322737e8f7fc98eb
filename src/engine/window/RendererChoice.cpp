#include "engine/window/RendererChoice.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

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

namespace {
// A file's identity as an update would change it; empty when there is none.
std::string FileStamp(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "";
  char text[96];
  std::snprintf(text, sizeof text, "%" PRIuMAX ":%" PRIuMAX ":%" PRIdMAX ".%09ld", static_cast<uintmax_t>(st.st_ino),
                static_cast<uintmax_t>(st.st_size), static_cast<intmax_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
  return text;
}

// The files of a folder whose names hold one of the parts, sorted, each with its stamp.
void FolderStamps(const std::string& dir, const std::vector<std::string_view>& parts, std::string& out) {
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return name.find(p) != std::string::npos; }))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const auto& n : names) out += dir + "/" + n + "=" + FileStamp(dir + "/" + n) + "\n";
}

std::string ReadSmall(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return "";
  char buf[128];
  const size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  return std::string(buf, n);
}
}  // namespace

std::string GlDriverKey() {
  std::string all;
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "SDL_VIDEODRIVER", "SDL_VIDEO_X11_FORCE_EGL",
                        "SDL_OPENGL_LIBRARY", "LIBGL_ALWAYS_SOFTWARE", "LIBGL_ALWAYS_INDIRECT", "GALLIUM_DRIVER",
                        "MESA_LOADER_DRIVER_OVERRIDE", "__GLX_VENDOR_LIBRARY_NAME", "__EGL_VENDOR_LIBRARY_FILENAMES",
                        "__EGL_VENDOR_LIBRARY_DIRS", "DRI_PRIME", "__NV_PRIME_RENDER_OFFLOAD", "LD_LIBRARY_PATH",
                        "LD_PRELOAD"}) {
    const char* value = std::getenv(v);
    all += std::string(v) + "=" + (value ? value : "") + (value ? "" : "(unset)") + "\n";
  }
  // The server behind a local display; a remote one is told by its name alone.
  if (const char* d = std::getenv("DISPLAY"); d && d[0] == ':') {
    const std::string number(d + 1, std::strcspn(d + 1, "."));
    all += "x11=" + FileStamp("/tmp/.X11-unix/X" + number) + "\n";
  }
  if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) {
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    all += "wayland=" + FileStamp(w[0] == '/' ? std::string(w) : std::string(run ? run : "") + "/" + w) + "\n";
  }
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/sys/class/drm", ec)) {
    const std::string name = e.path().filename().string();
    if (!name.starts_with("card") || name.find('-') != std::string::npos) continue;
    const std::string dev = e.path().string() + "/device";
    all += name + "=" + ReadSmall(dev + "/vendor") + ReadSmall(dev + "/device") +
           std::filesystem::read_symlink(dev + "/driver", ec).filename().string() + "\n";
  }
  const std::vector<std::string_view> gl = {"libGL", "libEGL", "libgallium", "libnvidia-glcore", "libdrm"};
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib64", "/usr/lib", "/usr/local/lib"}) {
    FolderStamps(dir, gl, all);
    FolderStamps(std::string(dir) + "/dri", {".so"}, all);
  }
  FolderStamps("/usr/share/glvnd/egl_vendor.d", {".json"}, all);
  FolderStamps("/etc/glvnd/egl_vendor.d", {".json"}, all);
  // FNV-1a: the key is stored, so it must be the same in every build.
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : all) h = (h ^ c) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, h);
  return text;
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
      // A bare context names the driver SDL's renderer would load, without the renderer's
      // shaders compiled first (with llvmpipe some 8 ms).
      SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
      SDL_GLContext context = w ? SDL_GL_CreateContext(w) : nullptr;
      using GetString = const unsigned char* (*)(unsigned);
      auto get = context ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
      const unsigned kGlRenderer = 0x1F01;
      if (const unsigned char* s = get ? get(kGlRenderer) : nullptr) answer = reinterpret_cast<const char*>(s);
    }
    // The line's end tells the parent the answer is whole, before this child is gone.
    answer = answer.substr(0, answer.find('\n'));
    if (!answer.empty()) answer += '\n';
    if (!answer.empty() && write(fds[1], answer.data(), answer.size()) < 0) _exit(1);
    // No exit handlers: they belong to the parent (its log, its files).
    _exit(0);
  }
  close(fds[1]);
  pid_ = pid;
  fd_ = fds[0];
}

GlProbe::~GlProbe() {
  if (fd_ >= 0) close(fd_);
  if (pid_ > 0) Reap(true);
}

void GlProbe::Reap(bool kill) {
  if (kill) ::kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

const std::optional<std::string>& GlProbe::Answer() {
  if (fd_ < 0) return answer_;
  std::string answer;
  bool whole = false, ended = false;
  while (!whole && !ended) {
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
    if (n <= 0) ended = true;
    else answer.append(buf, static_cast<size_t>(n)), whole = answer.find('\n') != std::string::npos;
  }
  close(fd_);
  fd_ = -1;
  if (!whole) {
    // Out of time, or gone without a whole line (no context, a driver crash): no answer.
    if (pid_ > 0) Reap(!ended);
    return answer_;
  }
  answer = answer.substr(0, answer.find('\n'));
  if (!answer.empty()) answer_ = answer;
  // The child is on its way out, but letting go of the driver takes it a while: it is reaped
  // now if it is gone already, else when the probe is let go.
  if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
  return answer_;
}

}  // namespace velmora
