/*
 * Turns game events into achievements that are earned once, stored in Prefs and announced with a
 * banner. Start subscribes the handlers and calls Load, which rebuilds the list from kList, reads
 * the stored counters and grants what the player's progress already deserves. Handlers update the
 * counters and call Activate with an English title, which marks, saves and announces the entry the
 * first time. An earned flag is stored at once, while the three counters are written together in
 * OnDestroy.
 */
#include "game/profile/Achievements.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/JsonText.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Prefs.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameManager.h"
#include "game/playfield/Bomb.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FallingDiamond.h"
#include "game/profile/AchievementNotification.h"
#include "game/profile/PlayerData.h"

#include "game/dialogs/ContinueDialog.h"
#include "game/goals/Timer.h"
#if __has_include("game/navigation/Chapter.h")
#include "game/navigation/Chapter.h"
// Without the header, both the OpenLaterChapter template and the check in Load that uses it are
// compiled out.
#define VELMORA_HAS_CHAPTER 1
#endif

namespace velmora {

VELMORA_REGISTER_COMPONENT(Achievements);

namespace {
// Plain literals let the table be constexpr; Achievement copies them into strings of its own.
struct Entry {
  const char* title;
  const char* description;
};
// A title is at once the text Activate looks up, the source of the Prefs key and the text to
// translate. Changing one here means changing its Activate call too, and players who earned it
// lose it, because the flag is stored under the old key. N_ only marks the text for translation,
// so the English stays in the table.
constexpr Entry kList[] = {
    // TRANSLATORS: an achievement's name, then what earns it.
    {N_("First star"), N_("Finished first level")},
    {N_("Pocket money"), N_("Has at least 1000 coins")},
    {N_("Being rich"), N_("Has at least 10000 coins")},
    {N_("A real fortune"), N_("Has at least 50000 coins")},
    {N_("Never give up"), N_("Continue a level after timeout")},
    {N_("Who wants to live forever"), N_("Don't continue on timeout")},
    {N_("Blow it up"), N_("Detonated a bomb")},
    {N_("Blow up all of them"), N_("Initiated a bomb chain reaction")},
    {N_("Fireworks"), N_("Launch a fireworks rocket")},
    {N_("Unchain my heart"), N_("Destroy chains with bomb")},
    {N_("Ice breaker"), N_("Unfreeze a frozen tile")},
    {N_("Hidden treasure"), N_("Collect enough tiles to get a bomb reward")},
    {N_("What a catch"), N_("Catch a falling diamond")},
    {N_("Not dwarves"), N_("Collect at least 7 tiles in a move")},
    {N_("Big step"), N_("Finish all levels in chapter one")},
    {N_("Discoveries"), N_("Unlock a chapter")},
    {N_("Nailed it"), N_("Finish a level with three 3 stars")},
    {N_("Almost missed"), N_("Finish a level with less than 3 seconds left")},
    {N_("Stuffz"), N_("Buy a powerup")},
    {N_("Glory"), N_("Beat the orc boss")},
    {N_("Hundred stacked"), N_("Collected 100 tiles")},
    {N_("Millenial"), N_("Collected 1000 tiles")},
    {N_("10K"), N_("Collected 10000 tiles")},
    {N_("Dedication"), N_("Played 100 times")},
    {N_("Real dedication"), N_("Played 250 times")},
    {N_("Fanatical"), N_("Played 1000 times")},
    {N_("Full of stars"), N_("Got 100 stars total")},
    {N_("Bright skies"), N_("Got 250 stars total")},
};
// Inclusive and counted from 0, so the loop in Load checks 28 levels.
constexpr int kChapterOneLast = 27;

#ifdef VELMORA_HAS_CHAPTER
// The chapter's first index and lock, under whichever spelling its class settles on.
template <class C>
bool OpenLaterChapter(C* c) {
  // The checks work only because C is a template parameter: a member that does not exist makes the
  // condition false instead of stopping the build. A start index of 0 marks the first chapter,
  // which does not count as unlocked later. If no spelling fits, the answer is false and
  // Discoveries is not granted from here.
  if constexpr (requires { c->StartIndex(); c->locked; })
    return c->StartIndex() != 0 && !c->locked;
  else if constexpr (requires { c->StartIndex; c->locked; })
    return c->StartIndex != 0 && !c->locked;
  else if constexpr (requires { c->startIndex; c->locked; })
    return c->startIndex != 0 && !c->locked;
  else
    return false;
}
#endif
}  // namespace

// ─── One achievement ────────────────────────────────────────────────────────────────────────

Achievements::Achievement::Achievement(std::string t, std::string d) : title(std::move(t)), description(std::move(d)) {
  // prefsKey reads the title member, which is already set when the body runs; the parameter t has
  // been moved from by then.
  achieved = Prefs::GetInt(prefsKey(), 0) != 0;
  if (achieved) Log::Info("Achievement " + title + " already acquired");
}

// Spaces become underscores and apostrophes are dropped, so "Nailed it" is stored as Nailed_it.
// Titles that differ only in those characters would share one flag.
std::string Achievements::Achievement::prefsKey() const {
  std::string key;
  for (char c : title) {
    if (c == '\'') continue;
    key += c == ' ' ? '_' : c;
  }
  return key;
}

void Achievements::Achievement::Save() const {
  Prefs::SetInt(prefsKey(), achieved ? 1 : 0);
  Prefs::Save();
}

// ─── Lifecycle and start-time conditions ────────────────────────────────────────────────────

void Achievements::Start() {
  Subscribe(true);
  // Has to come before Load, which may activate achievements and so create banners from this
  // template.
  notificationTemplate = notificationTemplatePath;
  if (achievements.empty()) Load();
}

void Achievements::OnDestroy() {
  Subscribe(false);
  // Never built: the stored counters were not read, so writing would wipe them.
  if (achievements.empty()) return;
  // The names must match those Load reads, or a counter falls back to its default at the next
  // start.
  nlohmann::ordered_json j;
  j["totalCollected"] = totalCollected;
  j["totalPlays"] = totalPlays;
  j["totalStars"] = totalStars;
  Prefs::SetString(prefsKey, j.dump());
  Prefs::Save();
}

void Achievements::Subscribe(bool on) {
  // Makes repeated calls harmless: a second Subscribe(true) cannot register the handlers twice,
  // which would count each collection double.
  if (on == subscribed_) return;
  subscribed_ = on;
  // One list serves both directions, so an event added below is also unsubscribed in OnDestroy.
  auto both = [&](auto& event, auto method) {
    if (on)
      event.Subscribe(this, method);
    else
      event.Unsubscribe(this, method);
  };
  both(EventDispatcher::TilesCollected, &Achievements::Collected);
  both(EventDispatcher::LoseLife, &Achievements::LevelFailed);
  both(EventDispatcher::LevelFinished, &Achievements::LevelFinished);
  both(EventDispatcher::StopTimer, &Achievements::TimerStopped);
  both(EventDispatcher::FireworksLaunched, &Achievements::FireworksLaunched);
  both(FallingDiamond::DiamondCatch, &Achievements::DiamondCatch);
  both(GameManager::PowerupActivated, &Achievements::PowerupPurchased);
  both(ClickHandler::Unfreeze, &Achievements::Unfreeze);
  both(ClickHandler::Unchain, &Achievements::Unchain);
  both(Bomb::ChainReaction, &Achievements::BombChainReaction);
  both(Bomb::Explosion, &Achievements::BombExplosion);
  both(ContinueDialog::DontContinuePlay, &Achievements::DontContinue);
  both(ContinueDialog::ContinuePlay, &Achievements::ContinuePlay);
}

std::vector<Achievements::Achievement> Achievements::Catalogue() {
  // Built afresh from the table and Prefs, without touching the achievements list or the counters.
  // Since Activate saves at once, newly earned entries show up here as well.
  std::vector<Achievement> out;
  for (const Entry& e : kList) {
    out.emplace_back(e.title, e.description);
    out.back().achieved = Prefs::GetInt(out.back().prefsKey(), 0) == 1;
  }
  return out;
}

void Achievements::Load() {
  achievements.clear();
  for (const Entry& e : kList) achievements.emplace_back(e.title, e.description);

  if (Prefs::HasKey(prefsKey)) {
    auto parsed = JsonText::Parse(Prefs::GetString(prefsKey));
    if (parsed && parsed->is_object()) {
      const nlohmann::json& j = *parsed;
      // A missing name leaves the field as it is. The type is tested first, so a value such as
      // 12.5 or a string is reported and never reaches ToInt.
      auto read = [&](const char* name, int& field) {
        if (!j.contains(name)) return;
        if (!j[name].is_number_integer() || !JsonText::ToInt(j[name], field))
          Log::Warning(std::string("The stored achievement counter ") + name + " holds " + JsonText::Shown(j[name]) +
                       ", not an int; it starts from its default");
      };
      read("totalCollected", totalCollected);
      read("totalPlays", totalPlays);
      read("totalStars", totalStars);
    } else {
      Log::Warning("The stored achievement counters are not a JSON object; they start from their defaults");
    }
  }

#ifdef VELMORA_HAS_CHAPTER
  if (GameObject* chapters = GameObject::Find("Chapters")) {
    for (Chapter* c : chapters->GetComponentsInChildren<Chapter>(true)) {
      if (OpenLaterChapter(c)) {
        Activate("Discoveries");
        break;
      }
    }
  }
#endif

  PlayerData* pd = PlayerData::Instance();
  if (!pd) return;
  // A level counts as passed once its bestCoins is above zero. The first level without a record or
  // without coins ends the loop with allPassed false.
  bool allPassed = false;
  for (int i = 0; i <= kChapterOneLast; ++i) {
    const PlayerData::LevelData* l = pd->LevelDataFor(i);
    allPassed = l && l->bestCoins > 0;
    if (!allPassed) break;
  }
  if (allPassed) Activate("Big step");
  // Separate tests, not a chain: 12000 coins grant both Pocket money and Being rich. No handler
  // below looks at coins, so coins earned during play are noticed at the next Load.
  if (pd->coins() >= 1000) Activate("Pocket money");
  if (pd->coins() >= 10000) Activate("Being rich");
  if (pd->coins() >= 50000) Activate("A real fortune");
}

// The pointer leads into the achievements vector, so it is invalid once Load rebuilds the list.
const Achievements::Achievement* Achievements::Find(const std::string& title) const {
  for (const Achievement& a : achievements)
    if (a.title == title) return &a;
  return nullptr;
}

// ─── Activation ─────────────────────────────────────────────────────────────────────────────

void Achievements::Activate(const std::string& title) {
  // A title that is not in the list does nothing and logs nothing, so a misspelt one goes
  // unnoticed.
  for (Achievement& a : achievements) {
    if (a.title != title) continue;
    // Lets handlers call Activate on every event: only the first call saves and shows a banner.
    if (a.achieved) return;
    a.achieved = true;
    Log::Info("ACHIEVEMENT activated: " + title);
    // Saved before the banner, which may not appear at all, so the achievement is kept either way.
    a.Save();
    ShowNotification(title);
    return;
  }
}

void Achievements::ShowNotification(const std::string& title) {
  GameObject* overlay = GameObject::Find("CanvasOverlay");
  if (!overlay) {
    Log::Info("No CanvasOverlay to show the achievement " + title);
    return;
  }
  // Several banners may be created in a row; AchievementNotification queues them so that they show
  // one after another.
  GameObject* note = Assets::InstantiateUnder(notificationTemplate, overlay);
  if (!note) return;
  // TRANSLATORS: the banner shown when an achievement is earned; %s is its name.
  if (auto* n = note->GetComponent<AchievementNotification>()) n->SetText(Printf(_("Achieved: %s"), _(title).c_str()));
}

// ─── Handlers ───────────────────────────────────────────────────────────────────────────────

void Achievements::Collected(const std::string&, int amount) {
  if (amount > 4) {
    Activate("Hidden treasure");
    if (amount > 6) Activate("Not dwarves");
  }
  int before = totalCollected;
  // Added in 64 bits so the sum cannot overflow. Comparing before and after finds the one
  // collection that crosses a limit: from 95, an amount of 7 gives 102 and grants Hundred stacked,
  // while later ones start above 100 and do not match.
  long long after = static_cast<long long>(before) + amount;
  if (before < 100 && after >= 100) Activate("Hundred stacked");
  if (before < 1000 && after >= 1000) Activate("Millenial");
  if (before < 10000 && after >= 10000) Activate("10K");
  totalCollected = AddSaturating(before, amount);
  Log::Info(LogText() << "Collected; total: " << totalCollected);
}

void Achievements::LevelPlayed() {
  totalPlays = AddSaturating(totalPlays, 1);
  // Tests the total itself, not the crossing, so a stored total already past a limit is granted at
  // the next play.
  if (totalPlays >= 100) Activate("Dedication");
  if (totalPlays >= 250) Activate("Real dedication");
  if (totalPlays >= 1000) Activate("Fanatical");
}

// A lost life counts as a play just as a finished level does.
void Achievements::LevelFailed(int) { LevelPlayed(); }

void Achievements::LevelFinished(int index, int, int stars) {
  LevelPlayed();
  // Taken over from PlayerData, not added up here, so stars is not counted a second time. Without
  // PlayerData the total read by Load stands.
  if (PlayerData* pd = PlayerData::Instance()) totalStars = pd->TotalStars();
  if (totalStars >= 100) Activate("Full of stars");
  if (totalStars >= 250) Activate("Bright skies");
  if (index == 0)
    Activate("First star");
  else if (stars == 3)
    Activate("Nailed it");
}

void Achievements::TimerStopped() {
  GameObject* watch = GameObject::Find("StopWatch");
  // A scene without a StopWatch object or a Timer on it leaves timer null, and nothing is granted.
  Timer* timer = watch ? watch->GetComponent<Timer>() : nullptr;
  if (timer && timer->RemainingTime() <= 3.0f) Activate("Almost missed");
}

// These handlers need no state of their own: repeated events end at the achieved check in
// Activate.
void Achievements::FireworksLaunched(GameObject*) { Activate("Fireworks"); }
void Achievements::DiamondCatch() { Activate("What a catch"); }
void Achievements::PowerupPurchased() { Activate("Stuffz"); }
void Achievements::Unfreeze() { Activate("Ice breaker"); }
void Achievements::Unchain() { Activate("Unchain my heart"); }
void Achievements::BombChainReaction() { Activate("Blow up all of them"); }
void Achievements::BombExplosion() { Activate("Blow it up"); }
void Achievements::DontContinue() { Activate("Who wants to live forever"); }
void Achievements::ContinuePlay() { Activate("Never give up"); }

}  // namespace velmora
