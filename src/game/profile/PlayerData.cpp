/*
 * Holds the player's profile and keeps it in a checksummed save file. Awake settles the single
 * instance, loads the file and subscribes to play events, whose handlers update data; Save writes
 * the record out whole. Purchases go from BuyPowerup through a pending key in the preferences to
 * Reward and ApplyReward, and a watched advertisement enters the same path at Reward. A
 * DurableStep holds back profile writes while it is open and writes preferences and profile at its
 * end. Lives recharge in Update, counted from lastLiveEvent, where 0 means that no recharge runs.
 */
#include "game/profile/PlayerData.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/DateTime.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Prefs.h"
#include "engine/BuildSettings.h"
#include "engine/Time.h"
#include "engine/net/HttpRequest.h"
#include "engine/os/OS.h"
#include "game/ads/AdManager.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameManager.h"
#include "game/play/LevelHandOff.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(PlayerData);

// Awake and Reset ask this function for the id, so a replacement has to be set before either runs.
std::function<std::string()> PlayerData::deviceIdSource = [] { return OS::DeviceUniqueIdentifier(); };
Ref<PlayerData> PlayerData::_instance;

namespace {
// Nearest whole number, halves to the even neighbour, whatever the FPU rounding mode is.
int RoundHalfEven(double x) {
  double f = std::floor(x);
  double d = x - f;
  // A half goes to the even side: 2.5 has f = 2 and stays 2, while 3.5 has f = 3 and becomes 4.
  double r = d > 0.5 ? f + 1 : d < 0.5 ? f : (std::fmod(f, 2.0) == 0 ? f : f + 1);
  return static_cast<int>(std::clamp(r, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// A level from outside the chapters (tried from the editor, or the player's own) is the
// player's own business: nothing it does reaches the profile.
bool FromOutside(const char* what) {
  // True tells the calling handler to return before it changes anything.
  if (!GameManager::PlayingOutside()) return false;
  Log::Info(std::string("PlayerData: ") + what + " in a level from outside the chapters, not kept");
  return true;
}
}  // namespace

// ─── Instance and lifecycle ─────────────────────────────────────────────────────────────────

PlayerData* PlayerData::Instance() { return _instance.Get(); }

// A duplicate has to answer false, because its OnDestroy calls Save too and would otherwise write
// a record it never loaded.
bool PlayerData::IsInstance() const { return !duplicate_ && _instance.Get() == this; }

void PlayerData::Awake() {
  Log::Info("PlayerData AWAKE");
  if (!_instance) {
    _instance = this;
  } else if (_instance.Get() != this) {
    Log::Info("PlayerData Destroy");
    // The early return leaves a duplicate with no file path, no loaded data and no play event
    // subscriptions; this flag makes Start pass over it as well.
    duplicate_ = true;
    Destroy(this);
    return;
  }
  saveFilePath = Files::DataDir() + "/" + saveFileName;
  Log::Info("Loading player data");
  // Set before Load so that a first run has an id; a file that loads replaces the whole record,
  // the id included.
  data.deviceId = deviceIdSource();
  Load();

  powerups.clear();
  for (const Powerup* p : Powerup::LoadAll()) {
    if (p->prefsKey.empty()) {
      Log::Warning("A Powerup asset has no key; it is left out of the item table");
      continue;
    }
    if (!powerups.emplace(p->prefsKey, p).second)
      Log::Warning("Two Powerup assets share the key " + p->prefsKey + "; the first one is kept");
  }

  // Subscribed only after Load, so that no event changes a record that is about to be replaced.
  EventDispatcher::LevelFinished.Subscribe(this, &PlayerData::StoreCoins);
  EventDispatcher::LevelStarted.Subscribe(this, &PlayerData::LevelStarted);
  EventDispatcher::LoseLife.Subscribe(this, &PlayerData::LoseLife);
  EventDispatcher::ReceivedDiamonds.Subscribe(this, &PlayerData::ReceivedDiamonds);
  EventDispatcher::ReceivedExtraCoins.Subscribe(this, &PlayerData::ReceivedExtraCoins);
}

void PlayerData::Start() {
  if (duplicate_) return;
  SubscribeRewardSuccess(true);
  // Listeners that subscribed before this point get the loaded values now. Diamonds also reads the
  // profile in its own Start, which covers the other order.
  DiamondsChanged.Raise(data.diamonds);
  CoinsChanged.Raise(data.coins);
  LifesChanged.Raise(data.lifes);
}

void PlayerData::OnDestroy() {
  EventDispatcher::LevelFinished.Unsubscribe(this, &PlayerData::StoreCoins);
  EventDispatcher::LevelStarted.Unsubscribe(this, &PlayerData::LevelStarted);
  EventDispatcher::LoseLife.Unsubscribe(this, &PlayerData::LoseLife);
  EventDispatcher::ReceivedDiamonds.Unsubscribe(this, &PlayerData::ReceivedDiamonds);
  EventDispatcher::ReceivedExtraCoins.Unsubscribe(this, &PlayerData::ReceivedExtraCoins);
  SubscribeRewardSuccess(false);
  Save();
}

void PlayerData::SubscribeRewardSuccess(bool on) {
  AdManager* ads = AdManager::Instance();
  // Does nothing when the state already matches, so a repeated call cannot subscribe Reward twice.
  // Without an ad manager the flag stays as it is, and a later call can still subscribe.
  if (!ads || on == rewardSubscribed_) return;
  if (on)
    ads->RewardSuccess.Subscribe(this, &PlayerData::Reward);
  else
    ads->RewardSuccess.Unsubscribe(this, &PlayerData::Reward);
  rewardSubscribed_ = on;
}

// ─── Save file ──────────────────────────────────────────────────────────────────────────────
// Layout: "VLMP", u32 format version, u32 payload length, u32 CRC-32 of the payload, payload.
// Payload: the record's fields in order; ints little-endian 32-bit, the float as its IEEE
// bits, bools one byte (0 or 1), strings and lists a u32 count first.

namespace {
constexpr char kMagic[4] = {'V', 'L', 'M', 'P'};
constexpr uint32_t kVersion = 1;
// Four bytes of magic and three 32-bit numbers: 4 + 3 * 4 = 16.
constexpr size_t kHeader = 16;

struct Writer {
  std::string out;
  void U32(uint32_t v) {
    // Shifting, rather than copying memory, gives the same byte order on every machine: 0x01020304
    // is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  }
  void I32(int v) { U32(static_cast<uint32_t>(v)); }
  void F32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    U32(bits);
  }
  void Bool(bool b) { out.push_back(b ? 1 : 0); }
  void Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    out += s;
  }
};

// Reads fields back from the bytes between pos and end. Each read first checks that enough bytes
// are left and answers false if not, so reads can be chained with &&, and error keeps the first
// reason. The string is held by reference and has to outlive the reader.
struct Reader {
  const std::string& in;
  size_t pos;
  size_t end;
  std::string error;
  bool Fail(const char* why) {
    if (error.empty()) error = why;
    return false;
  }
  bool U32(uint32_t& v) {
    if (end - pos < 4) return Fail("the record is truncated");
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[pos + i])) << (8 * i);
    pos += 4;
    return true;
  }
  bool I32(int& v) {
    uint32_t u;
    if (!U32(u)) return false;
    v = static_cast<int>(u);
    return true;
  }
  bool F32(float& f) {
    uint32_t u;
    if (!U32(u)) return false;
    std::memcpy(&f, &u, 4);
    return true;
  }
  bool Bool(bool& b) {
    if (end - pos < 1) return Fail("the record is truncated");
    unsigned char c = static_cast<unsigned char>(in[pos++]);
    if (c > 1) return Fail("a flag holds neither 0 nor 1");
    b = c == 1;
    return true;
  }
  // A count can never exceed what is left, so a damaged count cannot ask for a huge buffer.
  bool Count(uint32_t& n, size_t minBytesEach) {
    if (!U32(n)) return false;
    // Dividing what is left avoids a product that could overflow. With 10 bytes left and 4 bytes
    // per entry, a count of 2 passes and 3 is refused.
    if (minBytesEach > 0 && n > (end - pos) / minBytesEach) return Fail("a list or text is longer than the file");
    return true;
  }
  bool Str(std::string& s) {
    uint32_t n;
    if (!Count(n, 1)) return false;
    s.assign(in, pos, n);
    pos += n;
    return true;
  }
};

// ReadLevel has to read the same fields in the same order, and kLevelBytes has to match their
// total size. A change of layout needs a new kVersion, or files already written would be misread.
void WriteLevel(Writer& w, const PlayerData::LevelData& l) {
  w.Bool(l.tutorialShown);
  w.I32(l.index);
  w.I32(l.bestCoins);
  w.I32(l.stars);
  w.I32(l.failedCount);
  w.I32(l.winCount);
  w.I32(l.lastStartedTime);
  w.I32(l.totalPlayTime);
  w.Bool(l.diamondCaught);
  w.Bool(l.seenWelcome);
}
// Three flags of one byte and seven ints of four bytes: 31 bytes per level.
constexpr size_t kLevelBytes = 3 + 7 * 4;

bool ReadLevel(Reader& r, PlayerData::LevelData& l) {
  return r.Bool(l.tutorialShown) && r.I32(l.index) && r.I32(l.bestCoins) && r.I32(l.stars) && r.I32(l.failedCount) &&
         r.I32(l.winCount) && r.I32(l.lastStartedTime) && r.I32(l.totalPlayTime) && r.Bool(l.diamondCaught) &&
         r.Bool(l.seenWelcome);
}

uint32_t Crc(const char* p, size_t n) {
  uLong c = crc32(0L, Z_NULL, 0);
  while (n > 0) {
    // zlib takes the length as a uInt, which can be narrower than size_t, so long input goes in
    // pieces of at most 1 GiB. Passing the running value on gives the same checksum as one call
    // over everything.
    uInt chunk = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
    c = crc32(c, reinterpret_cast<const Bytef*>(p), chunk);
    p += chunk;
    n -= chunk;
  }
  return static_cast<uint32_t>(c);
}
}  // namespace

