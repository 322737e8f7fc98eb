#pragma once
// A clean headless engine per test: fresh World, time, preferences in a temporary data
// folder, bus handlers and the overlay's focus dropped, the game's own templates and assets only, seeded random
// source. Step() runs frames of 1/60 s.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/App.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "game/play/EventDispatcher.h"

namespace velmora::test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto base = std::filesystem::temp_directory_path() / "velmora-tests";
    std::filesystem::create_directories(base);
    std::string tmpl = (base / "XXXXXX").string();
    dataDir_ = mkdtemp(tmpl.data());
    EventDispatcher::ClearAll();
    Assets::Reset();
    UI::Reset();  // a focus or pointer left by the test before must not steer this one
    App::InitForTests(dataDir_);
  }
  void TearDown() override {
    World::Get().Reset();
    EventDispatcher::ClearAll();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
  // Runs n frames of 1/60 s.
  static void Step(int frames = 1, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) World::Get().Frame(dt);
  }
  // Runs frames until at least s seconds of unscaled time have passed.
  static void StepSeconds(double s, float dt = 1.0f / 60.0f) {
    double end = Time::unscaledTime + s - 1e-9;
    while (Time::unscaledTime < end) World::Get().Frame(dt);
  }
  // Runs frames until cond() holds or `seconds` of unscaled time have passed; answers cond().
  // The deadline is generous: it only ends a test whose condition never comes.
  template <class F>
  static bool StepUntil(F cond, double seconds = 60, float dt = 1.0f / 60.0f) {
    const double end = Time::unscaledTime + seconds;
    while (!cond()) {
      if (Time::unscaledTime >= end) return false;
      World::Get().Frame(dt);
    }
    return true;
  }
  // StepUntil for something that happens outside the frame loop (a child process ending, a
  // peer answering): frames can run far faster than it, so the deadline is in wall-clock time.
  static bool StepUntilInRealTime(const std::function<bool()>& done, double deadlineSeconds = 60) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(deadlineSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Step();
      // Leaves the core to what is being waited for, on a machine with few of them.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  const std::string& DataDir() const { return dataDir_; }

 private:
  std::string dataDir_;
};

}  // namespace velmora::test
