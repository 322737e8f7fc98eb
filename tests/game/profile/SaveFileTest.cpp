/*
 * Checks how a profile reaches the disk and comes back: the encoded layout, the saves made by
 * changes and by destruction, and what a start does with a file it cannot load. Loading happens
 * while MakeProfile() creates the profile, so a test puts its bytes at SavePath() first.
 * DestroyProfile() saves and ends that profile, which clears the instance for the next one.
 * Refused files move to a name ending in .damaged, and the profile then starts from defaults.
 * Tests on the level records, duplicates and reset check that memory and file stay in step.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/Files.h"
#include "game/play/EventDispatcher.h"
#include "game/profile/ProfileFixture.h"

namespace velmora::test {
namespace {

// A record whose values are awkward to store: a negative currency, an empty key between two
// others, the smallest 32-bit count and a device id with a zero byte inside. Comparing it after a
// round trip shows a field that was dropped, cut short or swapped.
PlayerData::Data RichRecord() {
  PlayerData::Data d;
  d.age = 11;
  d.coins = 123456;
  d.diamonds = -7;
  d.lifes = 1;
  d.maxLifes = 5;
  // 1.25 has an exact binary form, so comparing floats for equality holds after the round trip.
  d.lastLogin = 1.25f;
  d.lastLiveEvent = 1'699'999'000;
  // The explicit length of 10 is needed because the text has a zero byte after "dev"; without it
  // the string would end there.
  d.deviceId = std::string("dev\0ice \xc3\xa9", 10);
  d.powerupBuysKeys = {"powerup_luck", "", "shop_coins_500"};
  d.powerupBuysCounts = {3, 0, INT32_MIN};
  for (int i = 0; i < 3; ++i) {
    PlayerData::LevelData l;
    l.index = i;
    // Each of the three flags is true in a different record, so a flag stored in another's place
    // shows up.
    l.tutorialShown = i == 0;
    l.bestCoins = 100 * i;
    l.stars = i;
    l.failedCount = 2 * i + 1;
    l.winCount = i;
    l.lastStartedTime = 1'600'000'000 + i;
    l.totalPlayTime = 599 + i;
    l.diamondCaught = i == 1;
    l.seenWelcome = i == 2;
    d.levels.push_back(l);
  }
  return d;
}

TEST_F(ProfileTest, FirstRunStartsFromDefaultsWithDeviceId) {
  PlayerData* pd = MakeProfile();
  EXPECT_EQ(PlayerData::Instance(), pd);
  PlayerData::Data expected;
  expected.deviceId = "test-device";
  EXPECT_EQ(pd->data, expected);
  EXPECT_EQ(pd->saveFilePath, SavePath());
}

TEST_F(ProfileTest, SavedProfileLoadsBackFieldByField) {
  PlayerData* pd = MakeProfile();
  pd->data = RichRecord();
  DestroyProfile(pd);  // destruction saves
  EXPECT_EQ(PlayerData::Instance(), nullptr);

  PlayerData* again = MakeProfile();
  PlayerData::Data expected = RichRecord();
  // The parts are compared before the whole so that a failure names the field that differs.
  EXPECT_EQ(again->data.deviceId, expected.deviceId);
  EXPECT_EQ(again->data.powerupBuysKeys, expected.powerupBuysKeys);
  EXPECT_EQ(again->data.powerupBuysCounts, expected.powerupBuysCounts);
  ASSERT_EQ(again->data.levels.size(), 3u);
  EXPECT_EQ(again->data.levels[1], expected.levels[1]);
  EXPECT_EQ(again->data, expected);
}

TEST_F(ProfileTest, EncodingIsLittleEndianWithMagicVersionAndChecksum) {
  std::string bytes = PlayerData::Encode(PlayerData::Data{});
  // The substr calls below reach up to byte 20, and substr throws when its start lies past the
  // end.
  ASSERT_GE(bytes.size(), 20u);
  EXPECT_EQ(bytes.substr(0, 4), "VLMP");
  // The version is stored low byte first. The length is given because the literal holds zero
  // bytes.
  EXPECT_EQ(bytes.substr(4, 4), std::string("\x01\x00\x00\x00", 4));
  // The payload opens with age 2.
  EXPECT_EQ(bytes.substr(16, 4), std::string("\x02\x00\x00\x00", 4));
  PlayerData::Data back;
  std::string reason;
  ASSERT_TRUE(PlayerData::Decode(bytes, back, &reason)) << reason;
  EXPECT_EQ(back, PlayerData::Data{});
}

TEST_F(ProfileTest, DamagedFileIsSetAsideAndDefaultsLoad) {
  const std::string good = PlayerData::Encode(RichRecord());
  // Takes the string by value and flips one bit of the copy, so good stays usable for the other
  // cases.
  auto flip = [](std::string s, size_t at) {
    s[at] = static_cast<char>(s[at] ^ 0x40);
    return s;
  };
  std::string badVersion = good;
  // Byte 4 is the low byte of the version. The checksum covers only the bytes from 16 on, so it
  // still matches and the version is what gets reported.
  badVersion[4] = 9;
  PlayerData::Data nan = RichRecord();
  // Encode computes a matching checksum for this record too, so only the check of the value itself
  // can refuse it.
  nan.lastLogin = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "truncated"},
      {"wrong magic", flip(good, 0), "not a profile file"},
      {"unknown version", badVersion, "unknown format version 9"},
      {"bad checksum", flip(good, good.size() - 5), "checksum"},
      {"truncated", good.substr(0, good.size() - 3), "truncated"},
      {"header only", good.substr(0, 10), "truncated"},
      {"trailing bytes", good + "x", "bytes after"},
      {"NaN lastLogin", PlayerData::Encode(nan), "member lastLogin is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Files::WriteAtomic(SavePath(), c.bytes));
    // Clears the copy left by the case before. Otherwise this one would be set aside as .damaged.1
    // and the comparisons below would read the wrong file.
    std::filesystem::remove(SavePath() + ".damaged");
    LogCapture log;
    PlayerData* pd = MakeProfile();
    PlayerData::Data defaults;
    defaults.deviceId = "test-device";
    EXPECT_EQ(pd->data, defaults);
    // One warning line must carry both the path and the reason; finding them in separate lines
    // does not count.
    bool warned = false;
    for (auto& line : log.Lines())
      warned |= line.level == LogLevel::Warning && line.text.find(SavePath()) != std::string::npos &&
                line.text.find(c.reason) != std::string::npos;
    EXPECT_TRUE(warned);
    // ReadAll returns an optional, which equals the bytes only if it holds a value, so a missing
    // copy fails here as well.
    EXPECT_EQ(Files::ReadAll(SavePath() + ".damaged"), c.bytes);
    // The next save starts a fresh file and leaves the damaged copy alone.
    pd->SetCoins(5);
    PlayerData::Data reread;
    ASSERT_TRUE(PlayerData::Decode(*Files::ReadAll(SavePath()), reread, nullptr));
    EXPECT_EQ(reread.coins, 5);
    EXPECT_EQ(Files::ReadAll(SavePath() + ".damaged"), c.bytes);
    // The profile has to go before the next case, because a second PlayerData would stand down as
    // a duplicate and load nothing.
    DestroyProfile(pd);
  }
}

TEST_F(ProfileTest, ASecondDamagedFileKeepsTheFirstCopy) {
  const std::string first = "first damaged profile", second = "second damaged profile";
  ASSERT_TRUE(Files::WriteAtomic(SavePath(), first));
  // This start moves the first file to .damaged, and the destruction then saves a fresh profile at
  // the normal path, which the next write replaces.
  DestroyProfile(MakeProfile());
  ASSERT_TRUE(Files::WriteAtomic(SavePath(), second));
  LogCapture log;
  PlayerData* pd = MakeProfile();
  EXPECT_TRUE(log.ContainsPrefix("Save file " + SavePath() + " cannot be loaded"));
  bool named = false;
  // The comma after .damaged.1 marks the end of the name, so a name such as .damaged.10 would not
  // match.
  for (auto& line : log.Lines()) named |= line.text.find("moved aside as " + SavePath() + ".damaged.1,") != std::string::npos;
  EXPECT_TRUE(named) << testing::PrintToString(log.Texts());
  EXPECT_EQ(Files::ReadAll(SavePath() + ".damaged"), first);
  EXPECT_EQ(Files::ReadAll(SavePath() + ".damaged.1"), second);
  EXPECT_EQ(pd->coins(), 0);
}

TEST_F(ProfileTest, OversizedSaveFileIsRefusedUnreadAndSetAside) {
  const size_t limit = PlayerData::MaxSaveFileBytes();
  // The limit grows with the number of levels, allowing 31 bytes for each on top of a fixed part.
  EXPECT_EQ(limit, PlayerData::maxSaveFileBytes + static_cast<size_t>(PlayerData::LevelCount()) * 31);
  PlayerData::Data big;
  // Ten records more than the limit divided by 31 push the encoded size past the limit. The bytes
  // are otherwise a valid profile, so size is the only ground for refusing them.
  big.levels.resize(limit / 31 + 10);
  const std::string bytes = PlayerData::Encode(big);
  ASSERT_GT(bytes.size(), limit);
  ASSERT_TRUE(Files::WriteAtomic(SavePath(), bytes));
  LogCapture log;
  PlayerData* pd = MakeProfile();
  EXPECT_TRUE(pd->data.levels.empty());
  EXPECT_TRUE(log.ContainsPrefix("Save file " + SavePath() + " cannot be loaded (it is larger than " +
                                 std::to_string(limit) + " bytes)"))
      << testing::PrintToString(log.Texts());
  EXPECT_EQ(Files::ReadAll(SavePath() + ".damaged"), bytes);
}

// What the game writes it can read back: a profile too large for the next start is not
// written over the last good file.
TEST_F(ProfileTest, AProfileTooLargeToLoadIsNotSavedAndTheFileBeforeItStays) {
  PlayerData* pd = MakeProfile();
  // Each level gets a record, which makes this the longest level list the profile can build
  // through LevelDataFor.
  for (int i = 0; i < PlayerData::LevelCount(); ++i) pd->LevelDataFor(i)->bestCoins = 7;
  pd->SetCoins(5);
  const auto full = Files::ReadAll(SavePath());
  ASSERT_TRUE(full);
  EXPECT_LE(full->size(), PlayerData::MaxSaveFileBytes()) << "every level's record fits";
  // The device id alone is now as long as the whole limit, so the header and the other fields take
  // the encoded profile over it. The assignment itself saves nothing; the attempt comes with
  // SetCoins(6).
  pd->data.deviceId.assign(PlayerData::MaxSaveFileBytes(), 'x');
  LogCapture log;
  pd->SetCoins(6);
  EXPECT_TRUE(log.ContainsPrefix("The profile has grown to ")) << testing::PrintToString(log.Texts());
  EXPECT_EQ(Files::ReadAll(SavePath()), full);
}

TEST_F(ProfileTest, DecodeRejectsCountsLongerThanTheFile) {
  PlayerData::Data d;
  d.deviceId = "abc";
  std::string bytes = PlayerData::Encode(d);
  // A huge device-id length with a matching checksum: the length check, not an allocation,
  // must stop it.
  size_t lenAt = 16 + 7 * 4;
  // The payload starts at byte 16, and seven four-byte fields precede the length, which puts it at
  // byte 44. Setting its top byte turns the 3 for "abc" into 0x7f000003, about 2.1 billion.
  bytes[lenAt + 3] = '\x7f';
  // The checksum is computed again over the changed payload and written to bytes 12 to 15, low
  // byte first. Without this, decoding would stop at the checksum and not reach the length.
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data() + 16), static_cast<uInt>(bytes.size() - 16));
  for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
  PlayerData::Data probe;
  std::string reason;
  EXPECT_FALSE(PlayerData::Decode(bytes, probe, &reason));
  EXPECT_NE(reason.find("longer than the file"), std::string::npos) << reason;
}

// A save killed at any moment leaves either the old or the new profile readable.
TEST_F(ProfileTest, SaveKilledAtAnyMomentLeavesAReadableProfile) {
  PlayerData* pd = MakeProfile();
  pd->data = RichRecord();
  // Saves a complete file before the first fork, so a child killed before its first save still
  // leaves something to read.
  pd->SetCoins(0);
  for (int round = 0; round < 25; ++round) {
    // The child works on its own copy of memory. The parent's record keeps its three counts, so
    // each round starts from the same point.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Each save writes a bigger record, so torn writes would show.
      for (int i = 1;; ++i) {
        // After pass i the record holds 3 + i counts and i coins, the relation checked below. The
        // loop has no exit; only the kill ends the child.
        pd->data.powerupBuysKeys.push_back("k" + std::to_string(i));
        pd->data.powerupBuysCounts.push_back(i);
        pd->SetCoins(i);
      }
    }
    // The delay grows from 200 to 3800 microseconds over the 25 rounds, so the kill lands at
    // different points of a save.
    usleep(static_cast<useconds_t>(200 + round * 150));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is gone, so the file can no longer change while it is read.
    waitpid(child, &status, 0);
    auto bytes = Files::ReadAll(SavePath());
    ASSERT_TRUE(bytes.has_value());
    PlayerData::Data back;
    std::string reason;
    ASSERT_TRUE(PlayerData::Decode(*bytes, back, &reason)) << "round " << round << ": " << reason;
    EXPECT_EQ(back.deviceId, RichRecord().deviceId);
    // A file made of parts from two saves would break this relation even if it decoded.
    EXPECT_EQ(static_cast<int>(back.powerupBuysCounts.size()), 3 + back.coins);
  }
}

TEST_F(ProfileTest, DuplicateStandsDownWithoutTouchingTheRecord) {
  PlayerData* pd = MakeProfile();
  pd->SetCoins(42);
  LogCapture log;
  GameObject* other = GameObject::Create("Other");
  // Adding the component while pd exists makes it stand down at once, before a frame runs.
  PlayerData* dup = other->AddComponent<PlayerData>();
  EXPECT_TRUE(log.Contains("PlayerData Destroy"));
  EXPECT_FALSE(dup->Alive());
  Step();
  EXPECT_EQ(PlayerData::Instance(), pd);
  EXPECT_EQ(pd->data.coins, 42);
  PlayerData::Data onDisk;
  // Destroying a profile normally saves it. If the duplicate did so too, its own record would
  // replace the 42 coins in the file.
  ASSERT_TRUE(PlayerData::Decode(*Files::ReadAll(SavePath()), onDisk, nullptr));
  EXPECT_EQ(onDisk.coins, 42);
}

TEST_F(ProfileTest, LevelRecordsAreCreatedUpToTheIndexOnly) {
  PlayerData* pd = MakeProfile();
  EXPECT_EQ(pd->LevelDataFor(-1), nullptr);
  EXPECT_TRUE(pd->data.levels.empty());
  ASSERT_NE(pd->LevelDataFor(4), nullptr);
  ASSERT_EQ(pd->data.levels.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pd->data.levels[i].index, i);
  // An index that already has a record neither appends one nor shortens the list.
  pd->LevelDataFor(2);
  EXPECT_EQ(pd->data.levels.size(), 5u);
}

// An index read from damaged data (a hand-off, a preference, an event) never makes records
// past the levels the chapters hold, whoever asks.
TEST_F(ProfileTest, NoRecordIsMadeForAnIndexOutsideTheChapters) {
  PlayerData* pd = MakeProfile();
  const int count = PlayerData::LevelCount();
  ASSERT_EQ(count, 84);
  // The list holds the first index past the end, its neighbour, far larger values up to the
  // largest 32-bit int, where adding one would overflow, and a negative.
  for (int index : {count, count + 1, 40000, 2000000000, INT32_MAX, -2}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(pd->LevelDataFor(index), nullptr);
    pd->LevelStarted(index);
    EventDispatcher::EmitLevelFinished(index, 100, 3);
    EventDispatcher::EmitLoseLife(index);
    pd->SeenTutorial(index);
    pd->SeenDialog(index);
    // ReceivedDiamonds takes no level, so the bad index is put where the profile keeps the current
    // one.
    pd->currentLevelIndex = index;
    pd->ReceivedDiamonds(1);
    EXPECT_TRUE(pd->data.levels.empty());
  }
  // Index 83 is the last valid one, and asking for it fills in the records from 0 to 83.
  ASSERT_NE(pd->LevelDataFor(count - 1), nullptr);
  EXPECT_EQ(static_cast<int>(pd->data.levels.size()), count);
  EXPECT_EQ(pd->LevelDataFor(count), nullptr);
  EXPECT_EQ(static_cast<int>(pd->data.levels.size()), count);
}

TEST_F(ProfileTest, ResetLeavesAFreshProfileAndAnEmptyStore) {
  PlayerData* pd = MakeProfile();
  pd->data = RichRecord();
  Prefs::SetFloat("music_volume", 0.2f);
  Prefs::SetInt("Chapter28-locked", 0);
  pd->Reset();
  // A reset profile equals a first run: defaults plus the device id, which is filled in again and
  // not left empty.
  PlayerData::Data fresh;
  fresh.deviceId = "test-device";
  EXPECT_EQ(pd->data, fresh);
  EXPECT_FALSE(Prefs::HasKey("music_volume"));
  EXPECT_FALSE(Prefs::HasKey("Chapter28-locked"));
  PlayerData::Data onDisk;
  ASSERT_TRUE(PlayerData::Decode(*Files::ReadAll(SavePath()), onDisk, nullptr));
  EXPECT_EQ(onDisk, fresh);
}

TEST_F(ProfileTest, DestructionSavesUnsavedChanges) {
  PlayerData* pd = MakeProfile();
  pd->SetLifes(1);  // the lives setter alone does not save
  // Makes records 0 to 3 and counts a failure on the last. It takes no life, since that happens
  // when a level starts, so lives stay at 1.
  pd->LoseLife(3);
  DestroyProfile(pd);
  PlayerData::Data onDisk;
  ASSERT_TRUE(PlayerData::Decode(*Files::ReadAll(SavePath()), onDisk, nullptr));
  EXPECT_EQ(onDisk.lifes, 1);
  ASSERT_EQ(onDisk.levels.size(), 4u);
  EXPECT_EQ(onDisk.levels[3].failedCount, 1);
}

TEST_F(ProfileTest, CheatAddsCurrencyAndOneLife) {
  PlayerData* pd = MakeProfile();
  // Leaves room below the maximum of 3, so the added life shows.
  pd->data.lifes = 1;
  int coinEvents = 0;
  pd->CoinsChanged.Subscribe(this, [&](int) { ++coinEvents; });
  pd->Cheat();
  EXPECT_EQ(pd->coins(), 10000);
  EXPECT_EQ(pd->diamonds(), 1);
  EXPECT_EQ(pd->lifes(), 2);
  EXPECT_EQ(coinEvents, 1);
}

}  // namespace
}  // namespace velmora::test