size_t PlayerData::MaxSaveFileBytes() {
  // The fixed allowance grows by 31 bytes per level, so 100 levels add 3100. Load and Save use the
  // same limit: what Save agrees to write, Load agrees to read, as long as the level count does
  // not shrink.
  return maxSaveFileBytes + static_cast<size_t>(std::max(0, LevelCount())) * kLevelBytes;
}

std::string PlayerData::Encode(const Data& d) {
  // The payload is built before the header, which needs its length and checksum. Decode reads the
  // fields in exactly this order.
  Writer p;
  p.I32(d.age);
  p.I32(d.coins);
  p.I32(d.diamonds);
  p.I32(d.lifes);
  p.I32(d.maxLifes);
  p.F32(d.lastLogin);
  p.I32(d.lastLiveEvent);
  p.Str(d.deviceId);
  p.U32(static_cast<uint32_t>(d.powerupBuysKeys.size()));
  for (const std::string& k : d.powerupBuysKeys) p.Str(k);
  p.U32(static_cast<uint32_t>(d.powerupBuysCounts.size()));
  for (int c : d.powerupBuysCounts) p.I32(c);
  p.U32(static_cast<uint32_t>(d.levels.size()));
  for (const LevelData& l : d.levels) WriteLevel(p, l);

  Writer h;
  h.out.append(kMagic, 4);
  h.U32(kVersion);
  h.U32(static_cast<uint32_t>(p.out.size()));
  h.U32(Crc(p.out.data(), p.out.size()));
  return h.out + p.out;
}

