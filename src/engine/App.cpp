/*
 * Runs the game as a process: it reads the command line, sets up the data folder, log, preferences
 * and language, installs the engine systems, loads a scene and steps the world until something
 * ends the run. Parsed options and registered hooks sit in one AppState, which the static helpers
 * share. Hooks and the first scene have to be registered before Run. A replay given on the command
 * line swaps in the recorded run's options, environment and data before that setup, while an
 * ordinary run is recorded unless told not to. Shutdown comes after the replay is closed or
 * judged, and the exit code carries the result.
 */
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
#include "engine/replay/ReplayStore.h"
#include "engine/replay/ReplayWriter.h"
#include "engine/replay/Session.h"
#include "engine/replay/Viewer.h"
#include "engine/ui/LayoutCheck.h"
#include "engine/window/Window.h"

namespace velmora {

// The size until a window or a --window option gives another. InitForTests puts these numbers
// back, so one test's size does not carry over into the next.
int Screen::width = 1280;
int Screen::height = 720;

namespace {
// Taken while the program's statics are initialised, so MillisecondsSinceStart also counts what
// happens before Run is entered.
const auto gProcessStart = std::chrono::steady_clock::now();

// Registered options and checks outlive a parse and InitForTests, while options is replaced by a
// fresh AppOptions for tests and for playback. Code that must start clean has to reset the
// remaining fields itself.
struct AppState {
  AppOptions options;
  std::vector<App::ExtraOption> extra;
  std::vector<std::pair<std::function<std::string()>, std::function<void()>>> checks;
  // ParseOptions empties this before reading the arguments, so it holds something afterwards only
  // if an option's apply called SetCommand during that parse.
  std::function<int()> command;
  std::string firstScene;
  bool route = false;
  bool quit = false;
  // The run's replay: the data folder as the run found it and the seed it took (recording),
  // the folder a playback plays in.
  std::vector<replay::FileCopy> dataAtStart;
  unsigned seed = 0;
  bool playing = false;
  std::string playbackDir;
};
// A function-local static is built on first use, so options may be registered from another file's
// static initialisers without depending on the order in which files are initialised.
AppState& S() {
  static AppState s;
  return s;
}
// Zero means no signal has come, since signal numbers are positive. The handler does no more than
// store the number; the main loop polls it between frames and does the real work of ending the
// run.
volatile std::sig_atomic_t gSignal = 0;
// A second signal during shutdown ends the process the default way.
void OnSignal(int sig) {
  gSignal = sig;
  // This restores the default for the one signal that came. After a SIGINT, a SIGTERM still goes
  // through this handler once, while another SIGINT ends the process.
  std::signal(sig, SIG_DFL);
}

// A plain decimal whole number: no sign but a leading minus, no spaces, nothing after it.
bool ParseLong(const std::string& s, long& out) {
  // from_chars skips no spaces, takes no plus sign and reports overflow through ec. For "12x" it
  // stops at the x, so end falls short of the string's end and the value is refused, although out
  // already holds 12; callers must not use out after a false.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}
// "WIDTHxHEIGHT", each a plain whole number within the window's limits.
bool ParseWindowSize(const std::string& s, int& w, int& h) {
  // For "1280x720" the x is at index 4, giving "1280" and "720". An x at either end is refused
  // here, so both halves have at least one character. In "1280x720x2" the second half is "720x2"
  // and fails the digit test.
  auto x = s.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
  auto digits = [](const std::string& d) {
    // Five digits make at most 99999, which fits an int, so the stoi calls below cannot throw.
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
  // Parsed into a local first, so out keeps its old value whenever the text is refused.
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
  // The limit counts bytes of the input, not of the escaped output: with 40, a value of 41 bytes
  // shows 40 of them and then the dots. Bytes from 0x80 up pass through unchanged, which keeps
  // UTF-8 text readable.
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
    // The high half of the byte picks the first hex digit and the low half the second: 0x1B gives
    // 1 and 11, shown as \x1B.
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
               "  --replay FILE       play a recorded run back (in a window, or with --headless as\n"
               "                      fast as possible) and check it plays the same\n"
               "  --replay-last       play the newest recorded run back\n"
               "  --rewrite           with --replay: play the recorded input and write the replay\n"
               "                      again with the digests this game gives (after a change of play)\n"
               "  --replay-dir DIR    keep the replays of runs in DIR\n"
               "                      (default $XDG_STATE_HOME/velmora/replays)\n"
               "  --no-replay         record no replay of this run\n"
               "  --set KEY=VALUE     override a build setting (";
  bool first = true;
  for (auto& [k, v] : BuildSettings::Defaults()) {
    std::cout << (first ? "" : ", ") << k;
    first = false;
  }
  std::cout << ")\n";
  for (auto& e : S().extra) {
    // A plain flag stands alone, an optional value is put in brackets and a required one follows a
    // space. The help column starts at 22: two leading spaces, 18 for the name and two more. A
    // left part of 10 characters therefore gets 10 spaces after it, and one of 19 moves its help
    // to the next line.
    std::string left =
        e.name + (e.valueName.empty() ? "" : e.optionalValue ? " [" + e.valueName + "]" : " " + e.valueName);
    // A name too long for its column puts the help on the next line, in the column.
    std::cout << "  " << left << (left.size() <= 18 ? std::string(18 - left.size() + 2, ' ') : "\n" + std::string(22, ' '))
              << e.help << "\n";
  }
  std::cout << "  -h, --help          show this help\n"
               "  -v, --version       show the version\n";
}

// An empty answer means there is no base folder, and Configure then opens no log file. A folder
// that cannot be made is not reported here; it shows when Log::SetFile fails to open the path.
std::string DefaultLogPath() {
  std::string dir = Files::XdgBase("XDG_STATE_HOME", ".local/state");
  if (dir.empty()) return "";
  dir += "/velmora";
  Files::MakeDirs(dir);
  return dir + "/velmora.log";
}
}  // namespace

// ParseOptions looks at these after its built-in names, so an added option with a built-in name is
// not reached.
void App::AddOption(ExtraOption option) { S().extra.push_back(std::move(option)); }
// The reset runs before the arguments are read and may be empty. The check runs after the last
// argument and must hold a function; a non-empty answer is the error text that refuses the command
// line.
void App::AddOptionsCheck(std::function<std::string()> check, std::function<void()> reset) {
  S().checks.emplace_back(std::move(check), std::move(reset));
}
void App::SetCommand(std::function<int()> command) { S().command = std::move(command); }

// With routing on, the run begins in this scene even when --scene names another, and the first
// scene can learn the wanted one from RequestedScene.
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
// Sets a flag that the main loop tests before it begins another frame, so the frame in progress
// still finishes and the normal shutdown follows.
void App::Quit() { S().quit = true; }
bool App::QuitRequested() { return S().quit; }

void App::MoveToBackground() {
  // The window backend minimises; headless there is nothing to hide.
  Log::Info("Moving to the background");
  if (Window* w = Window::Current()) w->Minimise();
}

// Answers nothing when the run should go on, 0 after help or version and 2 for a bad command line.
// It does not clear the options first: what an earlier parse stored stays unless it is
// overwritten, which is why SetUpPlayback assigns a fresh AppOptions before parsing again.
std::optional<int> App::ParseOptions(int argc, char** argv) {
  auto& o = S().options;
  S().command = nullptr;
  // A playback parses twice in one process, so the game's own options go back to their start
  // before the recorded arguments are applied.
  for (auto& [check, reset] : S().checks)
    if (reset) reset();
  // Messages from the settings and the game's own options may carry a value: still one line.
  auto bad = [](const std::string& msg) {
    // A longer message keeps 157 characters, which with the three dots makes 160.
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
      // The value is cut out before the name is shortened, since both come from the same string.
      // "--set=KEY=VALUE" becomes the name "--set" and the value "KEY=VALUE".
      value = a.substr(eq + 1);
      a = a.substr(0, eq);
      hasInline = true;
    }
    // Prefers the inline value and otherwise consumes the next argument by advancing the loop's
    // own index. That argument is taken whatever it begins with, so "--seconds -1" reaches the
    // range check instead of reading as a missing value.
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
    } else if (a == "--replay") {
      // An empty path is refused because an empty field later stands for an option that was not
      // given; the folder, log, screenshot and scene options follow the same rule.
      if (!need(o.replayFile) || o.replayFile.empty()) return bad("option --replay needs a file");
    } else if (a == "--replay-last") {
      o.replayLast = true;
    } else if (a == "--rewrite") {
      o.rewrite = true;
    } else if (a == "--replay-dir") {
      if (!need(o.replayDir) || o.replayDir.empty()) return bad("option --replay-dir needs a folder");
    } else if (a == "--no-replay") {
      o.noReplay = true;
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
      // The range test above makes this cast lossless for a 32-bit unsigned.
      o.seed = static_cast<unsigned>(n);
    } else if (a == "--frames") {
      std::string v;
      long n = 0;
      if (!need(v) || !ParseLong(v, n) || n < 0) return bad("option --frames needs a whole number, got " + Shown(v));
      // Zero is allowed and differs from leaving the option out: the start scene is loaded and the
      // loop then ends before its first frame.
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
      // Only the first equals sign splits, so "KEY=a=b" sets KEY to "a=b". The key and the value
      // are both checked before Set stores anything.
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
        // An optional value may be inline or the next argument, but an argument that starts with a
        // dash is left to be read as an option of its own.
        if (e.optionalValue) {
          if (hasInline) v = value;
          else if (i + 1 < argc && argv[i + 1][0] != '-') v = argv[++i];
        } else if (!e.valueName.empty() && !need(v)) {
          return bad("option " + a + " needs " + e.valueName);
        }
        // A flag may take a value written inline ("--autoplay=ads"); the option decides.
        if (e.valueName.empty() && hasInline) v = value;
        // The check comes before apply, so a value it refuses changes nothing and the player sees
        // its reason. Apply can still refuse, with a general message. Apply must hold a function,
        // while check may be empty.
        if (e.check)
          if (auto why = e.check(v); !why.empty()) return bad("option " + a + ": " + why);
        if (!e.apply(v)) return bad("option " + a + ": bad value " + Shown(v));
      }
      if (!matched) return bad("unknown option " + Shown(a));
    }
  }
  // These run once the whole line is read, so a rule about two options holds whichever of them
  // came first.
  for (auto& [check, reset] : S().checks)
    if (std::string why = check(); !why.empty()) return bad(why);
  return std::nullopt;
}

