/*
 * Runs the level map: picks a chapter, opens its stones by the player's results, and takes a
 * chosen stone through the dialog to the loaded scene. Start gathers the chapters, then chooses
 * one, refreshes the stones and fits the camera, in that order, because each step reads what the
 * one before it left. Dialog events lock and unlock selection through canSelect. The camera code
 * fits the map between the on-screen bars, and where labels would get too small it comes closer
 * and lets the player scroll. Update refits on layout changes, then handles scrolling, waiting
 * level offers and the back key.
 */
#include "game/navigation/LevelSet.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "game/ads/AdManager.h"
#include "game/audio/AudioManager.h"
#include "game/dialogs/DialogZoom.h"
#include "game/dialogs/Motion.h"
#include "game/navigation/Chapter.h"
#include "game/navigation/LevelStone.h"
#include "game/navigation/LoadingScreen.h"
#include "game/navigation/StoneView.h"
#include "game/play/GameHooks.h"
#include "game/play/LevelHandOff.h"
#include "game/profile/DailyReward.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(LevelSet);

// ---------------------------------------------------------------- creation and start-up

void LevelSet::Awake() {
  // UiActive and UiHidden call these two by name after a delay, so the names here and there must
  // stay the same.
  RegisterOperation("DisableSelect", [this] { DisableSelect(); });
  RegisterOperation("EnableSelect", [this] { EnableSelect(); });
  // The title layer decides itself whether it stays up.
  if (mainMenu) mainMenu->SetActive(true);
}

void LevelSet::OnEnable() {
  // Without the dialog there is no reward time to compare with, so the step is only logged.
  if (!dailyRewardDialog) {
    MissingDialog("Show Daily reward dialog", "daily reward");
    return;
  }
  // The dialog closes itself at once when today's reward was already handled.
  if (DateTime::Now() > dailyRewardDialog->NextRewardTime()) {
    Log::Info("Show Daily reward dialog");
    UiActive();
    dailyRewardDialog->gameObject()->SetActive(true);
  }
}

void LevelSet::Start() {
  PlayerData* pd = PlayerData::Instance();
  if (pd) pd->StartRoutine(pd->Upload());

  // These events outlive the map, so each subscription here needs its counterpart in OnDestroy.
  PlayerData::LevelSkipped.Subscribe(this, &LevelSet::HidePowerupDialog);
  DialogZoom::DialogShown.Subscribe(this, &LevelSet::UiActive);
  DialogZoom::DialogHidden.Subscribe(this, &LevelSet::UiHidden);
  Chapter::Selected.Subscribe(this, &LevelSet::ChapterSelected);
  // Lets OnDestroy tell a map that was started from one destroyed before Start, which has nothing
  // to unsubscribe.
  subscribed_ = true;

  for (auto& g : enableOnStart)
    if (g) g->SetActive(true);
  for (auto& g : disableOnStart)
    if (g) g->SetActive(false);

  // GotoNextPlayableLevel relies on this list being in ascending order of StartIndex, which here
  // means the order of the tabs in their container.
  chapters.clear();
  if (chapterContainer)
    for (Chapter* c : chapterContainer->GetComponentsInChildren<Chapter>()) chapters.emplace_back(c);

  GotoNextPlayableLevel();
  for (size_t i = 0; i < chapters.size(); ++i)
    if (chapters[i]) chapters[i]->Show(static_cast<int>(i) == selectedChapterIndex);
  // Stones come before the camera: the fit measures their positions and labels and looks for the
  // marked one.
  UpdateLevelStones();
  FitCamera();

  // Age: below 3 means no age was confirmed yet.
  if (pd && pd->Age() < 3) {
    if (ageDialog) {
      Log::Info("Show Age confirmation dialog");
      UiActive();
      ageDialog->SetActive(true);
    } else {
      MissingDialog("Show Age confirmation dialog", "age");
    }
  } else if (ageDialog) {
    ageDialog->SetActive(false);
  }

  ShowInterstitial();
  RateStep();
}

void LevelSet::OnDestroy() {
  if (!subscribed_) return;
  PlayerData::LevelSkipped.Unsubscribe(this, &LevelSet::HidePowerupDialog);
  DialogZoom::DialogShown.Unsubscribe(this, &LevelSet::UiActive);
  DialogZoom::DialogHidden.Unsubscribe(this, &LevelSet::UiHidden);
  Chapter::Selected.Unsubscribe(this, &LevelSet::ChapterSelected);
  SubscribeStones(false);
}

// ---------------------------------------------------------------- dialog steps

void LevelSet::MissingDialog(const std::string& stepLine, const char* what) {
  // The set lives as long as the program, so each missing dialog is warned about once, however
  // often the map is opened. The step line is logged every time.
  static std::set<std::string> warned;
  Log::Info(stepLine);
  if (warned.insert(what).second) Log::Warning(std::string("The ") + what + " dialog is not part of this build; the map goes on without it");
}