// Checks version, length and checksum before it reads a field, and fills a local record, so out
// stays untouched unless everything passes. The reason pointer may be null.
bool PlayerData::Decode(const std::string& bytes, Data& out, std::string* reason) {
  auto fail = [&](const std::string& why) {
    if (reason) *reason = why;
    return false;
  };
  if (bytes.size() < kHeader) return fail("the file is truncated");
  if (std::memcmp(bytes.data(), kMagic, 4) != 0) return fail("it is not a profile file");
  Reader h{bytes, 4, kHeader, {}};
  uint32_t version = 0, length = 0, crc = 0;
  // These three results can be ignored: the size check above guarantees all 16 header bytes.
  h.U32(version);
  h.U32(length);
  h.U32(crc);
  if (version != kVersion) return fail("unknown format version " + std::to_string(version));
  // The size is at least kHeader here, so the unsigned subtraction cannot wrap. A file of 100
  // bytes has to state a length of 84.
  if (bytes.size() - kHeader < length) return fail("the file is truncated");
  if (bytes.size() - kHeader > length) return fail("the file has bytes after the record");
  if (Crc(bytes.data() + kHeader, length) != crc) return fail("the checksum does not match");

  Reader r{bytes, kHeader, bytes.size(), {}};
  Data d;
  uint32_t n = 0;
  // The key list is counted with at least 4 bytes per entry, because even an empty text stores its
  // length.
  bool ok = r.I32(d.age) && r.I32(d.coins) && r.I32(d.diamonds) && r.I32(d.lifes) && r.I32(d.maxLifes) &&
            r.F32(d.lastLogin) && r.I32(d.lastLiveEvent) && r.Str(d.deviceId) && r.Count(n, 4);
  if (ok) {
    d.powerupBuysKeys.resize(n);
    for (std::string& k : d.powerupBuysKeys) ok = ok && r.Str(k);
  }
  ok = ok && r.Count(n, 4);
  if (ok) {
    d.powerupBuysCounts.resize(n);
    for (int& c : d.powerupBuysCounts) ok = ok && r.I32(c);
  }
  ok = ok && r.Count(n, kLevelBytes);
  if (ok) {
    d.levels.resize(n);
    for (LevelData& l : d.levels) ok = ok && ReadLevel(r, l);
  }
  if (!ok) return fail(r.error);
  // The checksum only shows that the bytes are as written; this catches a payload that is longer
  // than its fields.
  if (r.pos != r.end) return fail("the record is followed by stray bytes");
  // BuyCountRef and GetPowerupBuyCount use one index for both lists, so a shorter count list would
  // be read past its end.
  if (d.powerupBuysKeys.size() != d.powerupBuysCounts.size()) return fail("the item lists differ in length");
  // JSON, and so the statistics upload, has no form for these.
  if (!std::isfinite(d.lastLogin)) return fail("member lastLogin is not a finite number");
  out = std::move(d);
  return true;
}

