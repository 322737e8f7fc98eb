/*
 * Queues scene switches and carries them out in ProcessPending, which either takes the name left
 * by LoadScene or moves the background load one step on. LoadSceneImmediate bypasses the queue.
 * All three routes end in Switch, which clears the old scene and runs the new builder. A queued
 * plain load goes before a background one and cancels it.
 */
#include "engine/SceneManager.h"

#include <map>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace velmora {
namespace {
struct SceneState {
  // The transparent comparison lets a string_view be looked up without building a string.
  std::map<std::string, SceneManager::Builder, std::less<>> builders;
  std::string active;
  std::string pending;
  std::shared_ptr<AsyncLoad> async;
  int asyncFrames = 0;
  int loads = 0;
};
SceneState& S() {
  static SceneState s;
  return s;
}

// Whoever holds a dropped load sees it end, so nothing waits on it for ever.
void CancelAsync() {
  if (auto op = std::move(S().async)) {
    S().async.reset();
    op->cancelled = true;
    op->isDone = true;
    Log::Info("Background load of " + op->sceneName + " cancelled");
  }
}

void Switch(const std::string& name) {
  auto it = S().builders.find(name);
  if (it == S().builders.end()) return;
  World::Get().DestroySceneObjects();
  // A scene left paused must not start the next one frozen.
  Time::timeScale = 1;
  // Name and load count are set before the builder runs, so a builder that asks for them sees its
  // own scene.
  S().active = name;
  Log::Info("Scene loaded: " + name);
  ++S().loads;
  // A copy, so the running function survives if the builder registers its own name again.
  auto builder = it->second;
  builder();
}
}  // namespace

void SceneManager::Register(std::string name, Builder builder) { S().builders[std::move(name)] = std::move(builder); }

bool SceneManager::Has(std::string_view name) { return S().builders.count(name) > 0; }

bool SceneManager::LoadScene(std::string_view name) {
  if (!Has(name)) {
    Log::Warning("Scene '" + std::string(name) + "' is not registered; staying in the current scene");
    return false;
  }
  // The last call before ProcessPending wins; an earlier name is overwritten.
  S().pending = std::string(name);
  return true;
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(std::string_view name) {
  if (!Has(name)) {
    Log::Warning("Scene '" + std::string(name) + "' is not registered; staying in the current scene");
    return nullptr;
  }
  CancelAsync();
  auto op = std::make_shared<AsyncLoad>();
  op->sceneName = std::string(name);
  S().async = op;
  S().asyncFrames = 0;
  return op;
}

bool SceneManager::LoadSceneImmediate(std::string_view name) {
  if (!Has(name)) {
    Log::Warning("Scene '" + std::string(name) + "' is not registered; staying in the current scene");
    return false;
  }
  CancelAsync();
  Switch(std::string(name));
  return true;
}

const std::string& SceneManager::ActiveScene() { return S().active; }
int SceneManager::LoadCount() { return S().loads; }

void SceneManager::ProcessPending() {
  auto& s = S();
  if (!s.pending.empty()) {
    // Taken out before the switch, so a LoadScene made by the builder is kept for the next call.
    std::string name = std::move(s.pending);
    s.pending.clear();
    CancelAsync();
    Switch(name);
    return;
  }
  if (s.async) {
    // Data for the scene is "loaded" over two frames, then the scene becomes active.
    ++s.asyncFrames;
    if (s.asyncFrames == 1) {
      s.async->progress = 0.5f;
    } else if (s.asyncFrames == 2) {
      s.async->progress = 0.9f;
    } else {
      // The first two calls report 0.5 and 0.9 and the third switches. The load leaves the shared
      // state first, so a new load started by the builder does not cancel this one.
      auto op = std::move(s.async);
      s.async.reset();
      Switch(op->sceneName);
      op->progress = 1.0f;
      op->isDone = true;
    }
  }
}

// Registered builders and the load count are kept.
void SceneManager::Reset() {
  auto& s = S();
  s.active.clear();
  s.pending.clear();
  CancelAsync();
}

}  // namespace velmora