void LevelSet::ShowInterstitial() {
  // The ad manager decides itself whether an interstitial is due.
  if (AdManager* ads = AdManager::Instance())
    ads->ShowInterstitial();
  else
    MissingDialog("No ad manager to ask for an interstitial", "interstitial");
}

void LevelSet::RateStep() {
  const int now = PlayerData::CurrentTime();
  // A first visit stores the present moment, so the elapsed time starts at 0 and the dialog does
  // not greet a new player.
  if (!Prefs::HasKey(lastRateKey)) Prefs::SetInt(lastRateKey, now);
  const int last = Prefs::GetInt(lastRateKey, now);
  // Widened before subtracting, so two far-apart int times cannot overflow.
  const long long since = static_cast<long long>(now) - last;
  Log::Info("Rate dialog last shown: " + std::to_string(since) + " seconds ago, min interval: " +
            std::to_string(rateDialogDays));
  // The rate dialog waits for the second level of the second chapter; a map with one chapter
  // never asks.
  if (chapters.size() < 2 || !chapters[1]) return;
  PlayerData* pd = PlayerData::Instance();
  const PlayerData::LevelData* second = pd ? pd->LevelDataFor(chapters[1]->StartIndex + 1) : nullptr;
  // The level must have been won, and more than the minimum interval must have passed; exactly the
  // interval is not enough.
  if (!second || second->bestCoins < 1 || since <= rateDialogDays) return;
  if (!rateDialog) {
    MissingDialog("Show RateFeedback dialog", "rate");
    return;
  }
  Log::Info("Show RateFeedback dialog");
  UiActive();
  rateDialog->SetActive(true);
  // Written only when the dialog is really shown, so a visit that stops earlier does not restart
  // the wait.
  Prefs::SetInt(lastRateKey, now);
}

// ---------------------------------------------------------------- selection lock

void LevelSet::UiActive() {
  Log::Info("UI Active");
  // The lock falls a quarter of a second after the dialog appears. LevelSelected does not wait for
  // it and clears canSelect itself.
  Invoke("DisableSelect", 0.25f);
}

void LevelSet::UiHidden() {
  Log::Info("UI Hidden");
  Invoke("EnableSelect", 0.25f);
}

void LevelSet::DisableSelect() {
  Log::Info("DisableSelect");
  canSelect = false;
}

void LevelSet::EnableSelect() {
  Log::Info("EnableSelect");
  canSelect = true;
}

// ---------------------------------------------------------------- chapters and the refresh

Chapter* LevelSet::SelectedChapter() const {
  // Callers must expect null: the list may be empty, or the reference at the index may be gone.
  if (selectedChapterIndex < 0 || selectedChapterIndex >= static_cast<int>(chapters.size())) return nullptr;
  return chapters[static_cast<size_t>(selectedChapterIndex)].Get();
}

LevelStone* LevelSet::StoneFor(int globalIndex) const {
  Chapter* c = SelectedChapter();
  if (!c) return nullptr;
  // Stones are stored by their place within the chapter. With StartIndex 20, global level 23 is
  // stone 3, and levels 19 and below give a negative place and no stone.
  const int i = globalIndex - c->StartIndex;
  if (i < 0 || i >= static_cast<int>(levelStones.size())) return nullptr;
  return levelStones[static_cast<size_t>(i)].Get();
}

void LevelSet::GotoNextPlayableLevel() {
  // The focus is the first level without a win. With levels 0 to 4 won it is 5; after the last win
  // in the records the null record ends the loop.
  int focus = 0;
  if (PlayerData* pd = PlayerData::Instance())
    for (const PlayerData::LevelData* r; (r = pd->LevelDataFor(focus)) && r->bestCoins > 0;) ++focus;
  Log::Info("Level to focus on: " + std::to_string(focus));
  int k = 0;
  const int n = static_cast<int>(chapters.size());
  // Counts chapters from the front until one starts beyond the focus or is locked. With starts 0,
  // 20 and 40 and focus 25, k ends at 2 and chapter 1 is chosen; if chapter 1 were locked, k would
  // stop at 1 and chapter 0 be chosen.
  while (k < n && chapters[static_cast<size_t>(k)] && chapters[static_cast<size_t>(k)]->StartIndex <= focus &&
         !chapters[static_cast<size_t>(k)]->locked) {
    Log::Info("chapterindex++; startindex: " + std::to_string(chapters[static_cast<size_t>(k)]->StartIndex));
    ++k;
  }
  Log::Info("chapterindex: " + std::to_string(k));
  // The last chapter the scan passed holds the focus level, the last chapter of all too.
  selectedChapterIndex = k - 1;
  // A map whose first chapter is locked (an authoring slip) still shows that chapter.
  if (selectedChapterIndex < 0) selectedChapterIndex = 0;
  Log::Info("Selected chapter index: " + std::to_string(selectedChapterIndex));
}

// Each stone has its own Selected event, so the whole list is walked. References to stones that
// are gone are skipped.
void LevelSet::SubscribeStones(bool on) {
  for (auto& s : levelStones) {
    if (!s) continue;
    if (on)
      s->Selected.Subscribe(this, &LevelSet::LevelSelected);
    else
      s->Selected.Unsubscribe(this, &LevelSet::LevelSelected);
  }
}

