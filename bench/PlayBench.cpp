// The editor's Play: from the call that hands a level in from outside the chapters to the
// level scene built and its controller playing (the loading of the scene, the field's set-up,
// the start pages skipped), on a chapter-one level read from its file. Headless: what a window
// adds is the first frame's drawing.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "engine/Assets.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "game/editor/LevelFile.h"
#include "game/play/GameManager.h"
#include "game/play/LevelHandOff.h"

namespace velmora::bench {
namespace {

void BM_PlayFromOutside(benchmark::State& state) {
  FreshWorld();
  if (!SceneManager::Has("PlayBenchEditor")) SceneManager::Register("PlayBenchEditor", [] {});
  LevelFile::Reading r = LevelFile::Read(Assets::Root() + "/Levels/Level05.json");
  if (!r.ok) {
    state.SkipWithError("Level05 does not read");
    return;
  }
  int frames = 0;
  for (auto _ : state) {
    SceneManager::LoadSceneImmediate("PlayBenchEditor");
    if (LevelHandOff::StartOutside(r.level, {LevelHandOff::Source::Trial, "Level05.json", "PlayBenchEditor"}).empty()) {
      state.SkipWithError("the level did not start");
      return;
    }
    for (frames = 0; frames < 600; ++frames) {
      World::Get().Frame(kFrame);
      GameManager* gm = GameManager::Instance();
      if (gm && gm->GameState() == GameManager::State::Playing) break;
    }
    if (SceneManager::ActiveScene() != r.level.SceneToLoad() || !GameManager::Instance()) {
      state.SkipWithError("the level scene is not playing");
      return;
    }
  }
  state.counters["frames"] = frames;
  state.counters["objects"] = static_cast<double>(World::Get().ObjectCount());
  LevelHandOff::run = {};
}
BENCHMARK(BM_PlayFromOutside)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace velmora::bench