// Looks at the last frame's screen, so Run calls it before Shutdown destroys the objects.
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
      // The number starts after the six characters of "VmHWM:" and is in kibibytes; atof skips the
      // spaces before it and stops at the unit. A value of 204800 is logged as 200.0 MiB. Where
      // the status file cannot be read, nothing is logged.
      std::snprintf(text, sizeof text, "Peak memory: %.1f MiB resident", std::atof(line.c_str() + 6) / 1024.0);
      Log::Info(text);
      return;
    }
}

// Answers an exit code when a folder or file named on the command line cannot be used.
static std::optional<int> Configure() {
  // The data folder is set before preferences are loaded, and preferences are loaded before the
  // saved language is chosen. The snapshot for the replay sits between the two, so it holds the
  // files as they were before this run used them.
  auto& o = S().options;
  if (!o.dataDir.empty()) {
    if (!Files::MakeDirs(o.dataDir)) {
      std::cerr << "velmora: option --data-dir: cannot create folder " << Shown(o.dataDir, 120) << "\n";
      return 2;
    }
    Files::SetDataDir(o.dataDir);
  }
  // A log file the player named must open or the run ends with code 2, whereas trouble with the
  // default log gives a warning and the run goes on.
  if (!o.logFile.empty()) {
    if (!Log::SetFile(o.logFile)) {
      std::cerr << "velmora: option --log: cannot write " << Shown(o.logFile, 120) << "\n";
      return 2;
    }
  } else if (S().playing) {
    // The player's own log tells of the run being looked into; a playback leaves it alone.
  } else if (std::string log = DefaultLogPath(); !log.empty() && !Log::SetFile(log)) {
    Log::Warning("Cannot open log file " + log);
  }
  // Without --seed the low bits of the steady clock serve as the seed. The number is kept because
  // RecordRun writes it into the replay header, and playback needs the same one to draw the same
  // random values.
  S().seed = o.seed.value_or(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  Random::Seed(S().seed);
  // Done before the snapshot, so leftover temporary files are not copied into the replay.
  Files::RemoveStaleTemporaries(Files::DataDir());
  // As the run finds it, before anything reads or writes it.
  if (!S().playing && !o.noReplay) S().dataAtStart = replay::ReplayStore::Snapshot(Files::DataDir());
  Prefs::Load();
  // Before any thread starts: the language is set in the process's environment.
  Language::Init(Language::FindLocaleDir());
  Language::Choose(Prefs::GetString(Language::prefsKey));
  return std::nullopt;
}

// Options that only say where things go or how long to run: a playback takes its own.
static bool NotReplayed(const std::string& name, bool& takesValue) {
  // These lists must agree with ParseOptions on which options take a value. A value option listed
  // as a flag would leave its value behind in the recorded arguments as a stray word.
  static const char* const withValue[] = {"--data-dir", "--log", "--screenshot", "--frames", "--seconds", "--seed",
                                          "--replay-dir", "--replay"};
  static const char* const flags[] = {"--headless", "--no-replay", "--check-layout", "--replay-last", "--rewrite"};
  // The assignment yields true, so one statement reports both that the name was found and that a
  // value belongs to it.
  for (const char* n : withValue)
    if (name == n) return takesValue = true;
  for (const char* n : flags)
    if (name == n) {
      takesValue = false;
      return true;
    }
  return false;
}

// "--seed 7 --scene Storm --log=x" leaves "--scene Storm". The 7 is skipped together with its
// option, and the log value is part of its own argument. The value of a kept option passes through
// the loop as an ordinary word and is kept too.
static std::vector<std::string> ReplayedArgs(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const auto eq = a.find('=');
    bool takesValue = false;
    if (NotReplayed(a.substr(0, eq), takesValue)) {
      if (takesValue && eq == std::string::npos) ++i;
      continue;
    }
    out.push_back(std::move(a));
  }
  return out;
}