// Rebuilds everything that depends on the chosen chapter: tab heights, arrows, the stone list,
// availability and the marker. It can be run again at any time, as after a skipped level.
void LevelSet::UpdateLevelStones() {
  for (size_t i = 0; i < chapters.size(); ++i) {
    if (!chapters[i]) continue;
    if (UIRect* r = chapters[i]->GetComponent<UIRect>())
      r->anchoredPosition.y = static_cast<int>(i) == selectedChapterIndex ? selectedTabY : tabY;
  }
  if (GameObject* prev = prevChapterControl.Get()) prev->SetActive(selectedChapterIndex > 0);
  if (GameObject* next = nextChapterControl.Get())
    next->SetActive(selectedChapterIndex + 1 < static_cast<int>(chapters.size()));
  // Must come before the list is cleared: afterwards the stones of the previous chapter could no
  // longer be reached to unsubscribe them.
  SubscribeStones(false);
  Chapter* chapter = SelectedChapter();
  if (!chapter || !chapter->LevelsContainer()) return;
  levelStones.clear();
  for (LevelStone* s : chapter->LevelsContainer()->GetComponentsInChildren<LevelStone>()) levelStones.emplace_back(s);

  PlayerData* pd = PlayerData::Instance();
  int lastAvailable = 0;
  for (size_t i = 0; i < levelStones.size(); ++i) {
    LevelStone* s = levelStones[i].Get();
    // The order of the stones in the container gives their level numbers, so moving a stone there
    // changes the level index it reports.
    const int global = chapter->StartIndex + static_cast<int>(i);
    s->SetIndex(global);
    s->Selected.Subscribe(this, &LevelSet::LevelSelected);
    // The first stone of a chapter is open whatever the results; each later one needs a win on the
    // level before it. Without player data only the first is open.
    bool available = i == 0;
    if (i > 0 && pd) {
      const PlayerData::LevelData* before = pd->LevelDataFor(global - 1);
      available = before && before->bestCoins > 0;
    }
    s->SetAvailable(available);
    if (available) lastAvailable = static_cast<int>(i);
    // One marker at a time, also after paging back to a chapter.
    if (s->selectionEffect) s->selectionEffect->gameObject()->SetActive(false);
  }
  if (levelStones.empty()) return;
  // The player's current level carries the marker if this chapter holds it. With StartIndex 20,
  // current level 23 marks stone 3, while level 7 gives -13 and the marker goes to the last
  // available stone.
  const int r = (pd ? pd->CurrentLevel() : 0) - chapter->StartIndex;
  const int marked = r >= 0 && r < static_cast<int>(levelStones.size()) ? r : lastAvailable;
  levelStones[static_cast<size_t>(marked)]->PlaySelectionEffect();
}

void LevelSet::ChapterSelected(Chapter* chapter) {
  for (size_t i = 0; i < chapters.size(); ++i) {
    if (!chapters[i]) continue;
    const bool match = chapters[i].Get() == chapter;
    chapters[i]->Show(match);
    if (match) selectedChapterIndex = static_cast<int>(i);
  }
  // Run after the loop because it reads selectedChapterIndex, and before the fit because it
  // replaces the stones the fit measures.
  UpdateLevelStones();
  // Another chapter may hold another number of stones to scroll through.
  FitCamera();
  if (LevelStone* marked = MarkedStone()) ScrollTo(marked->transform().Position());
}

void LevelSet::NextChapter() {
  Log::Info("NextChapter click");
  const size_t next = static_cast<size_t>(selectedChapterIndex + 1);
  // Goes through the tab's own click instead of ChapterSelected, so an arrow and a tab take the
  // same path. Past the last chapter nothing happens.
  if (next < chapters.size() && chapters[next]) chapters[next]->Click();
}

void LevelSet::PrevChapter() {
  Log::Info("PrevChapter click");
  if (selectedChapterIndex > 0 && chapters[static_cast<size_t>(selectedChapterIndex - 1)])
    chapters[static_cast<size_t>(selectedChapterIndex - 1)]->Click();
}

// ---------------------------------------------------------------- choosing and starting a level

