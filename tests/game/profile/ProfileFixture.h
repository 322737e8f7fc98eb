#pragma once
// A profile on a scene object, a clock the test moves by hand and a fixed device identifier.
#include <chrono>

#include "engine/DateTime.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/os/OS.h"
#include "game/profile/PlayerData.h"
#include "support/EngineFixture.h"

namespace velmora::test {

class ProfileTest : public EngineTest {
 protected:
  static inline long long nowSeconds = 0;

  void SetUp() override {
    EngineTest::SetUp();
    nowSeconds = 1'700'000'000;
    Clock::Set([] { return std::chrono::system_clock::time_point{} + std::chrono::seconds(nowSeconds); });
    PlayerData::deviceIdSource = [] { return std::string("test-device"); };
    PlayerData::LevelSkipped.Clear();
    PlayerData::Rewarded.Clear();
  }
  void TearDown() override {
    EngineTest::TearDown();
    Clock::Set(nullptr);
    PlayerData::statsPort = PlayerData::defaultStatsPort;
    PlayerData::statsTimeoutMs = 10000;
    PlayerData::deviceIdSource = [] { return OS::DeviceUniqueIdentifier(); };
    PlayerData::LevelSkipped.Clear();
    PlayerData::Rewarded.Clear();
  }
  // A profile created and started, as the first scene does it.
  static PlayerData* MakeProfile(const char* name = "PlayerData") {
    GameObject* go = GameObject::Create(name);
    PlayerData* pd = go->AddComponent<PlayerData>();
    Step();
    return pd;
  }
  static void DestroyProfile(PlayerData* pd) {
    Destroy(pd->gameObject());
    Step();
  }
  std::string SavePath() const { return DataDir() + "/playerdata.bin"; }
};

}  // namespace velmora::test