// A recording that cannot start costs the run nothing but a warning. It needs the snapshot and
// seed from Configure and the window made by InstallSystems, so it comes after both.
static void RecordRun(int argc, char** argv) {
  auto& o = S().options;
  const std::string dir = o.replayDir.empty() ? replay::ReplayStore::DefaultDir() : o.replayDir;
  if (dir.empty() || !Files::MakeDirs(dir)) {
    Log::Warning("No replay of this run: no folder for replays" + (dir.empty() ? std::string() : " (" + dir + ")"));
    return;
  }
  replay::Header h;
  h.version = VELMORA_VERSION;
  h.build = replay::ReplayStore::BuildId();
  h.startedAt = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  h.seed = S().seed;
  h.headless = o.headless;
  // The size in points and the size in pixels are stored separately because a playback hands both
  // to Window::InstallRecorded.
  Window::PointSize(h.windowWidth, h.windowHeight);
  h.pixelWidth = Screen::width;
  h.pixelHeight = Screen::height;
  h.timeZone = replay::ReplayStore::TimeZone();
  h.language = replay::ReplayStore::Language();
  h.args = ReplayedArgs(argc, argv);
  const std::string path = replay::ReplayStore::NewPath(dir);
  std::string why;
  if (!replay::StartRecording(path, h, S().dataAtStart, &why)) {
    Log::Warning("No replay of this run: cannot write " + path + ": " + why);
    return;
  }
  // StartRecording has been given the file copies by now, so their memory need not be held for the
  // rest of the run.
  S().dataAtStart.clear();
  Log::Info("Recording this run in " + path);
  replay::ReplayStore::Prune(dir, path);
}

