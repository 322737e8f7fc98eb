#include "game/navigation/LevelSet.h"

#include <algorithm>
#include <set>

#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UIRect.h"
#include "game/ads/AdManager.h"
#include "game/audio/AudioManager.h"
#include "game/dialogs/DialogZoom.h"
#include "game/navigation/Chapter.h"
#include "game/navigation/LevelStone.h"
#include "game/navigation/LoadingScreen.h"
#include "game/play/GameHooks.h"
#include "game/profile/DailyReward.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(LevelSet);

// ---------------------------------------------------------------- creation and start-up

void LevelSet::Awake() {
  RegisterOperation("DisableSelect", [this] { DisableSelect(); });
  RegisterOperation("EnableSelect", [this] { EnableSelect(); });
  // The title layer decides itself whether it stays up.
  if (mainMenu) mainMenu->SetActive(true);
}

void LevelSet::OnEnable() {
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

  PlayerData::LevelSkipped.Subscribe(this, &LevelSet::HidePowerupDialog);
  DialogZoom::DialogShown.Subscribe(this, &LevelSet::UiActive);
  DialogZoom::DialogHidden.Subscribe(this, &LevelSet::UiHidden);
  Chapter::Selected.Subscribe(this, &LevelSet::ChapterSelected);
  subscribed_ = true;

  for (auto& g : enableOnStart)
    if (g) g->SetActive(true);
  for (auto& g : disableOnStart)
    if (g) g->SetActive(false);

  chapters.clear();
  if (chapterContainer)
    for (Chapter* c : chapterContainer->GetComponentsInChildren<Chapter>()) chapters.emplace_back(c);

  GotoNextPlayableLevel();
  for (size_t i = 0; i < chapters.size(); ++i)
    if (chapters[i]) chapters[i]->Show(static_cast<int>(i) == selectedChapterIndex);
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
  if (!Prefs::HasKey(lastRateKey)) Prefs::SetInt(lastRateKey, now);
  const int last = Prefs::GetInt(lastRateKey, now);
  const long long since = static_cast<long long>(now) - last;
  Log::Info("Rate dialog last shown: " + std::to_string(since) + " seconds ago, min interval: " +
            std::to_string(rateDialogDays));
  // The rate dialog waits for the second level of the second chapter; a map with one chapter
  // never asks.
  if (chapters.size() < 2 || !chapters[1]) return;
  PlayerData* pd = PlayerData::Instance();
  const PlayerData::LevelData* second = pd ? pd->LevelDataFor(chapters[1]->StartIndex + 1) : nullptr;
  if (!second || second->bestCoins < 1 || since <= rateDialogDays) return;
  if (!rateDialog) {
    MissingDialog("Show RateFeedback dialog", "rate");
    return;
  }
  Log::Info("Show RateFeedback dialog");
  UiActive();
  rateDialog->SetActive(true);
  Prefs::SetInt(lastRateKey, now);
}

// ---------------------------------------------------------------- selection lock

void LevelSet::UiActive() {
  Log::Info("UI Active");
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
  if (selectedChapterIndex < 0 || selectedChapterIndex >= static_cast<int>(chapters.size())) return nullptr;
  return chapters[static_cast<size_t>(selectedChapterIndex)].Get();
}

LevelStone* LevelSet::StoneFor(int globalIndex) const {
  Chapter* c = SelectedChapter();
  if (!c) return nullptr;
  const int i = globalIndex - c->StartIndex;
  if (i < 0 || i >= static_cast<int>(levelStones.size())) return nullptr;
  return levelStones[static_cast<size_t>(i)].Get();
}

void LevelSet::GotoNextPlayableLevel() {
  int focus = 0;
  if (PlayerData* pd = PlayerData::Instance())
    while (pd->LevelDataFor(focus)->bestCoins > 0) ++focus;
  Log::Info("Level to focus on: " + std::to_string(focus));
  int k = 0;
  const int n = static_cast<int>(chapters.size());
  while (k < n && chapters[static_cast<size_t>(k)] && chapters[static_cast<size_t>(k)]->StartIndex <= focus &&
         !chapters[static_cast<size_t>(k)]->locked) {
    Log::Info("chapterindex++; startindex: " + std::to_string(chapters[static_cast<size_t>(k)]->StartIndex));
    ++k;
  }
  Log::Info("chapterindex: " + std::to_string(k));
  if (k >= n) k = n - 1;
  selectedChapterIndex = k - 1;
  // A map whose first chapter is locked (an authoring slip) still shows that chapter.
  if (selectedChapterIndex < 0) selectedChapterIndex = 0;
  Log::Info("Selected chapter index: " + std::to_string(selectedChapterIndex));
}

void LevelSet::SubscribeStones(bool on) {
  for (auto& s : levelStones) {
    if (!s) continue;
    if (on)
      s->Selected.Subscribe(this, &LevelSet::LevelSelected);
    else
      s->Selected.Unsubscribe(this, &LevelSet::LevelSelected);
  }
}

