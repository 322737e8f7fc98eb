#pragma once
// Scenes are builder functions registered by name. Loading destroys the current scene's
// objects (kept objects stay) and runs the builder at the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class AsyncLoad {
 public:
  // 0.9 once the scene's data is ready, 1 when it is active.
  float progress = 0;
  bool isDone = false;
  // Set with isDone when a later load took this one's place: its scene is never switched to.
  bool cancelled = false;
  std::string sceneName;
};

class SceneManager {
 public:
  using Builder = std::function<void()>;
  static void Register(std::string name, Builder builder);
  static bool Has(std::string_view name);

  // Switches at the end of the current frame. An unknown name is logged and changes nothing.
  static bool LoadScene(std::string_view name);
  // Loads over a few frames, reporting progress; the switch happens when progress is done.
  static std::shared_ptr<AsyncLoad> LoadSceneAsync(std::string_view name);
  // Switches now: for start-up and tests.
  static bool LoadSceneImmediate(std::string_view name);

  static const std::string& ActiveScene();
  // Counts completed loads; lets callers notice that a scene was left.
  static int LoadCount();

  static void ProcessPending();
  static void Reset();
};

}  // namespace velmora