// Does nothing when no recording is open, so Run can call it for playbacks and for --no-replay as
// well.
static void CloseRunRecording(replay::Ending ending) {
  if (!replay::IsRecording()) return;
  // Fetched while the recording is still open, since the pruning below needs it after the close.
  const std::string path = replay::RecordingPath();
  replay::StopRecording(ending);
  const auto& o = S().options;
  replay::ReplayStore::Prune(o.replayDir.empty() ? replay::ReplayStore::DefaultDir() : o.replayDir, path);
}

// Sets the run up as the recorded one was; answers an exit code when the replay cannot be played.
static std::optional<int> SetUpPlayback(int argc, char** argv) {
  auto& o = S().options;
  // Only options about how to watch may accompany a replay: "--replay FILE --headless" passes, but
  // adding "--seed 3" is refused because the seed comes from the recording.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    a = a.substr(0, a.find('='));
    if (!a.starts_with("--")) continue;
    bool takesValue = false;
    if (a == "--replay" || a == "--replay-last" || a == "--replay-dir" || a == "--headless" || a == "--log" ||
        a == "--screenshot" || a == "--rewrite") {
      // Called for takesValue alone. Skipping the separate value keeps a file name that begins
      // with two dashes from being judged as an option.
      NotReplayed(a, takesValue);
      if (takesValue && std::string(argv[i]).find('=') == std::string::npos) ++i;
      continue;
    }
    std::cerr << "velmora: option " << a << " cannot go with --replay: a replay plays with the options of its run\n";
    return 2;
  }
  // A named file wins when --replay-last is given as well.
  std::string path = o.replayFile;
  if (path.empty()) {
    const std::string dir = o.replayDir.empty() ? replay::ReplayStore::DefaultDir() : o.replayDir;
    auto newest = replay::ReplayStore::Newest(dir);
    if (!newest) {
      std::cerr << "velmora: --replay-last: no replay in " << (dir.empty() ? "the replay folder" : dir) << "\n";
      return 2;
    }
    path = *newest;
  }
  std::string why;
  const auto bytes = Files::ReadAll(path, 1u << 30, &why);
  if (!bytes) {
    std::cerr << "velmora: cannot play replay '" << path << "': the file " << why << "\n";
    return 2;
  }
  std::optional<replay::Recording> rec = replay::Read(*bytes, &why);
  if (!rec) {
    std::cerr << "velmora: cannot play replay '" << path << "': " << why << "\n";
    return 2;
  }
  const replay::Header& h = rec->header;
  if (h.version != VELMORA_VERSION)
    std::cerr << "velmora: warning: this replay was made by Velmora " << h.version << ", and this is " << VELMORA_VERSION
              << ": it may not play the same\n";
  // The frame count subtracts one for the entry made before the main loop. The size is unsigned,
  // so an empty list is tested first, or the subtraction would wrap round.
  if (!h.closed)
    std::cerr << "velmora: the recorded run did not close its replay (it may have crashed); playing the "
              << (rec->frames.size() > 0 ? rec->frames.size() - 1 : 0) << " frames it kept\n";

  // The options of the recorded run, and of this one only what the one watching chose.
  const AppOptions watching = o;
  // The header is const and ParseOptions wants char pointers, so the arguments are copied. cargs
  // points into these strings, which must stay unchanged until the parse is over. The program name
  // fills slot 0, where the parser does not look.
  std::vector<std::string> args = h.args;
  std::vector<char*> cargs = {argv[0]};
  for (std::string& a : args) cargs.push_back(a.data());
  // o refers to this same object, so the watcher's choices had to be copied out before this line
  // wipes them.
  S().options = AppOptions{};
  // Any exit code counts as a refusal here, even the 0 that a recorded help option would give.
  if (App::ParseOptions(static_cast<int>(cargs.size()), cargs.data())) {
    std::cerr << "velmora: cannot play replay '" << path << "': this game does not take its options\n";
    return 2;
  }
  auto& p = S().options;
  p.headless = watching.headless;
  p.logFile = watching.logFile;
  p.screenshot = watching.screenshot;
  p.replayFile = path;
  p.rewrite = watching.rewrite;
  p.noReplay = true;
  p.seed = h.seed;
  // The recorded size is raised to the smallest that --window accepts. As the width is then above
  // zero, Run copies both numbers into Screen.
  p.windowWidth = std::max(480, h.windowWidth);
  p.windowHeight = std::max(320, h.windowHeight);
  // Dates and texts as the recorded machine had them.
  if (!h.timeZone.empty()) setenv("TZ", h.timeZone.c_str(), 1);
  // Makes the C library read the TZ variable again after the change above.
  tzset();
  // All four are cleared first, so a variable set here but absent on the recorded machine cannot
  // sway the language. This has to happen before Configure calls Language::Init.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
  for (const auto& [k, v] : h.language) setenv(k.c_str(), v.c_str(), 1);
  // The recorded files go into a folder of their own, which becomes the data folder, so the
  // playback starts from the recorded save and the player's stays out of it. Run removes the
  // folder at the end.
  S().playbackDir = replay::ReplayStore::Restore(rec->files, &why);
  if (S().playbackDir.empty()) {
    std::cerr << "velmora: cannot play replay '" << path << "': " << why << "\n";
    return 2;
  }
  p.dataDir = S().playbackDir;
  // Configure reads this to leave the default log alone and to take no snapshot.
  S().playing = true;
  Log::SetStderr(false);
  // The recording is moved away here, and h refers into it, so h must not be used below this line.
  // Playback has to be started before InstallSystems, which asks whether one is running.
  replay::StartPlayback(std::move(*rec), p.rewrite);
  return std::nullopt;
}