void LevelSet::LevelSelected(int index) {
  Log::Info("LevelSet: LevelSelected " + std::to_string(index));
  // Stones keep sending clicks while a dialog is up; this is where they are dropped.
  if (!canSelect) {
    Log::Info("Can't select levels, returning");
    return;
  }
  Chapter* chapter = SelectedChapter();
  const int start = chapter ? chapter->StartIndex : 0;
  LevelStone* stone = StoneFor(index);
  // The chapter's first level passes even when no stone is found for it; others need a stone that
  // is available.
  if (index != start && !(stone && stone->available())) {
    Log::Info("This level is not yet available");
    if (notAvailableDialog) notAvailableDialog->SetActive(true);
    Log::Info("Show NotAvailable dialog");
    UiActive();
    return;
  }
  PlayerData* pd = PlayerData::Instance();
  // Only a count of exactly 0 stops the player. Without player data the level may be chosen too.
  if (!pd || pd->lifes() != 0) {
    // Locked at once, so a second click cannot choose another level while the dialog opens.
    canSelect = false;
    selectedLevelIndex = index;
    // Stored before the dialog is activated, because the brief panel reads this key in its
    // OnEnable and would otherwise show the previous choice.
    Prefs::SetInt(selectedLevelIndexKey, index);
    if (AudioManager* a = AudioManager::Instance()) a->LevelSelected();
    if (powerupDialog) powerupDialog->SetActive(true);
    return;
  }
  Log::Info("NO LIFES! Next life in: " + std::to_string(static_cast<int>(pd->NextLifeIn())) + " secs");
  if (AudioManager* a = AudioManager::Instance()) a->Wrong();
  if (noLifeDialog) noLifeDialog->SetActive(true);
}

void LevelSet::StartLevel() {
  Log::Info("LevelSet: startlevel ");
  // A second press while the scene is loading must not start the level again.
  if (LoadingScreen* l = LoadingScreen::Instance(); l && l->Loading()) return;
  // Only stones of the chapter shown can be found, so the chapter must not have changed since the
  // level was selected.
  LevelStone* stone = StoneFor(selectedLevelIndex);
  if (!stone || !stone->level) {
    Log::Warning("No level stone for level " + std::to_string(selectedLevelIndex) + " in the chapter shown");
    return;
  }
  const std::string json = stone->level->ToJsonString();
  Log::Info("Starting level " + std::to_string(selectedLevelIndex));
  Log::Info("Saving PREFS level: " + json);
  // The next scene receives the level through the preferences, so both keys are written before any
  // load begins.
  Prefs::SetString(selectedLevelKey, json);
  Prefs::SetInt(selectedLevelIndexKey, selectedLevelIndex);
  const std::string scene = stone->level->SceneToLoad();
  Log::Info("SceneName: " + scene);
  // The direct load is the fallback for when the loading screen did not take the scene.
  if (!GameHooks::LoadThroughLoadingScreen(scene)) SceneManager::LoadScene(scene);
}

void LevelSet::OfferWaitingLevel() {
  // Returning before the offer is taken leaves it in place, and Update tries again in a later
  // frame.
  if (LoadingScreen* l = LoadingScreen::Instance(); l && l->Loading()) return;
  // Taking the offer clears it in the same step, so a level that cannot be offered is dropped
  // instead of being tried every frame.
  const int index = std::exchange(LevelHandOff::offerOnMap, -1);
  Chapter* chapter = nullptr;
  // Finds the chapter with the highest start not above the index: with starts 0, 20 and 40, index
  // 25 belongs to the one at 20. This search does not depend on the order of the list.
  for (auto& c : chapters)
    if (c && c->StartIndex <= index && (!chapter || c->StartIndex > chapter->StartIndex)) chapter = c.Get();
  if (!chapter) return;
  Log::Info("Offering level " + std::to_string(index));
  // A locked chapter gets its tab click instead of the level dialog, and the offer ends there.
  if (chapter->locked) {
    chapter->Click();
    return;
  }
  // StoneFor searches only the chapter shown, so that chapter has to be switched to first.
  if (chapter != SelectedChapter()) ChapterSelected(chapter);
  LevelStone* stone = StoneFor(index);
  if (!stone) return;
  Reveal(stone);
  LevelSelected(index);
}

void LevelSet::HidePowerupDialog() {
  if (powerupDialog) powerupDialog->SetActive(false);
  // A skip can change which stones are open, so they are refreshed. UiHidden then lifts the lock
  // that LevelSelected set when it opened the dialog.
  UpdateLevelStones();
  UiHidden();
}

// ---------------------------------------------------------------- camera fit

void LevelSet::ClearBand(float& low, float& high) const {
  // Works in screen pixels counted from the bottom, using the height of the last fit; FitCamera
  // therefore stores the new height before calling this.
  const float h = static_cast<float>(fittedHeight_);
  low = 0;
  high = h;
  for (auto& r : fitClear) {
    if (!r || !r->gameObject()->ActiveInHierarchy()) continue;
    const Rect s = r->ScreenRect();
    // A bar belongs to the half its middle lies in. At height 1000, a bar from 900 to 1000 lowers
    // the top to 900 and one from 0 to 120 raises the bottom to 120, leaving a band from 120 to
    // 900.
    if (s.y + s.height * 0.5f > h * 0.5f)
      high = std::min(high, s.y);
    else
      low = std::max(low, s.y + s.height);
  }
  // Bars that leave almost nothing between them are ignored rather than shrinking the map to a dot.
  if (high - low < h * 0.25f) {
    low = 0;
    high = h;
  }
}

