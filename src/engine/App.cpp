#include "engine/App.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "engine/Assets.h"
#include "engine/Files.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/BuildSettings.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ads/AdSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/os/OSSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/DrawnSprites.h"
#include "engine/ui/LayoutCheck.h"
#include "engine/window/Window.h"

namespace velmora {

int Screen::width = 1280;
int Screen::height = 720;

namespace {
const auto gProcessStart = std::chrono::steady_clock::now();

struct AppState {
  AppOptions options;
  std::vector<App::ExtraOption> extra;
  std::string firstScene;
  bool route = false;
  bool quit = false;
};
AppState& S() {
  static AppState s;
  return s;
}
volatile std::sig_atomic_t gSignal = 0;
// A second signal during shutdown ends the process the default way.
void OnSignal(int sig) {
  gSignal = sig;
  std::signal(sig, SIG_DFL);
}

// A plain decimal whole number: no sign but a leading minus, no spaces, nothing after it.
bool ParseLong(const std::string& s, long& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}
// "WIDTHxHEIGHT", each a plain whole number within the window's limits.
bool ParseWindowSize(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
  auto digits = [](const std::string& d) {
    return d.size() <= 5 && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  std::string a = s.substr(0, x), b = s.substr(x + 1);
  if (!digits(a) || !digits(b)) return false;
  w = std::stoi(a);
  h = std::stoi(b);
  return w >= 480 && h >= 320 && w <= 16384 && h <= 16384;
}

// A plain decimal number, finite: "nan" or "inf" would make a run that never ends.
bool ParseDouble(const std::string& s, double& out) {
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// What the player typed, as an error line shows it: quoted, control characters escaped and cut
// short, so the line stays one short line.
std::string Shown(std::string_view value, size_t kShown = 40) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out = "'";
  for (size_t i = 0; i < value.size(); ++i) {
    if (i == kShown) {
      out += "...";
      break;
    }
    const auto c = static_cast<unsigned char>(value[i]);
    if (c >= 0x20 && c != 0x7f) {
      out += static_cast<char>(c);
      continue;
    }
    out += c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string("\\x") + hex[c >> 4] + hex[c & 0xF];
  }
  return out + "'";
}

void PrintHelp() {
  std::cout << "Usage: velmora [options]\n"
               "  --headless          no window and no audio; fixed frames, as fast as possible\n"
               "  --frame-rate N      frames a second of game time when headless (10 to 1000,\n"
               "                      default 60)\n"
               "  --data-dir DIR      folder for the save file and preferences\n"
               "                      (default $XDG_DATA_HOME/velmora)\n"
               "  --log FILE          also write the diagnostic log to FILE\n"
               "                      (default $XDG_STATE_HOME/velmora/velmora.log)\n"
               "  --seed N            seed the game's random source\n"
               "  --frames N          quit after N frames\n"
               "  --seconds S         quit after S seconds of unscaled time\n"
               "  --scene NAME        start in scene NAME\n"
               "  --screenshot FILE   write the last frame as PNG before quitting\n"
               "  --window WxH        open the window at W x H pixels (480x320 or larger)\n"
               "  --check-layout      log what lies outside the window, overlaps or does not fit\n"
               "                      in the last frame\n"
               "  --set KEY=VALUE     override a build setting (";
  bool first = true;
  for (auto& [k, v] : BuildSettings::Defaults()) {
    std::cout << (first ? "" : ", ") << k;
    first = false;
  }
  std::cout << ")\n";
  for (auto& e : S().extra) {
    std::string left = e.name + (e.valueName.empty() ? "" : " " + e.valueName);
    std::cout << "  " << left << std::string(left.size() < 18 ? 18 - left.size() : 1, ' ') << "  " << e.help << "\n";
  }
  std::cout << "  -h, --help          show this help\n"
               "  -v, --version       show the version\n";
}

std::string DefaultLogPath() {
  std::string dir = Files::XdgBase("XDG_STATE_HOME", ".local/state");
  if (dir.empty()) return "";
  dir += "/velmora";
  Files::MakeDirs(dir);
  return dir + "/velmora.log";
}
}  // namespace

void App::AddOption(ExtraOption option) { S().extra.push_back(std::move(option)); }

void App::SetFirstScene(std::string name, bool routeThroughFirstScene) {
  S().firstScene = std::move(name);
  S().route = routeThroughFirstScene;
}

const AppOptions& App::Options() { return S().options; }
double App::MillisecondsSinceStart() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gProcessStart).count();
}
const std::string& App::RequestedScene() { return S().options.scene; }
bool App::Headless() { return S().options.headless; }
void App::Quit() { S().quit = true; }
bool App::QuitRequested() { return S().quit; }