void PlayerData::Load() {
  if (!IsInstance()) {
    Log::Info("PlayerData: not loading data");
    return;
  }
  data.levels.clear();
  // No file is the normal first run: the defaults and the device id from Awake stay in place.
  if (!Files::Exists(saveFilePath)) return;
  std::string reason;
  if (auto bytes = Files::ReadAll(saveFilePath, MaxSaveFileBytes(), &reason)) {
    Data loaded;
    if (Decode(*bytes, loaded, &reason)) {
      data = std::move(loaded);
      return;
    }
  } else {
    reason = "it " + reason;
  }
  // Never let the next save overwrite the player's only copy: set it aside first.
  std::optional<std::string> moved = Files::MoveAside(saveFilePath, ".damaged");
  std::string aside = moved ? *moved : Files::FreeAsideName(saveFilePath, ".damaged");
  bool kept = moved.has_value();
  // The move failed, so a copy is tried; once that is written, the next save may replace the
  // original. If the file cannot be read or copied either, saveBlocked_ turns every later Save
  // into a no-op.
  if (!kept) {
    auto bytes = Files::ReadAll(saveFilePath, MaxSaveFileBytes(), nullptr);
    kept = bytes && Files::WriteAtomic(aside, *bytes);
  }
  if (kept) {
    Log::Warning("Save file " + saveFilePath + " cannot be loaded (" + reason + "); moved aside as " + aside +
                 ", starting from the defaults");
  } else {
    saveBlocked_ = true;
    Log::Warning("Save file " + saveFilePath + " cannot be loaded (" + reason +
                 ") nor set aside; starting from the defaults and leaving the file untouched");
  }
}

void PlayerData::Save() {
  if (!IsInstance()) {
    Log::Info("PlayerData: not saving data");
    return;
  }
  if (saveBlocked_) return;
  // Inside a DurableStep the write is only noted; the end of the outermost step carries it out
  // once, however many saves were asked for.
  if (durableDepth_ > 0) {
    saveHeld_ = true;
    return;
  }
  const std::string bytes = Encode(data);
  // A file the next start would refuse would cost the player every result in it.
  if (bytes.size() > MaxSaveFileBytes()) {
    Log::Warning("The profile has grown to " + std::to_string(bytes.size()) + " bytes, more than a save file may hold (" +
                 std::to_string(MaxSaveFileBytes()) + "); the previous save file is kept");
    return;
  }
  if (!Files::WriteAtomic(saveFilePath, bytes)) Log::Warning("The profile could not be saved; the previous save file is kept");
}

// Steps nest by counting. A coin purchase opens one in BuyPowerup and a second in Reward, so the
// depth goes 1, 2, 1, 0, and the disk is written only on reaching 0.
PlayerData::DurableStep::DurableStep(PlayerData* pd) : pd_(pd) {
  if (pd_) ++pd_->durableDepth_;
}

PlayerData::DurableStep::~DurableStep() {
  if (pd_ && --pd_->durableDepth_ > 0) return;
  // Preferences go to disk before the profile, and a failure here does not hold the profile back.
  // A step made with a null profile skips the counting and still writes the preferences.
  if (!Prefs::Save())
    Log::Warning("The preferences could not be saved; what was just paid or used may count again after a crash");
  if (pd_ && pd_->saveHeld_) {
    // The depth is already 0 here, so this Save writes at once instead of being held again.
    pd_->saveHeld_ = false;
    pd_->Save();
  }
}

void PlayerData::CreateLevelDataIfNeeded(int index) {
  // Records exist for the chapters' levels only: an index read from damaged data makes none.
  if (!HoldsLevel(index)) return;
  // Fills the gap as well, so that a record's position equals its level index: with 2 records and
  // index 5, records 2, 3, 4 and 5 are added.
  while (static_cast<long long>(data.levels.size()) <= index) {
    LevelData l;
    l.index = static_cast<int>(data.levels.size());
    data.levels.push_back(l);
  }
}

// ─── Age, reset, cheat ──────────────────────────────────────────────────────────────────────

void PlayerData::SetAge(int value) {
  Log::Info("PlayerData.SetAge " + std::to_string(value));
  data.age = value;
  Save();
}

void PlayerData::Reset() {
  Log::Info("RESET Playerdata");
  data = Data{};
  Log::Info("Lifes: " + std::to_string(data.lifes) + ", maxlifes: " + std::to_string(data.maxLifes));
  // The fresh record has lost the id along with the rest, so it is asked for again, as in Awake.
  data.deviceId = deviceIdSource();
  data.levels.clear();
  // This reaches beyond the profile: the powerups held and the daily reward's login streak are
  // preferences too.
  Prefs::DeleteAll();
  Save();
}

void PlayerData::Cheat() {
  Log::Info("CHEAT");
  SetCoins(AddSaturating(data.coins, 10000));
  SetDiamonds(AddSaturating(data.diamonds, 1));
  if (data.maxLifes >= 1 && data.lifes < data.maxLifes) data.lifes += 1;
}

// ─── Lives ──────────────────────────────────────────────────────────────────────────────────

void PlayerData::SetLifes(int value) {
  Log::Info("PlayerData set lifes to: " + std::to_string(value));
  // A negative maximum means unlimited lives: the value asked for is ignored and the count follows
  // the maximum.
  if (data.maxLifes < 0) {
    data.lifes = data.maxLifes;
    LifesChanged.Raise(data.lifes);
    return;
  }
  if (value == data.lifes) return;
  data.lifes = std::clamp(value, 0, data.maxLifes);
  // The recharge clock starts with the first missing life and is not restarted by the next loss,
  // so time already waited counts. With a maximum of 3, going from 3 to 2 starts it and going on
  // to 1 leaves it running.
  if (data.lifes < data.maxLifes && data.lastLiveEvent == 0) data.lastLiveEvent = CurrentTime();
  if (data.lifes == data.maxLifes) data.lastLiveEvent = 0;
  LifesChanged.Raise(data.lifes);
}