void LevelSet::FitCamera() {
  Camera* cam = Camera::Main();
  if (!cam || fitPoints.empty()) return;
  // A negative value means no fit has run yet. The scene's own size is remembered once and every
  // fit starts from it; otherwise each refit would begin from the last zoom and the map could only
  // drift further away.
  if (authoredOrthoSize_ < 0) authoredOrthoSize_ = cam->orthographicSize;
  cam->orthographicSize = authoredOrthoSize_;
  fittedWidth_ = cam->pixelWidth();
  fittedHeight_ = cam->pixelHeight();
  const float w = static_cast<float>(fittedWidth_), h = static_cast<float>(fittedHeight_);
  ClearBand(clearLow_, clearHigh_);
  float top = -1e9f, bottom = 1e9f;
  for (auto& p : fitPoints)
    if (p) {
      top = std::max(top, p->transform().Position().y);
      bottom = std::min(bottom, p->transform().Position().y);
    }
  // The points' middle goes to the band's middle, which need not be the screen's.
  Vec3 pos = cam->transform().Position();
  // The offset depends on the zoom, so this has to run again after every change of the
  // orthographic size. Only the height moves; x stays where the camera was.
  auto place = [&] {
    pos.y = (top + bottom) * 0.5f - BandOffset(*cam);
    cam->transform().SetPosition(pos);
  };
  // Sideways the points may use the whole window, but vertically only the band between the bars.
  auto fits = [&] {
    for (auto& p : fitPoints) {
      if (!p) continue;
      Vec3 s = cam->WorldToScreenPoint(p->transform().Position());
      if (s.x < 0 || s.y < clearLow_ || s.x >= w || s.y >= clearHigh_) return false;
    }
    return true;
  };
  // Asked before FitView resets the range: it tells a refit of a map that already scrolled, whose
  // place should be kept, from a first fit.
  const bool refit = Scrolls();
  const bool markedShown = refit && MarkedInView();
  const Vec3 before = pos;
  place();
  // Bounded, so a fit point no camera size can show cannot hang the map.
  for (int i = 0; i < 10000 && !fits(); ++i) {
    cam->orthographicSize += 0.1f;
    place();
  }
  // Labels too small to read: closer, and the map scrolls.
  if (const float label = SmallestLabel(); label > 0 && minLabelLinePixels > 0) {
    // A label's height in pixels is h * label / (2 * size), solved here for the largest size that
    // keeps it readable. With h 1080, label 0.3 and a minimum of 18 pixels that is 9, so a camera
    // at 12 comes down to 9. The floor of 0.5 keeps the camera from closing in without end.
    const float closest = std::max(0.5f, h * label / (2 * minLabelLinePixels));
    if (cam->orthographicSize > closest) {
      cam->orthographicSize = closest;
      place();
    }
  }
  FitView(*cam, pos);
  // A glide under way aims at a place worked out for the old range, so it is dropped.
  gliding_ = false;
  if (!Scrolls()) {
    // Nothing to scroll: the next fit is a first one again.
  } else if (refit) {
    // A new window size keeps what the player was looking at, and the stone to play next
    // when it was in view.
    ScrollTo(before);
    if (LevelStone* marked = MarkedStone(); marked && markedShown) Reveal(marked);
  } else if (LevelStone* marked = MarkedStone()) {
    ScrollTo(marked->transform().Position());
  } else {
    ClampView();
  }
  // Last, because it reads the final camera size and scroll range.
  CoverBackgrounds(cam);
}

void LevelSet::FitView(Camera& cam, Vec3 fitted) {
  // A minimum above the maximum on both axes is how Scrolls recognises a map that stands still.
  // Every early return below leaves that state and an empty clip rectangle behind.
  scrollMin_ = {1, 1};
  scrollMax_ = {0, 0};
  cam.clipRect = {};
  float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
  // Collects the world box around all stones, each counted with its full stoneBox and not just its
  // centre.
  for (auto& st : levelStones) {
    if (!st) continue;
    const Vec3 p = st->transform().Position();
    left = std::min(left, p.x + stoneBox.x);
    right = std::max(right, p.x + stoneBox.x + stoneBox.width);
    bottom = std::min(bottom, p.y + stoneBox.y);
    top = std::max(top, p.y + stoneBox.y + stoneBox.height);
  }
  // Still at the starting values, so there are no stones and nothing to fit.
  if (left > right) return;
  const float wpp = WorldPerPixel(cam);
  const float w = static_cast<float>(fittedWidth_), h = static_cast<float>(fittedHeight_);
  // Both axes go through the same fit: the pixel room, the stones' extent, box size and pitch in
  // world units, the camera's pixel centre and its fitted place. Sideways the room is the whole
  // window, vertically the clear band, while the centre is the window's in both, since that is
  // where the camera looks.
  StoneView axes[2] = {{0, w, left, right, stoneBox.width, stonePitch.x, w * 0.5f, fitted.x},
                       {clearLow_, clearHigh_, bottom, top, stoneBox.height, stonePitch.y, h * 0.5f, fitted.y}};
  for (StoneView& a : axes) a.Fit(wpp);
  if (!axes[0].scrolls && !axes[1].scrolls) {
    cam.transform().SetPosition({axes[0].min, axes[1].min, fitted.z});
    return;
  }
  scrollMin_ = {axes[0].min, axes[1].min};
  scrollMax_ = {axes[0].max, axes[1].max};
  // Clips the map to the room found by the fit; View and the reveal code then measure against this
  // same rectangle.
  cam.clipRect = {axes[0].viewLow, axes[1].viewLow, axes[0].viewHigh - axes[0].viewLow, axes[1].viewHigh - axes[1].viewLow};
}