void App::MoveToBackground() {
  // The window backend minimises; headless there is nothing to hide.
  Log::Info("Moving to the background");
  if (Window* w = Window::Current()) w->Minimise();
}

std::optional<int> App::ParseOptions(int argc, char** argv) {
  auto& o = S().options;
  // Messages from the settings and the game's own options may carry a value: still one line.
  auto bad = [](const std::string& msg) {
    std::string line = msg.size() > 160 ? msg.substr(0, 157) + "..." : msg;
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    std::cerr << "velmora: " << line << " (see --help)\n";
    return std::optional<int>(2);
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string value;
    bool hasInline = false;
    // "--name=value" works for every option; for --set only the first '=' splits.
    if (auto eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
      value = a.substr(eq + 1);
      a = a.substr(0, eq);
      hasInline = true;
    }
    auto need = [&](std::string& out) -> bool {
      if (hasInline) {
        out = value;
        return true;
      }
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    // A flag takes no value: "--headless=0" must not read as headless.
    const bool flag = a == "--help" || a == "-h" || a == "--version" || a == "-v" || a == "--headless" ||
                      a == "--check-layout";
    if (flag && hasInline) return bad("option " + a + " takes no value, got " + Shown(value));
    if (a == "--help" || a == "-h") {
      PrintHelp();
      return 0;
    } else if (a == "--version" || a == "-v") {
      std::cout << "velmora " << VELMORA_VERSION << "\n";
      return 0;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--check-layout") {
      o.checkLayout = true;
    } else if (a == "--data-dir") {
      if (!need(o.dataDir) || o.dataDir.empty()) return bad("option --data-dir needs a folder");
    } else if (a == "--log") {
      if (!need(o.logFile) || o.logFile.empty()) return bad("option --log needs a file");
    } else if (a == "--screenshot") {
      if (!need(o.screenshot) || o.screenshot.empty()) return bad("option --screenshot needs a file");
    } else if (a == "--window") {
      std::string v;
      int w = 0, h = 0;
      if (!need(v) || !ParseWindowSize(v, w, h))
        return bad("option --window needs WIDTHxHEIGHT of at least 480x320, got " + Shown(v));
      o.windowWidth = w;
      o.windowHeight = h;
    } else if (a == "--scene") {
      if (!need(o.scene) || o.scene.empty()) return bad("option --scene needs a scene name");
    } else if (a == "--seed") {
      std::string v;
      long n = 0;
      if (!need(v) || !ParseLong(v, n) || n < 0 || n > 4294967295L) return bad("option --seed needs a whole number, got " + Shown(v));
      o.seed = static_cast<unsigned>(n);
    } else if (a == "--frames") {
      std::string v;
      long n = 0;
      if (!need(v) || !ParseLong(v, n) || n < 0) return bad("option --frames needs a whole number, got " + Shown(v));
      o.frames = n;
    } else if (a == "--frame-rate") {
      std::string v;
      long n = 0;
      if (!need(v) || !ParseLong(v, n) || n < 10 || n > 1000)
        return bad("option --frame-rate needs a whole number from 10 to 1000, got " + Shown(v));
      o.frameRate = static_cast<int>(n);
    } else if (a == "--seconds") {
      std::string v;
      double d = 0;
      if (!need(v) || !ParseDouble(v, d) || d < 0) return bad("option --seconds needs a number of seconds, got " + Shown(v));
      o.seconds = d;
    } else if (a == "--set") {
      std::string kv;
      if (!need(kv)) return bad("option --set needs KEY=VALUE");
      auto eq = kv.find('=');
      if (eq == std::string::npos) return bad("option --set needs KEY=VALUE, got " + Shown(kv));
      std::string key = kv.substr(0, eq), setting = kv.substr(eq + 1);
      if (!BuildSettings::IsKnown(key)) return bad("option --set: unknown setting " + Shown(key));
      if (auto why = BuildSettings::Problem(key, setting); !why.empty()) return bad("option --set " + key + ": " + why);
      BuildSettings::Set(key, std::move(setting));
    } else {
      bool matched = false;
      for (auto& e : S().extra) {
        if (e.name != a) continue;
        matched = true;
        std::string v;
        if (!e.valueName.empty() && !need(v)) return bad("option " + a + " needs " + e.valueName);
        // A flag may take a value written inline ("--autoplay=ads"); the option decides.
        if (e.valueName.empty() && hasInline) v = value;
        if (e.check)
          if (auto why = e.check(v); !why.empty()) return bad("option " + a + ": " + why);
        if (!e.apply(v)) return bad("option " + a + ": bad value " + Shown(v));
      }
      if (!matched) return bad("unknown option " + Shown(a));
    }
  }
  return std::nullopt;
}

static void ReportLayout() {
  if (S().options.headless) {
    Log::Warning("No layout check when headless: nothing is drawn");
    return;
  }
  auto problems = LayoutCheck::Problems();
  for (const auto& p : problems) Log::Warning("Layout: " + p);
  Log::Info("Layout check at " + std::to_string(Screen::width) + " x " + std::to_string(Screen::height) + ": " +
            std::to_string(problems.size()) + " problems");
}

// The most memory the run ever had resident, from the kernel's own high-water mark.
static void LogPeakMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) {
      char text[64];
      std::snprintf(text, sizeof text, "Peak memory: %.1f MiB resident", std::atof(line.c_str() + 6) / 1024.0);
      Log::Info(text);
      return;
    }
}