// Writes the rewritten replay over the played one; the exit code.
static int WriteRewrite() {
  const std::string& path = S().options.replayFile;
  const size_t recorded = replay::Played().frames.size() - 1;
  replay::Recording stamped = replay::FinishRewrite(S().quit ? replay::Ending::Quit : replay::Ending::FrameLimit);
  // The digests now come from this game, so the replay takes its version and build too; otherwise
  // the next playback would warn of another version.
  stamped.header.version = VELMORA_VERSION;
  stamped.header.build = replay::ReplayStore::BuildId();
  if (!Files::WriteAtomic(path, replay::Encode(stamped))) {
    std::cerr << "velmora: cannot write the rewritten replay to '" << path << "'\n";
    return 2;
  }
  std::cout << "velmora: rewrote " << path << ": " << stamped.frames.size() - 1 << " frames"
            << (stamped.frames.size() - 1 != recorded ? " (the recording had " + std::to_string(recorded) + ")" : "")
            << ", " << stamped.digests.size() << " digests\n";
  return 0;
}

// What the playback came to, said to the one watching; the exit code.
static int ReportPlayback(bool watcherEnded, long frames) {
  // The order of the tests decides the answer. A difference gives 3 even if the watcher also
  // stopped early. Next comes a playback cut short, with 1 for a signal and 0 for the watcher.
  // Frames left over after that mean the game itself quit too soon, again 3. What remains is a
  // match, 0.
  const replay::Recording& rec = replay::Played();
  const size_t recorded = rec.frames.empty() ? 0 : rec.frames.size() - 1;
  if (const auto& d = replay::Difference()) {
    std::cerr << "velmora: the replay differs at " << *d << "\n";
    return 3;
  }
  if (gSignal || watcherEnded) {
    std::cout << "velmora: playback ended at frame " << frames << " of " << recorded << "\n";
    return gSignal ? 1 : 0;
  }
  if (replay::PlaybackLeft()) {
    std::cerr << "velmora: the replay differs at frame " << frames << ": the game quit, and the recording goes on to frame "
              << recorded << "\n";
    return 3;
  }
  char line[160];
  std::snprintf(line, sizeof line, "velmora: the replay matches: %zu frames, %.2f game seconds, %zu digests\n", recorded,
                Time::time, rec.digests.size());
  std::cout << line;
  return 0;
}