// The part of the window where stones can be seen, in pixels: the clip rectangle while the camera
// clips, else the whole window.
Rect LevelSet::View() const {
  if (Camera* cam = Camera::Main(); cam && cam->Clips()) return cam->clipRect;
  return {0, 0, static_cast<float>(fittedWidth_), static_cast<float>(fittedHeight_)};
}

Vec3 LevelSet::AtRest(Vec3 p) const {
  p.x = StoneView::Settle(p.x, scrollMin_.x, scrollMax_.x, stonePitch.x);
  p.y = StoneView::Settle(p.y, scrollMin_.y, scrollMax_.y, stonePitch.y);
  return p;
}

void LevelSet::GlideTo(Vec3 p) {
  Camera* cam = Camera::Main();
  if (!cam || !Scrolls()) return;
  // Both the asked-for place and the settled one are kept. ScrollInput adds later wheel steps to
  // the asked-for one, so three steps of 0.2 with a pitch of 2 add up to 1.2 instead of each being
  // lost in the settling.
  glideAim_ = p;
  glideTo_ = AtRest(p);
  gliding_ = true;
}

void LevelSet::Glide() {
  Camera* cam = Camera::Main();
  if (!gliding_ || !cam) return;
  const Vec3 p = cam->transform().Position();
  const Vec3 d = glideTo_ - p;
  // Most of the way in a tenth of a second; a player who asked for less motion is there at once.
  const float k = Motion::Reduced() ? 1.0f : 1.0f - std::exp(-25.0f * Time::unscaledDeltaTime);
  // An exponential approach would never quite arrive, so within 0.01 world units the camera is set
  // on the target and the glide ends.
  if (d.SqrLength() < 1e-4f || k >= 1) {
    cam->transform().SetPosition(glideTo_);
    gliding_ = false;
    return;
  }
  cam->transform().SetPosition(p + d * k);
}

bool LevelSet::MarkedInView() const {
  Camera* cam = Camera::Main();
  LevelStone* marked = MarkedStone();
  if (!cam || !marked) return false;
  const Vec3 at = marked->transform().Position();
  const Vec3 lo = cam->WorldToScreenPoint(at + Vec3{stoneBox.x, stoneBox.y, 0});
  const Vec3 hi = cam->WorldToScreenPoint(at + Vec3{stoneBox.x + stoneBox.width, stoneBox.y + stoneBox.height, 0});
  const Rect v = View();
  // The whole box of the stone must be inside, with one pixel of slack for rounding.
  return lo.x >= v.x - 1 && lo.y >= v.y - 1 && hi.x <= v.x + v.width + 1 && hi.y <= v.y + v.height + 1;
}

// Apart from the title layer, an active container alone covers nothing; one of its direct children
// must be switched on.
bool LevelSet::Covered() const {
  if (mainMenu && mainMenu->ActiveInHierarchy()) return true;
  for (auto& g : enableOnStart)
    if (g && g->ActiveInHierarchy())
      for (Transform* child : g->transform().Children())
        if (child->gameObject()->ActiveSelf()) return true;
  return false;
}

bool LevelSet::Scrolls() const { return scrollMin_.x <= scrollMax_.x || scrollMin_.y <= scrollMax_.y; }

float LevelSet::SmallestLabel() const {
  // Zero doubles as the answer for no label at all, and FitCamera then skips the readability step.
  // Labels of zero size are passed over, so they cannot pull the result down to it.
  float smallest = 0;
  for (auto& s : levelStones) {
    if (!s) continue;
    for (TextLabel* l : s->gameObject()->GetComponentsInChildren<TextLabel>()) {
      const float size = l->characterSize * std::fabs(l->transform().LossyScale().y);
      if (size > 0 && (smallest == 0 || size < smallest)) smallest = size;
    }
  }
  return smallest;
}

float LevelSet::WorldPerPixel(const Camera& cam) const {
  // The orthographic size is half the view's height: size 5 in a window 1000 pixels high gives
  // 0.01 units per pixel. The lower bound of 1 avoids dividing by zero before a height is known.
  return 2 * cam.orthographicSize / std::max(static_cast<float>(fittedHeight_), 1.0f);
}

float LevelSet::BandOffset(const Camera& cam) const {
  // How far the band's middle lies above the screen's, in world units. A band from 120 to 900 in a
  // height of 1000 has its middle at 510, 10 pixels up; at 0.01 units per pixel that is 0.1.
  // Callers subtract it, because lowering the camera raises the picture.
  return ((clearLow_ + clearHigh_) * 0.5f - static_cast<float>(fittedHeight_) * 0.5f) * WorldPerPixel(cam);
}