// Answers an exit code when a folder or file named on the command line cannot be used.
static std::optional<int> Configure() {
  auto& o = S().options;
  if (!o.dataDir.empty()) {
    if (!Files::MakeDirs(o.dataDir)) {
      std::cerr << "velmora: option --data-dir: cannot create folder " << Shown(o.dataDir, 120) << "\n";
      return 2;
    }
    Files::SetDataDir(o.dataDir);
  }
  if (!o.logFile.empty()) {
    if (!Log::SetFile(o.logFile)) {
      std::cerr << "velmora: option --log: cannot write " << Shown(o.logFile, 120) << "\n";
      return 2;
    }
  } else if (std::string log = DefaultLogPath(); !log.empty() && !Log::SetFile(log)) {
    Log::Warning("Cannot open log file " + log);
  }
  Random::Seed(o.seed.value_or(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())));
  Files::RemoveStaleTemporaries(Files::DataDir());
  Prefs::Load();
  // Before any thread starts: the language is set in the process's environment.
  Language::Init(Language::FindLocaleDir());
  Language::Choose(Prefs::GetString(Language::prefsKey));
  return std::nullopt;
}

void App::InstallSystems(bool headless) {
  (void)headless;
  // Each engine backend adds itself here, in frame order.
  World::Get().AddSystem(std::make_unique<PhysicsSystem>());
  if (!headless) Window::Install();
  else if (!S().options.screenshot.empty()) Log::Warning("No screenshot is written when headless: nothing is drawn");
  World::Get().AddSystem(std::make_unique<InputSystem>());
  World::Get().AddSystem(std::make_unique<AudioSystem>(headless));
  World::Get().AddSystem(std::make_unique<OSSystem>());
  World::Get().AddSystem(std::make_unique<AdSystem>());
  // After the drawing: measures the frames that drew nothing.
  World::Get().AddSystem(DrawnSprites::Pass());
}