// The World owns the systems and runs them in the order added, so moving a line changes what a
// frame sees. Preferences, seed and, for a playback, the recording must be ready beforehand.
void App::InstallSystems(bool headless) {
  (void)headless;
  // Each engine backend adds itself here, in frame order.
  World::Get().AddSystem(std::make_unique<PhysicsSystem>());
  if (!headless) Window::Install();
  else if (!S().options.screenshot.empty()) Log::Warning("No screenshot is written when headless: nothing is drawn");
  // A playback's game gets the recorded window, with or without one on the screen.
  if (replay::IsPlaying()) {
    const replay::Header& h = replay::Played().header;
    Window::InstallRecorded(h.windowWidth, h.windowHeight, h.pixelWidth, h.pixelHeight);
  }
  World::Get().AddSystem(std::make_unique<InputSystem>());
  World::Get().AddSystem(std::make_unique<AudioSystem>(headless));
  World::Get().AddSystem(std::make_unique<OSSystem>());
  World::Get().AddSystem(std::make_unique<AdSystem>());
  // After the drawing: measures the frames that drew nothing.
  World::Get().AddSystem(DrawnSprites::Pass());
}

// Stands in for Run's setup without a command line. The world is reset first and the systems go in
// last, once the folder, language, settings and seed are fixed. Preferences are unloaded so that
// values from an earlier test's folder do not linger, and the constant seed makes random draws
// repeat.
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

// Objects go first, while the systems they may still use exist. Preferences are saved last, so
// whatever an OnDestroy stores in them reaches the file.
void App::Shutdown() {
  // Destroying every object runs OnDestroy everywhere: profiles and stores save there.
  World::Get().DestroyAll();
  World::Get().RemoveSystems();
  if (!Prefs::Save()) Log::Warning("Preferences could not be saved");
}