void PlayerData::Update() {
  if (data.lastLiveEvent == 0) return;
  if (static_cast<long long>(CurrentTime()) - data.lastLiveEvent >= recoverLifeTimeSec) {
    // Moves the start on by exactly one period, not to the present, so the remainder counts
    // towards the next life. After two and a half periods with several lives missing, two updates
    // give one life each and half a period stays on the clock. This has to come before SetLifes,
    // which resets the start to 0 when the lives are full.
    data.lastLiveEvent = AddSaturating(data.lastLiveEvent, recoverLifeTimeSec);
    SetLifes(AddSaturating(data.lifes, 1));
  }
}

float PlayerData::NextLifeIn() const {
  if (data.lastLiveEvent == 0) return 0;
  // Added up in long long, since start time plus period can pass the int range. A life that is due
  // but not yet given by Update makes the answer 0 or negative.
  return static_cast<float>(static_cast<long long>(recoverLifeTimeSec) + data.lastLiveEvent - CurrentTime());
}

// ─── Currencies, purchases and rewards ──────────────────────────────────────────────────────

void PlayerData::SetCoins(int value) {
  // Changed before the event is raised, so that a listener reading the profile sees the new total.
  data.coins = value;
  CoinsChanged.Raise(value);
  Save();
}

void PlayerData::SetDiamonds(int value) {
  data.diamonds = value;
  DiamondsChanged.Raise(value);
  Save();
}

void PlayerData::ReceivedExtraCoins(int amount) {
  if (FromOutside("extra coins")) return;
  SetCoins(AddSaturating(data.coins, amount));
}

void PlayerData::ReceivedDiamonds(int amount) {
  if (FromOutside("a diamond")) return;
  data.diamonds = AddSaturating(data.diamonds, amount);
  Log::Info("Received " + std::to_string(amount) + " diamond(s), current level index: " +
            std::to_string(currentLevelIndex));
  if (LevelData* l = LevelDataFor(currentLevelIndex)) l->diamondCaught = true;
  Save();
}

// Finds the purchase count of a key and adds a row of 0 for a new one; both lists grow together
// because they share an index. The reference holds only until another key is added, since
// push_back may move the counts.
int& PlayerData::BuyCountRef(const std::string& key) {
  auto it = std::find(data.powerupBuysKeys.begin(), data.powerupBuysKeys.end(), key);
  if (it == data.powerupBuysKeys.end()) {
    Log::Info("Add powerup to buys with 0: " + key);
    data.powerupBuysKeys.push_back(key);
    data.powerupBuysCounts.push_back(0);
    return data.powerupBuysCounts.back();
  }
  return data.powerupBuysCounts[static_cast<size_t>(it - data.powerupBuysKeys.begin())];
}

bool PlayerData::BuyPowerup(const Powerup* item) {
  if (!item) {
    Log::Warning("Can't buy invalid powerup!");
    return false;
  }
  Log::Info("Buy powerup: " + item->prefsKey);
  // Called only to make the row, which stays even if the payment is refused.
  BuyCountRef(item->prefsKey);
  // What was pending before this attempt comes back if the payment fails, so that an unpaid
  // item is never granted by the next rewarded advertisement.
  bool hadPending = Prefs::HasKey(prefsRewardKey);
  std::string pending = Prefs::GetString(prefsRewardKey, "");
  auto refuse = [&] {
    if (hadPending)
      Prefs::SetString(prefsRewardKey, pending);
    else
      Prefs::DeleteKey(prefsRewardKey);
    return false;
  };
  // Reward takes the item from this key and not from an argument, because after an advertisement
  // it is called later by an event. The key therefore has to be set before any of the payment
  // paths below.
  Prefs::SetString(prefsRewardKey, item->prefsKey);
  // A skip of a level the chapters do not hold would only make records: refused before payment.
  if (item->prefsKey == "powerup_skip_level" && !SkippableLevel(Prefs::GetInt("currentlevelindex", 0))) return refuse();
  switch (item->currency) {
    case Powerup::Currency::Coin: {
      if (data.coins < item->price) return refuse();
      // Opened before paying, so that the lower total is not saved on its own before the item has
      // been granted.
      DurableStep step(this);
      SetCoins(AddSaturating(data.coins, -static_cast<long long>(item->price)));
      Reward();
      return true;
    }
    case Powerup::Currency::Diamond: {
      if (data.diamonds < item->price) return refuse();
      DurableStep step(this);
      SetDiamonds(AddSaturating(data.diamonds, -static_cast<long long>(item->price)));
      Reward();
      return true;
    }
    case Powerup::Currency::Ad:
      if (AdManager* ads = AdManager::Instance()) {
        // The reward follows when the advertisement has been watched to the end.
        ads->ShowRewarded();
        // True means here that an advertisement was asked for, not that the item was granted; the
        // pending key stays set for Reward.
        return true;
      }
      Log::Info("No ad manager to show a rewarded advertisement for " + item->prefsKey);
      return refuse();
  }
  return refuse();
}