void App::InitForTests(const std::string& dataDir) {
  World::Get().Reset();
  S().quit = false;
  S().options = AppOptions{};
  S().options.headless = true;
  Files::SetDataDir(dataDir);
  Files::MakeDirs(dataDir);
  Prefs::Unload();
  // Tests read English whatever the machine's language.
  Language::Init(Language::FindLocaleDir());
  Language::Choose("en");
  BuildSettings::Reset();
  Random::Seed(1);
  Screen::width = 1280;
  Screen::height = 720;
  InstallSystems(true);
}

void App::Shutdown() {
  // Destroying every object runs OnDestroy everywhere: profiles and stores save there.
  World::Get().DestroyAll();
  World::Get().RemoveSystems();
  if (!Prefs::Save()) Log::Warning("Preferences could not be saved");
}

int App::Run(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  const auto runStart = Clock::now();
  if (auto code = ParseOptions(argc, argv)) return *code;
  // Checked before anything opens: a bad scene name leaves no window, log or store behind.
  if (const auto& scene = S().options.scene; !scene.empty() && !SceneManager::Has(scene)) {
    std::cerr << "velmora: option --scene: unknown scene " << Shown(scene) << "\n";
    return 2;
  }
  if (auto code = Configure()) {
    Log::SetFile("");
    return *code;
  }
  // Headless runs lay the overlay out at the window size asked for, as a window would.
  if (S().options.windowWidth > 0) {
    Screen::width = S().options.windowWidth;
    Screen::height = S().options.windowHeight;
  }
  Log::FlushOnCrash();
  InstallSystems(S().options.headless);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  auto& o = S().options;
  Log::Info(std::string("Velmora ") + VELMORA_VERSION + (o.headless ? " (headless)" : ""));
  Log::Info("Assets from " + Assets::Root());
  Log::Info("Language: texts in " + Language::Current() +
            (Language::Chosen().empty() ? " (from the environment)" : " (chosen in the settings)"));

  std::string start = S().firstScene;
  if (!o.scene.empty() && (!S().route || start.empty())) start = o.scene;
  if (start.empty() || !SceneManager::LoadSceneImmediate(start)) {
    Log::Warning("No scene to start in");
  }

  auto last = Clock::now();
  long frames = 0;
  auto limitReached = [&] {
    return (o.frames && frames >= *o.frames) || (o.seconds && Time::unscaledTime >= *o.seconds);
  };
  while (!S().quit && !gSignal && !limitReached()) {
    float dt;
    if (o.headless) {
      dt = 1.0f / static_cast<float>(o.frameRate);
    } else {
      auto now = Clock::now();
      const double measured = std::chrono::duration<double>(now - last).count();
      // The window's pacer evens out how long a frame stands for; a stall never counts whole.
      dt = static_cast<float>(std::min(0.1, Window::Current() ? Window::Current()->FrameStep(measured) : measured));
      last = now;
    }
    World::Get().Frame(dt);
    ++frames;
  }
  if (gSignal) Log::Info("Quitting on signal");
  if (o.checkLayout) ReportLayout();
  Shutdown();
  LogPeakMemory();
  if (o.headless) {
    // How far ahead of the clock a headless run plays: game time over the time it took.
    const double wall = std::chrono::duration<double>(Clock::now() - runStart).count();
    const double game = Time::unscaledTime;
    char line[160];
    std::snprintf(line, sizeof line, "Run: %ld frames, %.2f game seconds, %.3f wall seconds, real-time factor %.1f",
                  frames, game, wall, wall > 0 ? game / wall : 0.0);
    Log::Info(line);
  }
  Log::SetFile("");
  return 0;
}

}  // namespace velmora