void LevelSet::ClampView() {
  Camera* cam = Camera::Main();
  if (!cam || !Scrolls()) return;
  Vec3 p = cam->transform().Position();
  // std::clamp needs its lower bound not to exceed the upper one, so the two are put in order
  // first in case an axis has them reversed.
  p.x = std::clamp(p.x, std::min(scrollMin_.x, scrollMax_.x), std::max(scrollMin_.x, scrollMax_.x));
  p.y = std::clamp(p.y, std::min(scrollMin_.y, scrollMax_.y), std::max(scrollMin_.y, scrollMax_.y));
  cam->transform().SetPosition(p);
}

// Puts the camera on its resting place at once, where GlideTo would travel there. A running glide
// is ended, or it would pull the view away again.
void LevelSet::SettleView() {
  Camera* cam = Camera::Main();
  if (!cam || !Scrolls()) return;
  gliding_ = false;
  cam->transform().SetPosition(AtRest(cam->transform().Position()));
}

// Keeps to the scroll range but does not settle on whole stones, so a drag can follow the pointer
// smoothly.
void LevelSet::ScrollBy(Vec2 world) {
  Camera* cam = Camera::Main();
  if (!cam || !Scrolls()) return;
  cam->transform().SetPosition(cam->transform().Position() + Vec3{world.x, world.y, 0});
  ClampView();
}

void LevelSet::ScrollTo(Vec3 world) {
  Camera* cam = Camera::Main();
  if (!cam || !Scrolls()) return;
  // The band's middle, not the screen's, is where the eye looks between the bars.
  const Vec3 p = cam->transform().Position();
  cam->transform().SetPosition({world.x, world.y - BandOffset(*cam), p.z});
  SettleView();
}

void LevelSet::Reveal(const LevelStone* stone) {
  Camera* cam = Camera::Main();
  if (!cam || !stone || !Scrolls()) return;
  const Vec3 at = stone->transform().Position();
  const Vec3 lo = cam->WorldToScreenPoint(at + Vec3{stoneBox.x, stoneBox.y, 0});
  const Vec3 hi = cam->WorldToScreenPoint(at + Vec3{stoneBox.x + stoneBox.width, stoneBox.y + stoneBox.height, 0});
  const Rect v = View();
  // Screen pixels to move by on each axis: the least that brings both edges in (or centres a
  // box larger than the room).
  auto shift = [](float a, float b, float low, float high) {
    // If the box does not fit, the middles are aligned. Otherwise a box from -30 to 70 in a room
    // from 0 to 800 gives -30, moving the camera 30 pixels left; a box already inside gives 0.
    if (b - a > high - low) return (a + b - low - high) * 0.5f;
    if (a < low) return a - low;
    if (b > high) return b - high;
    return 0.0f;
  };
  ScrollBy(Vec2{shift(lo.x, hi.x, v.x, v.x + v.width), shift(lo.y, hi.y, v.y, v.y + v.height)} * WorldPerPixel(*cam));
  // The least move can stop between stones, so the view is settled afterwards.
  SettleView();
}

LevelStone* LevelSet::MarkedStone() const {
  for (auto& s : levelStones)
    if (s && s->Marked()) return s.Get();
  return nullptr;
}

// Wheel and drag move a map that scrolls, while no dialog covers it.
void LevelSet::ScrollInput() {
  Camera* cam = Camera::Main();
  if (!cam || !Scrolls()) {
    // A drag begun before the map stopped scrolling must not carry on if it scrolls again later.
    dragging_ = false;
    return;
  }
  const Vec2 pointer = Input::pointerPosition();
  if (Input::GetPointerDown()) {
    // Decided once, at the press: a press on a button or under a dialog does not become a drag,
    // even if the pointer then moves onto the map.
    dragging_ = !Covered() && !Input::IsPointerOverUI();
    dragMoved_ = false;
    dragFrom_ = dragLast_ = pointer;
  }
  if (dragging_ && Input::GetPointer()) {
    // A press that barely moves is a click on a stone, not a drag.
    if (!dragMoved_ && (pointer - dragFrom_).Length() > 8) dragMoved_ = true;
    if (dragMoved_) {
      gliding_ = false;
      // Last minus current makes the map follow the pointer: a pointer going 10 pixels right moves
      // the camera 10 pixels' worth left.
      ScrollBy((dragLast_ - pointer) * WorldPerPixel(*cam));
    }
    // Also updated before the drag counts as one, so the map does not jump by the first 8 pixels
    // once it starts to move.
    dragLast_ = pointer;
  }
  if (!Input::GetPointer()) {
    // Let go: the map comes to rest on the nearest whole stones.
    if (dragging_ && dragMoved_) GlideTo(cam->transform().Position());
    dragging_ = false;
  }
  const float notches = Input::GetScroll();
  if (notches != 0 && !Covered()) {
    // A row a notch; notches of a touchpad add up until they make one. A map that scrolls
    // only sideways takes the wheel sideways.
    const Vec3 from = gliding_ ? glideAim_ : cam->transform().Position();
    // The vertical axis has priority, so on a map that scrolls both ways the wheel moves it up and
    // down.
    if (scrollMin_.y < scrollMax_.y)
      GlideTo(from + Vec3{0, notches * stonePitch.y, 0});
    else
      GlideTo(from + Vec3{-notches * stonePitch.x, 0, 0});
  }
  // Run after the input, so a glide begun in this frame already takes its first step.
  Glide();
}