void LevelSet::UpdateLevelStones() {
  for (size_t i = 0; i < chapters.size(); ++i) {
    if (!chapters[i]) continue;
    if (UIRect* r = chapters[i]->GetComponent<UIRect>())
      r->anchoredPosition.y = static_cast<int>(i) == selectedChapterIndex ? selectedTabY : tabY;
  }
  if (GameObject* prev = prevChapterControl.Get()) prev->SetActive(selectedChapterIndex > 0);
  if (GameObject* next = nextChapterControl.Get())
    next->SetActive(selectedChapterIndex + 1 < static_cast<int>(chapters.size()));
  SubscribeStones(false);
  Chapter* chapter = SelectedChapter();
  if (!chapter || !chapter->LevelsContainer()) return;
  levelStones.clear();
  for (LevelStone* s : chapter->LevelsContainer()->GetComponentsInChildren<LevelStone>()) levelStones.emplace_back(s);

  PlayerData* pd = PlayerData::Instance();
  int lastAvailable = 0;
  for (size_t i = 0; i < levelStones.size(); ++i) {
    LevelStone* s = levelStones[i].Get();
    const int global = chapter->StartIndex + static_cast<int>(i);
    s->SetIndex(global);
    s->Selected.Subscribe(this, &LevelSet::LevelSelected);
    bool available = i == 0;
    if (i > 0 && pd) available = pd->LevelDataFor(global - 1)->bestCoins > 0;
    s->SetAvailable(available);
    if (available) lastAvailable = static_cast<int>(i);
    // One marker at a time, also after paging back to a chapter.
    if (s->selectionEffect) s->selectionEffect->gameObject()->SetActive(false);
  }
  if (levelStones.empty()) return;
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
  UpdateLevelStones();
}

void LevelSet::NextChapter() {
  Log::Info("NextChapter click");
  const size_t next = static_cast<size_t>(selectedChapterIndex + 1);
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
  if (!canSelect) {
    Log::Info("Can't select levels, returning");
    return;
  }
  Chapter* chapter = SelectedChapter();
  const int start = chapter ? chapter->StartIndex : 0;
  LevelStone* stone = StoneFor(index);
  if (index != start && !(stone && stone->available())) {
    Log::Info("This level is not yet available");
    if (notAvailableDialog) notAvailableDialog->SetActive(true);
    Log::Info("Show NotAvailable dialog");
    UiActive();
    return;
  }
  PlayerData* pd = PlayerData::Instance();
  if (!pd || pd->lifes() != 0) {
    canSelect = false;
    selectedLevelIndex = index;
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
  if (LoadingScreen* l = LoadingScreen::Instance(); l && l->Loading()) return;
  LevelStone* stone = StoneFor(selectedLevelIndex);
  if (!stone || !stone->level) {
    Log::Warning("No level stone for level " + std::to_string(selectedLevelIndex) + " in the chapter shown");
    return;
  }
  const std::string json = stone->level->ToJsonString();
  Log::Info("Starting level " + std::to_string(selectedLevelIndex));
  Log::Info("Saving PREFS level: " + json);
  Prefs::SetString(selectedLevelKey, json);
  Prefs::SetInt(selectedLevelIndexKey, selectedLevelIndex);
  const std::string scene = stone->level->SceneToLoad();
  Log::Info("SceneName: " + scene);
  if (!GameHooks::LoadThroughLoadingScreen(scene)) SceneManager::LoadScene(scene);
}

void LevelSet::HidePowerupDialog() {
  if (powerupDialog) powerupDialog->SetActive(false);
  UpdateLevelStones();
  UiHidden();
}

// ---------------------------------------------------------------- camera fit

void LevelSet::ClearBand(float& low, float& high) const {
  const float h = static_cast<float>(fittedHeight_);
  low = 0;
  high = h;
  for (auto& r : fitClear) {
    if (!r || !r->gameObject()->ActiveInHierarchy()) continue;
    const Rect s = r->ScreenRect();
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
  auto place = [&] {
    const float worldPerPixel = 2 * cam->orthographicSize / std::max(h, 1.0f);
    pos.y = (top + bottom) * 0.5f - ((clearLow_ + clearHigh_) * 0.5f - h * 0.5f) * worldPerPixel;
    cam->transform().SetPosition(pos);
  };
  auto fits = [&] {
    for (auto& p : fitPoints) {
      if (!p) continue;
      Vec3 s = cam->WorldToScreenPoint(p->transform().Position());
      if (s.x < 0 || s.y < clearLow_ || s.x >= w || s.y >= clearHigh_) return false;
    }
    return true;
  };
  place();
  // Bounded, so a fit point no camera size can show cannot hang the map.
  for (int i = 0; i < 10000 && !fits(); ++i) {
    cam->orthographicSize += 0.1f;
    place();
  }
  CoverBackgrounds(cam);
}

void LevelSet::CoverBackgrounds(Camera* cam) const {
  const float viewH = 2 * cam->orthographicSize;
  const float viewW = viewH * static_cast<float>(fittedWidth_) / std::max(1.0f, static_cast<float>(fittedHeight_));
  const Vec3 centre = cam->transform().Position();
  for (auto& b : backgrounds) {
    if (!b) continue;
    // Grown to cover the view (never shrunk), in the picture's own proportions, centred on it.
    const Vec2 size = b->size;
    const float k = std::max({1.0f, viewW / size.x, viewH / size.y});
    b->size = {size.x * k, size.y * k};
    Vec3 p = b->transform().Position();
    b->transform().SetPosition({centre.x, centre.y, p.z});
  }
}

// ---------------------------------------------------------------- frame and exit

void LevelSet::Update() {
  if (!canSelect) {
    bool anyActive = false;
    for (auto& g : enableOnStart)
      if (g && g->ActiveInHierarchy()) anyActive = true;
    if (!anyActive) EnableSelect();
  }
  // A resized window or bars laid out anew (the overlay's own scale) fit the map again.
  if (Camera* cam = Camera::Main()) {
    float low = 0, high = 0;
    ClearBand(low, high);
    if (cam->pixelWidth() != fittedWidth_ || cam->pixelHeight() != fittedHeight_ || low != clearLow_ || high != clearHigh_)
      FitCamera();
  }
  if (Input::GetKeyDown(Key::Escape)) Exit();
}

void LevelSet::Exit() { App::MoveToBackground(); }

void LevelSet::MainMenu() { App::MoveToBackground(); }

}  // namespace velmora