// Gives 0 for a normal end, even after a signal, 2 for a bad command line or a file or folder that
// cannot be used, and 1 or 3 from a playback's report. A command set by an option gives its own
// code.
int App::Run(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  const auto runStart = Clock::now();
  if (auto code = ParseOptions(argc, argv)) return *code;
  // Runs before a replay, log, window or data folder is touched, so a command has to set up
  // whatever it needs.
  if (S().command) return S().command();
  if (!S().options.replayFile.empty() || S().options.replayLast)
    if (auto code = SetUpPlayback(argc, argv)) return *code;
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
  const bool playing = S().playing;
  if (playing)
    replay::Viewer::Attach();
  else if (!S().options.noReplay)
    RecordRun(argc, argv);
  // Installed after the setup, so a signal that arrives earlier ends the process in the default
  // way.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  auto& o = S().options;
  Log::Info(std::string("Velmora ") + VELMORA_VERSION + (o.headless ? " (headless)" : ""));
  Log::Info("Assets from " + Assets::Root());
  Log::Info("Language: texts in " + Language::Current() +
            (Language::Chosen().empty() ? " (from the environment)" : " (chosen in the settings)"));

  // Given a first scene "Boot" and "--scene Storm", the run starts in Boot if routing is on and in
  // Storm if it is off. With no first scene registered, the requested one is used either way.
  std::string start = S().firstScene;
  if (!o.scene.empty() && (!S().route || start.empty())) start = o.scene;
  if (start.empty() || !SceneManager::LoadSceneImmediate(start)) {
    Log::Warning("No scene to start in");
  }
  // Closes the scene load as an entry of its own before the loop. This is why the playback
  // messages take one off the number of recorded frames.
  replay::EndFrame();

  // Read after the scene has loaded, so the loading time does not count towards the first frame's
  // step.
  auto last = Clock::now();
  long frames = 0;
  auto limitReached = [&] {
    return (o.frames && frames >= *o.frames) || (o.seconds && Time::unscaledTime >= *o.seconds);
  };
  // Stops at the first difference, since frames after it would no longer follow the recorded run.
  auto playbackOver = [&] { return playing && (!replay::PlaybackLeft() || replay::Difference()); };
  while (!S().quit && !gSignal && !limitReached() && !playbackOver()) {
    // While the viewer holds, no frame runs and none is counted. The clock reading in last is not
    // renewed, so the first measured step afterwards spans the whole pause, and the 0.1 second cap
    // below bounds it.
    if (replay::Viewer::Holding()) {
      replay::Viewer::Idle();
      continue;
    }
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
    // The world and the viewer's pacing must both use the step that comes back, not the measured
    // one, or a playback would run on this machine's timing.
    dt = replay::FrameStep(dt);
    World::Get().Frame(dt);
    replay::EndFrame();
    ++frames;
    replay::Viewer::Pace(dt);
  }
  if (gSignal) Log::Info("Quitting on signal");
  if (o.checkLayout) ReportLayout();
  // A signal outranks a quit, and a quit outranks a reached limit. Closing here keeps the teardown
  // in Shutdown out of the recording.
  CloseRunRecording(gSignal ? replay::Ending::Signal : S().quit ? replay::Ending::Quit : replay::Ending::FrameLimit);
  int code = 0;
  if (playing) {
    // Quitting the playback early is the watcher's doing when the game still had frames to play.
    code = o.rewrite ? WriteRewrite()
                     : ReportPlayback(S().quit && replay::PlaybackLeft() && replay::Viewer::Ended(), frames);
    // The reports above read the played recording, so it is let go only after them.
    replay::Stop();
  }
  Shutdown();
  LogPeakMemory();
  if (o.headless) {
    // How far ahead of the clock a headless run plays: game time over the time it took.
    const double wall = std::chrono::duration<double>(Clock::now() - runStart).count();
    const double game = Time::unscaledTime;
    char line[160];
    // The wall time starts at the top of Run and so includes setup and loading. 3600 frames at 60
    // a second are 60 game seconds; done in 2 wall seconds, that is a factor of 30.0.
    std::snprintf(line, sizeof line, "Run: %ld frames, %.2f game seconds, %.3f wall seconds, real-time factor %.1f",
                  frames, game, wall, wall > 0 ? game / wall : 0.0);
    Log::Info(line);
  }
  Log::SetFile("");
  // Comes after Shutdown, whose saves still go into the playback's data folder.
  replay::ReplayStore::Remove(S().playbackDir);
  return code;
}

}  // namespace velmora
