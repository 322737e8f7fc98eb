#pragma once
// The player's profile: coins, diamonds, lives, age, bought items and one result record per
// level, kept in "playerdata.bin" in the data folder. One instance lives across scenes; a later
// duplicate stands down at once.
//
// Index of PlayerData.cpp: instance and lifecycle · save file · age, reset, cheat · lives ·
// currencies, purchases and rewards · level results · statistics upload.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "game/play/Level.h"

namespace velmora {

class PlayerData : public Component {
 public:
  struct LevelData {
    bool tutorialShown = false;
    int index = -1;
    int bestCoins = 0;
    int stars = 0;
    int failedCount = 0;
    int winCount = 0;
    int lastStartedTime = 0;
    int totalPlayTime = 0;
    bool diamondCaught = false;
    bool seenWelcome = false;
    bool operator==(const LevelData&) const = default;
  };

  struct Data {
    int age = 2;
    int coins = 0;
    int diamonds = 0;
    int lifes = 3;
    int maxLifes = 3;
    float lastLogin = 0;
    int lastLiveEvent = 0;
    std::string deviceId = "none";
    std::vector<std::string> powerupBuysKeys;
    std::vector<int> powerupBuysCounts;
    std::vector<LevelData> levels;
    bool operator==(const Data&) const = default;
  };

  static inline int recoverLifeTimeSec = 3600;
  static constexpr const char* prefsRewardKey = "reward_requested";
  static constexpr const char* saveFileName = "playerdata.bin";
  // The items, the device id and the header take a few hundred bytes: this leaves them room
  // to spare beside one record per level of the chapters.
  static constexpr size_t maxSaveFileBytes = 1 << 20;
  // The largest save file read (and written): room for the rest and a record per level of the
  // chapters. A larger file is refused unread; a profile that would need one is not saved.
  static size_t MaxSaveFileBytes();
  static constexpr int defaultStatsPort = 64032;

  // The device identifier written into the record (the engine's app-scoped machine id).
  static std::function<std::string()> deviceIdSource;
  // Where the statistics go: the "stats_host" setting, this port, path "/". Tests point the
  // port at a local server.
  static inline int statsPort = defaultStatsPort;
  static inline long statsTimeoutMs = 10000;
  static inline long statsConnectTimeoutMs = 5000;

  // Class events.
  static inline Event<> LevelSkipped;
  static inline Event<const std::string&> Rewarded;
  Event<int> CoinsChanged;
  Event<int> DiamondsChanged;
  Event<int> LifesChanged;

  Data data;
  std::string saveFilePath = "/playerdata.bin";
  int currentLevelIndex = -1;
  // Every Powerup asset, by its key.
  std::map<std::string, const Powerup*, std::less<>> powerups;

  // The registered instance, or null (also once it has been destroyed).
  static PlayerData* Instance();

  // Age.
  void SetAge(int value);
  int Age() const { return data.age; }

  void Reset();
  void Cheat();

  // Lives (-1: infinite).
  int lifes() const { return data.lifes; }
  void SetLifes(int value);
  int maxLifes() const { return data.maxLifes; }
  float NextLifeIn() const;

  // Currencies: each write raises its event and saves. The setters store what they are given;
  // every addition to a count saturates at the ends of the int range.
  int coins() const { return data.coins; }
  void SetCoins(int value);
  int diamonds() const { return data.diamonds; }
  void SetDiamonds(int value);

  // Purchases and rewards.
  bool BuyPowerup(const Powerup* item);
  void Reward();
  int GetPowerupBuyCount(const std::string& key) const;
  // Takes one of the item's waiting uses: true when one was there.
  bool UsePowerup(const std::string& key);
  // How many of an item wait for level starts (each grant adds one, each start uses one).
  static int PowerupsHeld(const std::string& key);
  // The powerups of play, which wait for a level start, as opposed to items that act at once.
  static bool KeptUntilUsed(std::string_view key);
  void ReceivedDiamonds(int amount);
  void ReceivedExtraCoins(int amount);

  // Level results.
  static int CurrentTime();
  // How many levels the chapters hold: records are made for 0 to LevelCount() - 1 only, and
  // every index read from data is held to it.
  static int LevelCount();
  static bool HoldsLevel(int index);
  // The record, made with those before it when needed; null for an index outside the
  // chapters' levels that has no record yet.
  LevelData* LevelDataFor(int index);
  int CurrentLevel() const;
  int TotalStars() const;
  // A level's best coin result before the win being reported in this frame (for LevelFinished
  // handlers, whether they run before or after the profile's own).
  int BestCoinsBefore(int index) const;
  void LevelStarted(int index);
  void StoreCoins(int index, int coins, int stars);
  void LoseLife(int index);
  void SeenTutorial(int index);
  void SeenDialog(int index);

  // Statistics upload.
  void UploadStats();
  Routine Upload();
  // The upload's JSON text and its escaped form.
  static std::string StatsJson(const Data& d);
  static std::string EscapeBody(const std::string& text);

  // Save file encoding; Decode answers false with a reason.
  static std::string Encode(const Data& d);
  static bool Decode(const std::string& bytes, Data& out, std::string* reason);

  // What pays or spends reaches storage as a whole: while one of these lives the profile's
  // saves wait, and the last one to end flushes the preferences (the item waiting to be used,
  // the pending reward, the day's login) before it saves the profile (the wallet). A crash
  // between the two writes leaves the price in the wallet, never a paid item missing nor a
  // reward payable twice. Without a profile only the preferences are flushed.
  class DurableStep {
   public:
    explicit DurableStep(PlayerData* pd);
    ~DurableStep();
    DurableStep(const DurableStep&) = delete;
    DurableStep& operator=(const DurableStep&) = delete;

   private:
    PlayerData* pd_;
  };

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool IsInstance() const;
  void Load();
  void Save();
  void CreateLevelDataIfNeeded(int index);
  int& BuyCountRef(const std::string& key);
  void ApplyReward(const std::string& key, const Powerup& item);
  // Whether the skip-level item can skip this global index (warns when not).
  static bool SkippableLevel(int index);
  void SubscribeRewardSuccess(bool on);

  struct StoredResult {
    int index = -1;
    int previousBest = 0;
    long frame = -1;
  };
  static Ref<PlayerData> _instance;
  StoredResult lastStored_;
  bool duplicate_ = false;
  bool saveBlocked_ = false;  // a damaged file could not be set aside
  bool rewardSubscribed_ = false;

  int durableDepth_ = 0;
  bool saveHeld_ = false;
};

}  // namespace velmora