void PlayerData::Reward() {
  std::string key = Prefs::GetString(prefsRewardKey, "");
  // Raised before the key is looked up, so listeners can also receive a key that names no known
  // powerup.
  Rewarded.Raise(key);
  Log::Info("Reward purchased: " + key);
  auto it = powerups.find(key);
  if (it == powerups.end() || !it->second) {
    Log::Info("Invalid reward, escaping");
    return;
  }
  Log::Info("PLAYERDATA: Reward OK! saved key: " + key);
  {
    DurableStep step(this);
    Prefs::SetString(prefsRewardKey, "");
    int& count = BuyCountRef(key);
    // Counted before ApplyReward, which derives the new maximum of lives from this number.
    count = AddSaturating(count, 1);
    ApplyReward(key, *it->second);
    // One more waiting to be used: a level start takes one of each powerup held, not all.
    Prefs::SetInt(key, AddSaturating(PowerupsHeld(key), 1));
    Save();
  }
  // The inner step has closed by now. After an advertisement the purchase has therefore been
  // written, while in a coin or diamond purchase the outer step of BuyPowerup still holds the
  // writes back.
  EventDispatcher::EmitPurchaseMade();
  Log::Info("Purchase reward completed");
}

void PlayerData::ApplyReward(const std::string& key, const Powerup& item) {
  if (key == "shop_coins_500" || key == "shop_coins_10k" || key == "shop_coins_100k") {
    Log::Info("COINS PURCHASED: " + key);
    // The amount comes from the asset's data value, rounded to a whole number; AddSaturating then
    // keeps the total from wrapping.
    SetCoins(AddSaturating(data.coins, RoundHalfEven(item.data)));
  } else if (key == "shop_10_diamonds" || key == "shop_25_diamonds" || key == "shop_50_diamonds" ||
             key == "shop_100_diamonds") {
    Log::Info("DIAMONDS PURCHASED: " + key);
    SetDiamonds(AddSaturating(data.diamonds, RoundHalfEven(item.data)));
  } else if (key == "shop_4_lifes") {
    Log::Info("Max life increase PURCHASED: " + key);
    // Derived from the purchase count, which Reward has already raised: the first purchase gives 3
    // + 1 = 4, the second 5. The maximum has to rise before SetLifes, or its clamp would keep a
    // full row at the old limit.
    data.maxLifes = AddSaturating(3, GetPowerupBuyCount(key));
    SetLifes(AddSaturating(data.lifes, 1));
  } else if (key == "shop_infinite_hearts") {
    Log::Info("Infinite lifes PURCHASED: " + key);
    data.lifes = -1;
    data.maxLifes = -1;
    // No recharge runs for infinite lives; a stale one would tick every hour for nothing.
    data.lastLiveEvent = 0;
    LifesChanged.Raise(-1);
  } else if (key == "shop_one_life_recharge") {
    Log::Info("Recover 1 life PURCHASED: " + key);
    // With no life missing, the clamp in SetLifes makes this add nothing. Unlimited lives, stored
    // as -1, are left alone.
    if (data.lifes >= 0) SetLifes(AddSaturating(data.lifes, 1));
  } else if (key == "shop_all_life_recharge") {
    if (data.lifes >= 0) SetLifes(data.maxLifes);
  } else if (key == "powerup_skip_level") {
    Log::Info("Skip level PURCHASED: " + key);
    int i = Prefs::GetInt("currentlevelindex", 0);
    // Tested again because the reward of an advertisement comes some time after the test in
    // BuyPowerup, and the stored index may have changed since.
    if (!SkippableLevel(i)) return;
    int best = 0, stars = 0;
    if (const LevelData* r = LevelDataFor(i)) {
      best = r->bestCoins;
      stars = r->stars;
    }
    // A skip is stored as a win. A level never won gets 1 coin, enough for CurrentLevel to look
    // past it, while a level with a best of 40 keeps 40 and pays nothing more. StoreCoins also
    // raises winCount and, with limited lives, gives one back.
    StoreCoins(i, std::max(best, 1), std::max(stars, 0));
    LevelSkipped.Raise();
  }
}

bool PlayerData::SkippableLevel(int index) {
  if (HoldsLevel(index)) return true;
  const int count = LevelCount();
  Log::Warning("No level " + std::to_string(index) + " to skip: \"currentlevelindex\" is outside the chapters' levels (0 to " +
               std::to_string(count - 1) + ")");
  return false;
}

// Answers how often the item was bought in all, not how many are left; that is PowerupsHeld.
// Unlike BuyCountRef it adds no row for an unknown key.
int PlayerData::GetPowerupBuyCount(const std::string& key) const {
  auto it = std::find(data.powerupBuysKeys.begin(), data.powerupBuysKeys.end(), key);
  if (it == data.powerupBuysKeys.end()) return 0;
  return data.powerupBuysCounts[static_cast<size_t>(it - data.powerupBuysKeys.begin())];
}

int PlayerData::PowerupsHeld(const std::string& key) { return std::max(0, Prefs::GetInt(key, 0)); }