void LevelSet::CoverBackgrounds(Camera* cam) const {
  float viewH = 2 * cam->orthographicSize;
  float viewW = viewH * static_cast<float>(fittedWidth_) / std::max(1.0f, static_cast<float>(fittedHeight_));
  Vec3 centre = cam->transform().Position();
  // A map that scrolls has its picture under every place the view can go.
  if (Scrolls()) {
    // The area to cover is the view plus the full scroll range: a view 16 wide with x from 0 to 6
    // needs 22, centred on 3.
    centre.x = (scrollMin_.x + scrollMax_.x) * 0.5f;
    centre.y = (scrollMin_.y + scrollMax_.y) * 0.5f;
    viewW += scrollMax_.x - scrollMin_.x;
    viewH += scrollMax_.y - scrollMin_.y;
  }
  for (auto& b : backgrounds) {
    if (!b) continue;
    // Grown to cover the view (never shrunk), in the picture's own proportions, centred on it.
    const Vec2 size = b->size;
    // The larger ratio wins, so both sides are covered. A 20 by 10 picture for a 30 by 12 view has
    // ratios 1.5 and 1.2 and becomes 30 by 15. The result is stored in the picture, so the next
    // fit starts from the grown size.
    const float k = std::max({1.0f, viewW / size.x, viewH / size.y});
    b->size = {size.x * k, size.y * k};
    Vec3 p = b->transform().Position();
    // The depth is kept, so the picture stays at the same distance from the camera as before.
    b->transform().SetPosition({centre.x, centre.y, p.z});
  }
}

// ---------------------------------------------------------------- frame and exit

void LevelSet::Update() {
  // Selection comes back by itself once no pop-up container is active, so a lock without a
  // matching hidden event does not last.
  if (!canSelect) {
    bool anyActive = false;
    for (auto& g : enableOnStart)
      if (g && g->ActiveInHierarchy()) anyActive = true;
    if (!anyActive) EnableSelect();
  }
  // A resized window or bars laid out anew (the overlay's own scale) fit the map again.
  if (Camera* cam = Camera::Main()) {
    float low = 0, high = 0;
    // Measured into locals and compared with the stored band, so a bar that appears, vanishes or
    // moves leads to a refit even when the window keeps its size.
    ClearBand(low, high);
    if (cam->pixelWidth() != fittedWidth_ || cam->pixelHeight() != fittedHeight_ || low != clearLow_ || high != clearHigh_)
      FitCamera();
  }
  ScrollInput();
  // Waits until selection is open and nothing covers the map: LevelSelected would refuse the level
  // before that, and the offer would already be used up.
  if (LevelHandOff::offerOnMap >= 0 && canSelect && !Covered()) OfferWaitingLevel();
  // A dialog with a back control of its own has taken the key already. The title layer answers
  // it itself (it quits).
  if (Input::GetKeyDown(Key::Escape) && !(mainMenu && mainMenu->ActiveInHierarchy()) && !CloseTopDialog()) Exit();
}

bool LevelSet::CloseTopDialog() {
  // The pop-ups stand in drawing order: the last one open is on top.
  for (auto c = enableOnStart.rbegin(); c != enableOnStart.rend(); ++c) {
    GameObject* container = c->Get();
    if (!container || !container->ActiveInHierarchy()) continue;
    const auto& dialogs = container->transform().Children();
    // Within a container later children are drawn over earlier ones, so the search runs backwards
    // here as well.
    for (auto d = dialogs.rbegin(); d != dialogs.rend(); ++d) {
      GameObject* dialog = (*d)->gameObject();
      if (!dialog->ActiveSelf()) continue;
      DialogZoom* zoom = dialog->GetComponentInChildren<DialogZoom>();
      // A dialog already on its way out does not use up the key; the search goes on to the one
      // below it.
      if (zoom && zoom->Closing()) continue;
      Log::Info("Back key: closing " + dialog->name);
      // A dialog with a DialogZoom is closed through it; one without is simply switched off.
      if (zoom)
        zoom->Close();
      else
        dialog->SetActive(false);
      // One press closes one dialog. True also tells Update that the key was used, so it does not
      // leave the map.
      return true;
    }
  }
  return false;
}

void LevelSet::Exit() { App::MoveToBackground(); }

void LevelSet::MainMenu() { App::MoveToBackground(); }

}  // namespace velmora
