#pragma once
// The application: command-line options, the frame loop (headless or windowed) and a clean
// shutdown that destroys every scene object, so whatever saves on destruction saves.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct Screen {
  static int width;
  static int height;
};

struct AppOptions {
  bool headless = false;
  std::string dataDir;
  std::string logFile;
  std::optional<unsigned> seed;
  std::optional<long> frames;
  std::optional<double> seconds;
  std::string scene;
  std::string screenshot;
  // --window: the window's size (0: the default, or full screen when that was chosen).
  int windowWidth = 0;
  int windowHeight = 0;
  // --check-layout: report the overlay's layout problems of the last frame before quitting.
  bool checkLayout = false;
  // --frame-rate: frames a second of game time in a headless run.
  int frameRate = 60;
  // Replays: where runs are recorded (empty: the default folder), none at all, and the file to
  // play back instead of playing (--replay, or the newest with --replay-last).
  std::string replayDir;
  bool noReplay = false;
  std::string replayFile;
  bool replayLast = false;
  // --rewrite: the replay's input plays and the file is written again with what it now gives.
  bool rewrite = false;
};

class App {
 public:
  struct ExtraOption {
    std::string name;  // "--level"
    std::string valueName;  // empty for a flag
    std::string help;
    // Answers false when the value is bad.
    std::function<bool(const std::string&)> apply;
    // When set, runs before apply: why the value is bad (printed after the option's name), or
    // empty when it is good.
    std::function<std::string(const std::string&)> check = {};
    // A flag whose value may follow it ("--editor FILE"): the next argument, unless it is
    // another option.
    bool optionalValue = false;
  };

  // Options the game adds before Run.
  static void AddOption(ExtraOption option);
  // A check over the options as a whole once each was read (one that needs another): a
  // non-empty answer is printed as a bad option is, and the run exits 2. reset runs before
  // every reading of the options, to forget what the last one saw.
  static void AddOptionsCheck(std::function<std::string()> check, std::function<void()> reset = {});
  // A job an option asks for instead of the game (checking a file): it runs once the options
  // are read, before anything of the game is set up, and its answer is the exit code.
  static void SetCommand(std::function<int()> command);
  // The scene every run starts in (it creates the single instances). A --scene is handed to
  // it through RequestedScene() when routeThroughFirstScene is set, else loaded directly.
  static void SetFirstScene(std::string name, bool routeThroughFirstScene);

  // Parses options and runs to the end; answers the process exit code.
  static int Run(int argc, char** argv);
  // Parses only: answers an exit code when the run should end now (help, version, bad option).
  static std::optional<int> ParseOptions(int argc, char** argv);

  static const AppOptions& Options();
  // Milliseconds since the process began running our code (its static set-up; loading the
  // libraries before it is not counted).
  static double MillisecondsSinceStart();
  static const std::string& RequestedScene();
  static bool Headless();

  // Ends the loop after the current frame.
  static void Quit();
  static bool QuitRequested();
  // Moves the app to the background (minimises the window).
  static void MoveToBackground();
  // Sets everything a run would, without a loop: tests drive World::Frame themselves.
  static void InitForTests(const std::string& dataDir);
  // Adds the engine's systems (physics, and when not headless the window, drawing and
  // sound) to the World. Run and InitForTests call it.
  static void InstallSystems(bool headless);
  static void Shutdown();
};

}  // namespace velmora