bool PlayerData::KeptUntilUsed(std::string_view key) {
  // A level skip takes effect at once in ApplyReward, so it is not one of the items that wait for
  // use.
  return key.starts_with("powerup_") && key != "powerup_skip_level";
}

bool PlayerData::UsePowerup(const std::string& key) {
  const int value = Prefs::GetInt(key, 0);
  Log::Info("Use powerup: " + key + " available: " + std::to_string(value));
  if (value == 0) return false;
  // On disk before the level can be played with it: a crash must not give a second use.
  DurableStep step(this);
  // A count of 3 becomes 2 and answers true. A negative count is put back to 0 and answers false.
  // The step writes the new number as the method returns.
  Prefs::SetInt(key, value > 0 ? value - 1 : 0);
  return value > 0;
}

// ─── Level results ──────────────────────────────────────────────────────────────────────────

int PlayerData::CurrentTime() {
  static const auto epochStart = std::chrono::system_clock::time_point{};
  double secs = std::chrono::duration<double>(Clock::Now() - epochStart).count();
  // Clamped first, because casting a double outside the int range is undefined behaviour.
  return static_cast<int>(std::clamp(std::trunc(secs), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int PlayerData::LevelCount() { return LevelHandOff::LevelCount(); }

bool PlayerData::HoldsLevel(int index) { return index >= 0 && index < LevelCount(); }

// Answers null for a negative index and for a new one outside the chapters; otherwise missing
// records are made first. The pointer holds only until data.levels grows, so it must not be kept
// across a lookup that may add records.
PlayerData::LevelData* PlayerData::LevelDataFor(int index) {
  if (index < 0) return nullptr;
  // A record kept from an earlier run is read as it is; only a new one has to be a level.
  if (static_cast<size_t>(index) >= data.levels.size()) {
    if (!HoldsLevel(index)) return nullptr;
    CreateLevelDataIfNeeded(index);
  }
  return &data.levels[static_cast<size_t>(index)];
}

int PlayerData::CurrentLevel() const {
  int result = 0;
  // Looks for a level without coins right after one with coins, and the last such pair wins. Bests
  // of 5, 3, 0, 0 give level 2; bests of 5, 0, 4, 0 give level 3. Without such a pair the answer
  // is 0.
  for (size_t i = 1; i < data.levels.size(); ++i)
    if (data.levels[i].bestCoins == 0 && data.levels[i - 1].bestCoins > 0) result = static_cast<int>(i);
  Log::Info("Current level: " + std::to_string(result));
  return result;
}

int PlayerData::TotalStars() const {
  int total = 0;
  for (const LevelData& l : data.levels) total = AddSaturating(total, l.stars);
  return total;
}

int PlayerData::BestCoinsBefore(int index) const {
  // Stored in this frame: this is the win being reported. Otherwise the profile has not seen
  // it yet and the current best is the one before it.
  if (index == lastStored_.index && lastStored_.frame == Time::frameCount) return lastStored_.previousBest;
  if (index < 0 || static_cast<size_t>(index) >= data.levels.size()) return 0;
  return data.levels[static_cast<size_t>(index)].bestCoins;
}

void PlayerData::LevelStarted(int index) {
  if (FromOutside("a start")) return;
  currentLevelIndex = index;
  // The life is paid at the start and given back by StoreCoins on a win, so a loss needs no
  // further charge. Testing for more than 0 leaves unlimited lives at -1.
  if (data.lifes > 0) SetLifes(data.lifes - 1);
  if (LevelData* l = LevelDataFor(index)) l->lastStartedTime = CurrentTime();
  Log::Info("Level started, currentlevelindex: " + std::to_string(index));
  Save();
}

void PlayerData::StoreCoins(int index, int coins, int stars) {
  if (FromOutside("a win")) return;
  Log::Info("PlayerData StoreCoins: levelindex: " + std::to_string(index) + " levelcoins: " + std::to_string(coins) +
            " levelstars: " + std::to_string(stars));
  LevelData* l = LevelDataFor(index);
  if (!l) {
    if (index >= 0) Log::Warning("No level " + std::to_string(index) + " in the chapters: its result is not kept");
    return;
  }
  if (data.lifes >= 0) SetLifes(AddSaturating(data.lifes, 1));
  // Has to be taken before bestCoins changes below, as BestCoinsBefore relies on it for the rest
  // of this frame.
  lastStored_ = {index, l->bestCoins, Time::frameCount};
  l->winCount = AddSaturating(l->winCount, 1);
  // Only runs shorter than 600 seconds are added. That also leaves out a level with no recorded
  // start, where t would be the whole clock time since the epoch.
  long long t = static_cast<long long>(CurrentTime()) - l->lastStartedTime;
  // A clock set back must not take play time away.
  if (t >= 0 && t < 600) l->totalPlayTime = AddSaturating(l->totalPlayTime, t);
  if (stars > l->stars) l->stars = stars;
  if (coins > l->bestCoins) {
    Log::Info("Update coins for level " + std::to_string(index) + ": " + std::to_string(coins));
    // Only the improvement is paid, so it is worked out before the old best is overwritten: a best
    // of 40 and a win of 55 add 15 coins, and a replay with 30 adds none.
    long long gain = static_cast<long long>(coins) - l->bestCoins;
    l->bestCoins = coins;
    SetCoins(AddSaturating(data.coins, gain));
  }
  currentLevelIndex = -1;
  Save();
}

void PlayerData::LoseLife(int index) {
  if (FromOutside("a loss")) return;
  LevelData* l = LevelDataFor(index);
  if (!l) return;
  // Only statistics change in this handler; they reach the disk with the next Save.
  l->failedCount = AddSaturating(l->failedCount, 1);
  // A level never started has no start time to count from.
  long long t = static_cast<long long>(CurrentTime()) - l->lastStartedTime;
  if (l->lastStartedTime != 0 && t > 0) l->totalPlayTime = AddSaturating(l->totalPlayTime, t);
  currentLevelIndex = -1;
}

void PlayerData::SeenTutorial(int index) {
  if (LevelData* l = LevelDataFor(index)) {
    l->tutorialShown = true;
    Save();
  }
}

void PlayerData::SeenDialog(int index) {
  if (LevelData* l = LevelDataFor(index)) {
    l->seenWelcome = true;
    Save();
  }
}

// ─── Statistics upload ──────────────────────────────────────────────────────────────────────

std::string PlayerData::StatsJson(const Data& d) {
  // The ordered kind keeps members in the order they are added here; the plain json type would
  // sort them by name.
  nlohmann::ordered_json j;
  j["age"] = d.age;
  j["coins"] = d.coins;
  j["diamonds"] = d.diamonds;
  j["lifes"] = d.lifes;
  j["maxLifes"] = d.maxLifes;
  j["lastLogin"] = d.lastLogin;
  j["lastLiveEvent"] = d.lastLiveEvent;
  j["deviceId"] = d.deviceId;
  j["powerupBuysKeys"] = d.powerupBuysKeys;
  j["powerupBuysCounts"] = d.powerupBuysCounts;
  auto levels = nlohmann::ordered_json::array();
  for (const LevelData& l : d.levels) {
    nlohmann::ordered_json o;
    o["tutorialShown"] = l.tutorialShown;
    o["index"] = l.index;
    o["bestCoins"] = l.bestCoins;
    o["stars"] = l.stars;
    o["failedCount"] = l.failedCount;
    o["winCount"] = l.winCount;
    o["lastStartedTime"] = l.lastStartedTime;
    o["totalPlayTime"] = l.totalPlayTime;
    o["diamondCaught"] = l.diamondCaught;
    o["seenWelcome"] = l.seenWelcome;
    levels.push_back(std::move(o));
  }
  j["levels"] = std::move(levels);
  // Text read back from a file may hold bytes that are not UTF-8; never throw over it.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string PlayerData::EscapeBody(const std::string& text) {
  static constexpr char kReserved[] = "@&;:<=>?\"'/\\!#%+$,{}|^[]`";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 3 / 2);
  for (char ch : text) {
    // Unsigned, because a negative char would break the range tests and the index into kHex. A
    // double quote, 0x22, becomes %22, and a UTF-8 letter is escaped byte by byte, so the bytes c3
    // a9 become %c3%a9.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      out += "%20";
    } else if (c < 0x20 || c > 0x7e || std::strchr(kReserved, c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += ch;
    }
  }
  return out;
}

void PlayerData::UploadStats() { StartRoutine(Upload()); }

Routine PlayerData::Upload() {
  // The body is a copy made before the first wait, so changes to the profile during the transfer
  // do not reach it.
  std::string body = EscapeBody(StatsJson(data));
  std::string host = BuildSettings::Get("stats_host");
  if (host.empty()) {
    Log::Info("Stat upload error: no statistics host is set");
    co_return;
  }
  if (!BuildSettings::Problem("stats_host", host).empty()) {
    Log::Info("Stat upload error: the statistics host setting is not a valid host name");
    co_return;
  }
  static bool resolverChecked = false;
  // Static, so the resolver is looked at once per run of the program, on the first upload that
  // gets past the host checks.
  if (!resolverChecked) {
    resolverChecked = true;
    if (!HttpRequest::AsyncResolver())
      Log::Warning("This libcurl resolves host names synchronously; an upload may stall a frame");
  }
  HttpRequest::Options options;
  options.timeoutMs = statsTimeoutMs;
  options.connectTimeoutMs = statsConnectTimeoutMs;
  std::string url = "http://" + host + ":" + std::to_string(statsPort) + "/";
  // Owned by this routine's frame: stopping the routine cancels the transfer.
  std::unique_ptr<HttpRequest> request =
      HttpRequest::Post(url, {"Content-Type: application/x-www-form-urlencoded"}, body, options);
  while (!request->Poll()) co_await NextFrame();
  // Reached once Poll answers true; until then the routine gives each frame back to the game. A
  // failure is only logged, and this routine does not try again.
  if (request->Succeeded())
    Log::Info("Statistics upload complete!");
  else
    Log::Info("Stat upload error: " + request->Error());
}

}  // namespace velmora
