// Index: 1 instance and start · 2 set-up · 3 camera · 4 state machine · 5 selection slots ·
// 6 collection · 7 powerups and timer start.
#include "game/play/GameManager.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/App.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "game/goals/RequirementCounter.h"
#include "game/play/CameraFit.h"
#include "game/play/EventDispatcher.h"
#include "game/playfield/PlayfieldAudio.h"
#include "game/play/GameHooks.h"
#include "game/play/LevelHandOff.h"
#include "game/play/PowerupBar.h"
#include "game/playfield/Bomb.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FallingDiamond.h"
#include "game/playfield/Fireworks.h"
#include "game/playfield/FlyToUI.h"
#include "game/playfield/Spawner.h"
#include "game/playfield/TileRotate.h"
#include "game/playfield/TileSpawner.h"

namespace velmora {

namespace {

// The first manager to wake puts itself here; Instance() and the static queries read it and answer
// null or false when it is empty.
Ref<GameManager> gInstance;


// Stream output keeps log numbers short: 0.5 prints as 0.5, where std::to_string would give
// 0.500000.
std::string Num(float f) {
  std::ostringstream s;
  s << f;
  return s.str();
}

ClickHandler* Tile(GameObject* g) { return g ? g->GetComponent<ClickHandler>() : nullptr; }

// A tile's kind is the name of its type sprite. A null object, one without a click handler and one
// without a type give the same empty string, so they compare as equal.
std::string TypeName(GameObject* g) {
  ClickHandler* c = Tile(g);
  return c && c->type() ? c->type()->name : std::string();
}

// The joker's own name has this prefix too, so jokers count as gems.
bool IsGem(const std::string& n) { return n.starts_with("gem-"); }

constexpr const char* kJoker = "gem-joker";

}  // namespace

const char* GameManager::StateName(State s) {
  // There is no default case, so a compiler can point out a State added later without a name here.
  switch (s) {
    case State::Init: return "Init";
    case State::StartDialog: return "StartDialog";
    case State::Playing: return "Playing";
    case State::Paused: return "Paused";
    case State::ContinueDialog: return "ContinueDialog";
    case State::FinishDialog: return "FinishDialog";
    case State::FailedDialog: return "FailedDialog";
    case State::DiamondRewardDialog: return "DiamondRewardDialog";
    case State::DoubleCoinsDialog: return "DoubleCoinsDialog";
    case State::Exiting: return "Exiting";
  }
  return "?";
}

// ---------------------------------------------------------------- 1 instance and start

GameManager* GameManager::Instance() { return gInstance.Get(); }

bool GameManager::PlayingOutside() {
  GameManager* gm = Instance();
  return gm && gm->outside;
}

// Both tests are needed: Pause stops time but leaves the state at Playing.
bool GameManager::PlayingNow() {
  GameManager* gm = Instance();
  return gm && gm->state == State::Playing && Time::timeScale > 0;
}

Spawner* GameManager::spawner() const { return GetComponent<Spawner>(); }

float GameManager::FieldHeight() const {
  Spawner* sp = spawner();
  // The fallback reads level, so without a spawner this may be called only once a level is set.
  return sp ? sp->FieldHeight() : static_cast<float>(level->fieldSize.y);
}

void GameManager::Awake() {
  // A second manager removes itself and leaves before gInstance is touched, so the first one stays
  // in charge.
  if (GameManager* other = gInstance.Get(); other && other != this) {
    Log::Info("GameManager Destroy");
    Destroy(this);
    return;
  }
  gInstance = this;
  // Known before anything of the level's start asks the profile.
  outside = LevelHandOff::Outside();
}

bool GameManager::ReadCurrentLevel() {
  // A level set beforehand wins over the preferences and does not go through AcceptLevel here.
  if (level) return true;
  if (!Prefs::HasKey("currentlevel")) {
    Log::Warning("GameManager: no level set and no \"currentlevel\" in the preferences");
    return false;
  }
  auto lvl = std::make_shared<Level>();
  std::string error;
  if (!Level::FromJson(Prefs::GetString("currentlevel"), *lvl, &error)) {
    Log::Warning("GameManager: cannot read \"currentlevel\": " + error);
    return false;
  }
  // Refused before anything looks up the level's record, so that no index makes records.
  if (std::string why; !AcceptLevel(*lvl, &why, outside)) {
    Log::Warning("GameManager: \"currentlevel\" " + why);
    return false;
  }
  // The member is filled only now, so a refused or unreadable level leaves it null, which later
  // code tests for.
  level = std::move(lvl);
  return true;
}

// Checks the content first, then the index. With 60 chapter levels, 0 to 59 pass and 60 is
// refused; from outside, only -1 passes. The reason is written only when why is given.
bool GameManager::AcceptLevel(const Level& l, std::string* why, bool outside) {
  auto refuse = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (const std::vector<std::string> problems = l.Problems(); !problems.empty()) {
    std::string all;
    for (const std::string& p : problems) all += (all.empty() ? "" : "; ") + p;
    return refuse("cannot be played: " + all);
  }
  if (outside) {
    if (l.index == -1) return true;
    return refuse("has the index " + std::to_string(l.index) + ", not -1 as a level from outside the chapters has");
  }
  const int count = GameHooks::LevelCount();
  if (l.index < 0 || l.index >= count)
    return refuse("has the index " + std::to_string(l.index) + ", outside the chapters' levels (0 to " +
                  std::to_string(count - 1) + ")");
  return true;
}

void GameManager::Start() {
  Log::Info("GameManager START");
  if (outside) Log::Info("Playing " + LevelHandOff::run.file + " from outside the chapters: the profile is left alone");
  cam = GameHooks::MainCamera();
  if (!canvasOverlay) canvasOverlay = GameObject::Find("CanvasOverlay");
  if (!bombSprite) bombSprite = Assets::GetSprite("bomb");
  // The story dialog must exist before SetupLevel, which shows the start pages on it.
  if (Assets::HasTemplate(dialogTemplate)) dialog = Assets::InstantiateUnder(dialogTemplate, canvasOverlay.Get());
  if (GameObject* lc = GameObject::Find("LevelCoins")) coins = GameHooks::CoinsOf(lc);
  if (GameObject* pb = GameObject::Find("PowerupBar")) activePowerups = pb->GetComponent<PowerupBar>();

  // Each of these six subscriptions has its counterpart in OnDestroy. Add and remove them in
  // pairs, or an event could still reach a destroyed manager.
  EventDispatcher::RequirementFulfilled.Subscribe(this, &GameManager::RequirementFulfilled);
  EventDispatcher::GamePaused.Subscribe(this, &GameManager::Pause);
  EventDispatcher::GameResumed.Subscribe(this, &GameManager::Resume);
  EventDispatcher::GameExit.Subscribe(this, &GameManager::Exit);
  EventDispatcher::TimeOut.Subscribe(this, &GameManager::TimeOut);
  EventDispatcher::ReceivedCoins.Subscribe(this, &GameManager::ReceivedCoins);

  if (!ReadCurrentLevel()) {
    // Nothing to play: stop the spawner from running on an empty level and go back to the map.
    if (Spawner* s = spawner()) Destroy(s);
    state = State::Exiting;
    LoadLevelSelect();
    return;
  }
  // The order matters: SetupLevel places the counters and sets requirementStartPos, and FitCamera
  // frames the field from both.
  SetupLevel(level);
  FitCamera();
  Log::Info("GameManager START finished");
  if (GameObject* sw = GameObject::Find("StopWatch")) timer = GameHooks::TimerOf(sw);
  if (!outside && ComponentRegistry::Has("Achievements")) gameObject()->AddComponent("Achievements");
}

void GameManager::OnDestroy() {
  EventDispatcher::RequirementFulfilled.Unsubscribe(this, &GameManager::RequirementFulfilled);
  EventDispatcher::GamePaused.Unsubscribe(this, &GameManager::Pause);
  EventDispatcher::GameResumed.Unsubscribe(this, &GameManager::Resume);
  EventDispatcher::GameExit.Unsubscribe(this, &GameManager::Exit);
  EventDispatcher::TimeOut.Unsubscribe(this, &GameManager::TimeOut);
  EventDispatcher::ReceivedCoins.Unsubscribe(this, &GameManager::ReceivedCoins);
}

void GameManager::Update() {
  // Stands before the key test, since that returns early in nearly every frame.
  RefitCameraOnResize();
  if (!GameHooks::BackKeyDown()) return;
  // A level tried from the editor goes back to it at once, with the edit as it was.
  if (outside && LevelHandOff::run.source == LevelHandOff::Source::Trial && state != State::Exiting) {
    Log::Info("Back to " + LevelHandOff::ReturnScene());
    Exit();
    return;
  }
  EventDispatcher::EmitGamePaused();
}

void GameManager::OnApplicationFocus(bool hasFocus) {
  // A resume moves the state machine on. Without this test, coming back to the window during the
  // start pages would mark them as seen and begin play, and during the finish dialog it would skip
  // that dialog.
  if (state != State::Playing) return;
  if (hasFocus)
    EventDispatcher::EmitGameResumed();
  else
    EventDispatcher::EmitGamePaused();
}

void GameManager::OnApplicationPause(bool paused) {
  // The same guard as for focus, with the flag's sense turned round: true here means that the game
  // goes away.
  if (state != State::Playing) return;
  if (paused)
    EventDispatcher::EmitGamePaused();
  else
    EventDispatcher::EmitGameResumed();
}

// ---------------------------------------------------------------- 2 set-up

void GameManager::SetupLevel(std::shared_ptr<Level> lvl) {
  level = std::move(lvl);
  Log::Info("Setting up level with name " + level->levelName);
  currentLevelIndex = level->index;
  GameHooks::LevelRecord record = GameHooks::RecordFor(currentLevelIndex);

  // The spawner shares this Level object, so tiles that LoadPowerups adds further down reach it as
  // well.
  if (Spawner* sp = spawner()) sp->level = level;
  requirementCount = 0;

  const float W = static_cast<float>(level->fieldSize.x);
  const float F = FieldHeight();
  const float n = static_cast<float>(level->requirementList.size());
  // Centres the row of slots over the field. For width 8, spacing 2 and three requirements, x
  // starts at 4 - 3 = 1, and the counters follow at 1, 3 and 5, each shifted by its template's own
  // position.
  requirementStartPos = {W * 0.5f - requirementSpacing.x * n * 0.5f, F + 2, -1};

  if (!level->scriptClass.empty()) {
    if (ComponentRegistry::Has(level->scriptClass)) Log::Info("Script class: " + level->scriptClass);
    gameObject()->AddComponent(level->scriptClass);
  }

  // Cleared first because the second model sets no release handler, and one left from neighbour
  // mode would go on collecting.
  TileSelectionSlide = nullptr;
  TileSelectionClick = nullptr;
  TileSelectionRelease = nullptr;
  if (level->selectionModel == SelectionModel::Neighbours) {
    TileSelectionSlide = [this](GameObject* t) { SelectIfNextToLastSelected(t); };
    TileSelectionClick = [this](GameObject* t) { AddIfNeighbourOrReselect(t); };
    TileSelectionRelease = [this](GameObject* t) { CollectIfReleasedOnLast(t); };
  } else {
    TileSelectionSlide = [this](GameObject* t) { SelectIfMatchesAlreadySelected(t); };
    TileSelectionClick = [this](GameObject* t) { AddToSelected(t); };
  }

  if (createRequirementTiles) {
    for (size_t i = 0; i < level->requirementList.size(); ++i) {
      const Level::Part& part = level->requirementList[i];
      GameObject* obj = Assets::Instantiate(requirementTemplate);
      if (!obj) continue;
      Transform& t = obj->transform();
      // The template's own position is added as an offset, so it must be read before it is
      // overwritten.
      t.SetPosition(requirementStartPos + t.Position() + requirementSpacing * static_cast<float>(i));
      t.Rotate(Vec3::Left() * 10.0f);
      Ref<RequirementCounter> counter = GameHooks::CounterOf(obj);
      if (!counter) {
        Log::Warning("Requirement template " + requirementTemplate + " has no requirement counter");
        continue;
      }
      GameHooks::SetupCounter(counter.Get(), part.type, part.amount);
      requirementCounters.push_back(counter);
      // Counts the counters really made, not the list's entries. A requirement without a counter
      // could never report itself fulfilled, and the level would wait for it for ever.
      ++requirementCount;
    }
  }

  for (const auto& po : level->positionedObjects) {
    GameObject* obj = Assets::Instantiate(po.templatePath);
    if (obj) obj->transform().SetPosition(po.position);
  }

  if (coins) GameHooks::SetCoins(coins.Get(), 0);
  coinsGained = 0;

  if (!record.tutorialShown && !level->dialogs.empty()) {
    Log::Info("Show start dialog");
    state = State::StartDialog;
    if (!GameHooks::ShowPages(dialog.Get(), level->dialogs)) {
      // Nobody could turn the pages: play on, and leave them unseen for a start that can show them.
      Log::Warning("No story dialog to show the start pages; playing on");
      state = State::Playing;
    }
  } else {
    Log::Info("Skipping start dialog");
    state = State::Playing;
  }

  LoadPowerups();
  EventDispatcher::EmitLevelStarted(level->index);

  // The falling diamond is the last step, so returning here skips nothing else. Set-up added below
  // this point would be skipped once the diamond has been caught.
  if (record.diamondCaught) return;
  const int r = Random::Range(0, 100);
  // A chance of 30 passes for r from 0 to 29, and a chance of 0 for no r at all.
  if (level->fallingDiamondChancePercent > static_cast<float>(r)) {
    // For a level of 120 seconds the delay lies between 10 and 60 seconds, so the diamond comes in
    // the first half.
    const float d = Random::Range(10.0f, static_cast<float>(level->timeSeconds) * 0.5f);
    Log::Info("Adding falling diamond after " + Num(d));
    StartRoutine(DiamondFall(d));
  }
}

Routine GameManager::DiamondFall(float delay) {
  // The diamond is made at once and waits above the field; only its release is delayed. The Ref is
  // there because the object may be destroyed during the wait, when the raw pointer would no
  // longer be good.
  GameObject* obj = Assets::Instantiate(diamondTemplate);
  FallingDiamond* fd = obj ? obj->GetComponent<FallingDiamond>() : nullptr;
  if (!fd) co_return;
  Ref<FallingDiamond> diamond(fd);
  Vec3 p = obj->transform().Position();
  fd->startPos = {p.x, FieldHeight() + 5, p.z};
  fd->minxcoord = 0;
  fd->maxxcoord = static_cast<float>(level->fieldSize.x);
  co_await WaitForSeconds(delay);
  if (!diamond) co_return;
  diamond->Release();
  Log::Info("Diamond incoming!");
}

// ---------------------------------------------------------------- 3 camera

void GameManager::SetCamera(Vec3 point) {
  Log::Info("Cam needs to include: " + ToString(point));
  Transform* ct = GameHooks::MainCameraTransform();
  if (!ct) return;
  // A point behind the camera never comes on screen; the cap keeps a bad fit from hanging.
  for (int step = 0; step < 100000; ++step) {
    // Visibility is read before the step, so the camera goes one step of 0.1 past the first place
    // that shows the point, which leaves a little room at the edge.
    bool visible = GameHooks::OnScreen(point);
    ct->SetPosition(ct->Position() + ct->Rotation() * Vec3::Back() * 0.1f);
    if (visible) return;
  }
  Log::Warning("Cam could not include " + ToString(point));
}

// Leaves position alone and returns false without a camera, a level or a region that fits. Start,
// a resize and a newly hung sign share it, so they frame the same set of points.
bool GameManager::FittedCameraPosition(Vec3& position) {
  if (!cam || !level) return false;
  const float W = static_cast<float>(level->fieldSize.x);
  const float F = FieldHeight();
  // The field from the floor to its top row, and the counters hanging over it.
  const float right = (W - 1) * TileSpawner::columnPitch + 0.5f;
  std::vector<Vec3> pts{{-0.5f, -0.2f, 0}, {right, -0.2f, 0}, {-0.5f, F, 0}, {right, F, 0}};
  for (const auto& c : requirementCounters)
    if (c) CameraFit::AddSpriteCorners(c->gameObject(), pts);
  for (const auto& s : fieldSigns) CameraFit::AddSpriteCorners(s.Get(), pts);
  return CameraFit::Fit(*cam, pts, canvasOverlay.Get(), position);
}

Vec3 GameManager::HangSign(GameObject* sign) {
  // Signs continue the row after the requirements: with 3 requirements and 1 sign already up, the
  // next takes slot 4. The slots count the level's list, so a requirement whose counter failed
  // still keeps its place.
  const size_t slot = (level ? level->requirementList.size() : 0) + fieldSigns.size();
  Vec3 at = requirementStartPos + requirementSpacing * static_cast<float>(slot);
  at.z = requirementStartPos.z;
  std::vector<Vec3> pts;
  for (const auto& c : requirementCounters)
    if (c) CameraFit::AddSpriteCorners(c->gameObject(), pts);
  if (!pts.empty()) {
    auto [lo, hi] = std::minmax_element(pts.begin(), pts.end(), [](const Vec3& a, const Vec3& b) { return a.y < b.y; });
    // Puts the sign at mid-height of the counters' sprites, whatever their pivots. Without
    // counters it keeps the row's own height.
    at.y = (lo->y + hi->y) * 0.5f;
  }
  sign->transform().SetPosition(at);
  // Added before the fit is worked out, so that the new sign is among the points the camera must
  // show.
  fieldSigns.emplace_back(sign);
  Vec3 fit;
  if (level && FittedCameraPosition(fit)) {
    cameraFit_ = fit;
    // Past the opening zoom the camera stands at the fit; during it the zoom heads there.
    if (Transform* ct = GameHooks::MainCameraTransform(); ct && !zooming_) ct->SetPosition(fit);
  }
  return at;
}

void GameManager::FitCamera() {
  Transform* ct = GameHooks::MainCameraTransform();
  if (!ct) return;
  // CameraFit assumes a camera that looks straight along +z, so any turn is taken out first.
  ct->SetRotation(Quat::Identity());
  const float W = static_cast<float>(level->fieldSize.x);
  const float H = static_cast<float>(level->fieldSize.y);
  const float F = FieldHeight();
  // The zoom starts close in, at z = -2 over the middle column. With a field 8 high the start
  // height is 5.5 + 2 = 7.5.
  const Vec3 S{(W - 1) * TileSpawner::columnPitch * 0.5f, (F + 3) * 0.5f + 2, -2};
  ct->SetPosition(S);
  Log::Info("CAM setup position: " + ToString(S));
  Vec3 E;
  // The window's free part less a margin; the widening search stays for cameras the fit cannot
  // place.
  if (!FittedCameraPosition(E)) {
    const Vec3 top = requirementStartPos + Vec3{0, 2, 0};
    // Each call goes on from where the one before it stopped, so the camera only backs away and
    // ends far enough out for the most demanding point.
    SetCamera(top);
    SetCamera(top + requirementSpacing * static_cast<float>(level->requirementList.size()));
    SetCamera({-0.5f, -0.5f, 0});
    SetCamera({W * TileSpawner::columnPitch + 0.5f, 0, 0});
    SetCamera({W * TileSpawner::columnPitch + 0.5f, H + 0.5f, 0});
    E = ct->Position();
  }
  Log::Info("Cam final position: " + ToString(E));
  cameraFit_ = E;
  // Until this is set its width is zero or less, which RefitCameraOnResize takes to mean that
  // there is no fit to renew yet.
  fittedScreen_ = {static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
  // The search above may have moved the camera, so it goes back to the start of the zoom.
  ct->SetPosition(S);
  StartRoutine(ZoomOutCamera(S, E, 0.5f));
}

void GameManager::RefitCameraOnResize() {
  if (!level || fittedScreen_.x <= 0) return;
  if (fittedScreen_.x == static_cast<float>(Screen::width) && fittedScreen_.y == static_cast<float>(Screen::height)) return;
  // Stored before the fit is tried, so a size that cannot be fitted is tried once and not in each
  // frame.
  fittedScreen_ = {static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
  Vec3 E;
  if (!FittedCameraPosition(E)) return;
  Log::Info("Window now " + std::to_string(Screen::width) + " x " + std::to_string(Screen::height) +
            ", camera refitted to " + ToString(E));
  cameraFit_ = E;
  if (Transform* ct = GameHooks::MainCameraTransform()) ct->SetPosition(E);
}

Routine GameManager::ZoomOutCamera(Vec3 from, Vec3 to, float duration) {
  // Remembers the fit the zoom set out for, so that a later change to cameraFit_ can be noticed.
  const Vec3 fitted = cameraFit_;
  zooming_ = true;
  float t = 0;
  while (t < duration) {
    // Real time: start pages stop game time, and the field behind them must not wait huge.
    co_await WaitForSecondsRealtime(0.02f);
    Transform* ct = GameHooks::MainCameraTransform();
    if (!ct) {
      // The flag must be cleared on this way out too, or HangSign would take the zoom as still
      // running and leave the camera where it is.
      zooming_ = false;
      co_return;
    }
    const float x = std::clamp(t / duration, 0.0f, 1.0f);
    // Eases in and out: a quarter of the time covers 0.1875 - 0.03125 = about 0.16 of the way,
    // half the time exactly half.
    const float c = 3 * x * x - 2 * x * x * x;
    // A refit during the zoom (a resize, a sign hung over the field) moves where it ends.
    if (cameraFit_ != fitted) to = cameraFit_;
    ct->SetPosition(from + (to - from) * c);
    t += Time::unscaledDeltaTime;
  }
  if (Transform* ct = GameHooks::MainCameraTransform()) {
    // The fit as it stands now, not `to`: a resize during the zoom fitted the camera anew.
    ct->SetPosition(cameraFit_);
    ct->SetRotation(Quat::Identity());
  }
  zooming_ = false;
}

// ---------------------------------------------------------------- 4 state machine

void GameManager::LoadLevelSelect() {
  const std::string scene = outside ? LevelHandOff::ReturnScene() : "LevelSelect";
  if (!GameHooks::LoadThroughLoadingScreen(scene)) SceneManager::LoadScene(scene);
}

void GameManager::Pause() {
  // Stops time and leaves the state alone, so Resume knows which step was interrupted.
  Time::timeScale = 0;
  Log::Info("GAMEMANAGER PAUSE");
}

void GameManager::Exit() {
  // The state is set first because Resume acts on it: the step restores time and keeps Exiting,
  // and then the map, or the return scene of an outside level, is loaded.
  state = State::Exiting;
  Resume();
}

void GameManager::Restart() {
  Log::Info("Restarting level " + std::to_string(currentLevelIndex));
  state = State::Exiting;
  // Restart does not go through Resume, which would load the map for Exiting, so it has to start
  // time again itself.
  Time::timeScale = 1;
  const std::string scene = level ? level->SceneToLoad() : "GamePlay";
  if (!GameHooks::LoadThroughLoadingScreen(scene)) SceneManager::LoadScene(scene);
}

void GameManager::TimeOut() {
  // Continuing costs coins or an advertisement, which a level from outside the chapters never asks.
  if (outside) continued = true;
  // The first time-out offers to continue and the second loses the level. The level's own failure
  // pages are used when it has some, else the manager's general ones.
  if (continued) {
    state = State::FailedDialog;
    GameHooks::PlayTimeOutSound();
    EventDispatcher::EmitLoseLife(currentLevelIndex);
    const auto& pages = level && !level->failedDialogs.empty() ? level->failedDialogs : failedDialog;
    EventDispatcher::EmitShowDialog(pages);
    return;
  }
  // Set before the dialog is made: when that fails, the call to TimeOut below finds it true, takes
  // the losing branch and goes no deeper.
  continued = true;
  Log::Info("Showing continue dialog");
  state = State::ContinueDialog;
  if (!Assets::InstantiateUnder(continueDialogTemplate, canvasOverlay.Get())) {
    // Without a dialog nobody could answer: count it as declined rather than hang.
    Log::Warning("No continue dialog; the level is lost");
    TimeOut();
    return;
  }
  // Time stops only once the dialog is up, so the path without a dialog does not leave the game
  // frozen.
  Pause();
}

void GameManager::Resume() {
  // A step whose dialog cannot open resumes from inside this call; the loop below takes that
  // next step instead, so the machine moves on once and the map is asked for once.
  if (resuming_) {
    resumeAgain_ = true;
    return;
  }
  resuming_ = true;
  // Suppose the finish step finds a diamond to show but no dialog for it. The nested Resume only
  // sets resumeAgain_, and the next round takes the DiamondRewardDialog step, which leads to the
  // coins dialog or to the exit.
  do {
    resumeAgain_ = false;
    ResumeStep();
  } while (resumeAgain_);
  resuming_ = false;
  Log::Info(std::string("new state: ") + StateName(state));
  // Stands after the loop, so only the state finally reached counts and intermediate steps load
  // nothing.
  if (state == State::Exiting) LoadLevelSelect();
  if (state == State::Playing) ResumedPlaying.Raise();
}

void GameManager::ResumeStep() {
  Log::Info(std::string("RESUME, state: ") + StateName(state));
  // Each step starts time again, whatever dialog had stopped it.
  Time::timeScale = 1;
  switch (state) {
    case State::Init:
      state = State::StartDialog;
      break;
    case State::StartDialog:
      GameHooks::SeenDialog(currentLevelIndex);
      state = State::Playing;
      break;
    case State::Playing:
      break;
    case State::Paused:
    case State::ContinueDialog:
      state = State::Playing;
      break;
    case State::FinishDialog: {
      // Coins and the old best are read before LevelFinished goes out, since its handlers may
      // store the new best. With 120 coins against 90 the gain is 30; with 80 it stays at 0 and no
      // doubling is offered.
      const int c = coins ? GameHooks::GetCoins(coins.Get()) : 0;
      const int b = GameHooks::RecordFor(currentLevelIndex).bestCoins;
      if (c > b) {
        coinsGained = c - b;
        Log::Info("Coins gained: " + std::to_string(coinsGained) + " (got: " + std::to_string(c) +
                  ", was: " + std::to_string(b) + ")");
      }
      EventDispatcher::EmitLevelFinished(currentLevelIndex, c, stars);
      // Asked for again because the earlier record was a copy and would not show a win stored
      // while the event was handled. A count of 1 then means the first win.
      const int wins = GameHooks::RecordFor(currentLevelIndex).winCount;
      if (outside) {
        // Nothing to pay out: the wallet stays as it was.
        state = State::Exiting;
      } else if (level && level->diamondReward && wins == 1) {
        // The diamond comes first. The offer to double the coins is not lost: closing this dialog
        // resumes from DiamondRewardDialog, which tests coinsGained again.
        ShowDiamondRewardDialog();
      } else if (coinsGained >= 1) {
        Log::Info(std::string("No diamond reward dialog; level.diamondReward: ") +
                  (level && level->diamondReward ? "True" : "False") + " wincount: " + std::to_string(wins));
        ShowDoubleCoinsDialog();
      } else {
        Log::Info("No double dialog");
        state = State::Exiting;
      }
      break;
    }
    case State::DiamondRewardDialog:
      if (coinsGained >= 1) {
        ShowDoubleCoinsDialog();
      } else {
        Log::Info("No double dialog");
        state = State::Exiting;
      }
      break;
    // All three lead out. Exiting stays as it is, so a repeated resume does not bring the level
    // back.
    case State::FailedDialog:
    case State::DoubleCoinsDialog:
    case State::Exiting:
      state = State::Exiting;
      break;
  }
}

void GameManager::ShowDoubleCoinsDialog() {
  // The state changes before the dialog is made, so when none can be made, Resume goes on from
  // this step and not from the one before it.
  state = State::DoubleCoinsDialog;
  Log::Info("Show double dialog to double " + std::to_string(coinsGained) + " coins");
  GameObject* d = Assets::InstantiateUnder(doubleCoinsDialogTemplate, canvasOverlay.Get());
  if (!d) {
    Log::Warning("No double-coins dialog; going on");
    Resume();
    return;
  }
  GameHooks::SetDoubleCoinsAmount(d, coinsGained);
}

void GameManager::ShowDiamondRewardDialog() {
  // Set ahead of the dialog for the same reason as in ShowDoubleCoinsDialog; otherwise a missing
  // dialog would run the finish step a second time.
  state = State::DiamondRewardDialog;
  Log::Info("Show diamond reward dialog");
  GameObject* d = Assets::Instantiate(diamondRewardDialogTemplate);
  if (!d) {
    Log::Warning("No diamond reward dialog; going on");
    Resume();
    return;
  }
  if (canvasOverlay) d->transform().SetParent(&canvasOverlay->transform(), true);
  d->transform().SetPosition(Vec3::Zero());
  d->transform().SetLocalPosition(Vec3::Zero());
  GameHooks::StretchToParent(d);
}

void GameManager::RequirementFulfilled(const Sprite*) {
  // before still includes this requirement, so only the step from 1 to 0 finishes the level.
  // Further events take the count below zero and change nothing.
  const int before = requirementCount--;
  if (before != 1) return;
  state = State::FinishDialog;
  if (Ref<Timer> t = GameHooks::TimerOf(GameObject::Find("StopWatch"))) {
    // The stars are read before StopTimer goes out, while the clock still stands as it did at the
    // win.
    stars = GameHooks::TimerStars(t.Get());
  } else {
    Log::Info("NO STOPWATCH, giving 3 stars");
    stars = 3;
  }
  Log::Info("STARS: " + std::to_string(stars));
  GameObject* d = Assets::InstantiateUnder(successDialog, canvasOverlay.Get());
  // SetStars accepts a null dialog, so the test for one can wait until the timer has been stopped
  // in either case.
  GameHooks::SetStars(d, stars);
  EventDispatcher::EmitStopTimer();
  if (!d) {
    Log::Warning("No success dialog; finishing the level");
    Resume();
  }
}

void GameManager::ReceivedCoins(int amount) {
  if (coins) GameHooks::AddCoins(coins.Get(), amount);
}

// A static function, so a coin needs no pointer to the manager. Each arriving coin is worth 1, and
// the amount comes back through ReceivedCoins.
void GameManager::CoinReachedTarget() { EventDispatcher::EmitReceivedCoins(1); }

void GameManager::ExtraTime() {
  if (timer) GameHooks::TimerFreezeSeconds(timer.Get(), 1);
}

// ---------------------------------------------------------------- 5 selection slots

bool GameManager::MatchesSelected(const std::string& type) const {
  // The type must agree with every selected tile, and a joker agrees with any gem. A joker alone
  // accepts each gem, but a joker and gem-a together refuse gem-b, because gem-a does. An empty
  // selection matches everything.
  for (const auto& ref : selectedTiles) {
    GameObject* g = ref.Get();
    if (!g) continue;
    const std::string s = TypeName(g);
    if (s == type) continue;
    if (IsGem(type) && IsGem(s) && (type == kJoker || s == kJoker)) continue;
    return false;
  }
  return true;
}

void GameManager::AddToSelected(GameObject* tile) {
  ClickHandler* click = Tile(tile);
  if (!click) return;
  const std::string name = TypeName(tile);
  Log::Info("Adding to selected: " + name + " chains: " + std::to_string(click->chains));
  // Tiles that cannot be selected act on the touch instead: a bomb with no chains left explodes, a
  // rocket launches, and others do nothing.
  if (!click->isSelectable()) {
    if (name == "bomb" && click->chains <= 0) {
      if (Bomb* b = tile->GetComponent<Bomb>()) b->Explode(0);
    } else if (name == "fireworks-up") {
      if (Fireworks* f = tile->GetComponent<Fireworks>()) f->Launch();
    }
    return;
  }
  bool already = false;
  for (const auto& r : selectedTiles)
    if (r.Get() == tile) already = true;
  // A second touch on a selected tile ends the gesture: one tile alone is let go, several are
  // collected.
  if (already) {
    if (selectedTiles.size() == 1) {
      click->StopSelectionEffect();
      click->Deselect();
    } else {
      // Collected from a copy, because CollectTiles takes entries out of selectedTiles itself.
      // Tiles destroyed in the meantime are left out.
      std::vector<GameObject*> all;
      all.reserve(selectedTiles.size());
      for (const auto& r : selectedTiles)
        if (GameObject* g = r.Get()) all.push_back(g);
      CollectTiles(all);
    }
    selectedTiles.clear();
    return;
  }
  // A tile that does not match starts a new selection in place of the old one.
  if (selectedTiles.empty() || !MatchesSelected(name)) DeselectAll();
  click->Select();
  selectedTiles.emplace_back(tile);
}

void GameManager::RemoveFromSelected(GameObject* tile) {
  // A tile still reads as alive in its own OnDestroy, so its entry is found by the tile itself.
  for (auto it = selectedTiles.begin(); it != selectedTiles.end(); ++it) {
    if (it->Get() == tile) {
      // The erase makes the iterator unusable, so the loop ends here. A tile is in the list at
      // most once.
      selectedTiles.erase(it);
      return;
    }
  }
}

void GameManager::DeselectAll() {
  for (const auto& r : selectedTiles)
    if (ClickHandler* c = Tile(r.Get())) c->StopSelectionEffect();
  selectedTiles.clear();
}

namespace {
// Distance from the tile to the nearest other selected tile, logging each new minimum.
float MinDistance(const std::vector<Ref<GameObject>>& sel, GameObject* tile) {
  // 99 is also the answer when no other selected tile is left to measure.
  float d = 99;
  const Vec3 p = tile->transform().Position();
  for (const auto& r : sel) {
    GameObject* g = r.Get();
    if (!g || g == tile) continue;
    const float dist = Vec3::Distance(g->transform().Position(), p);
    if (dist < d) {
      d = dist;
      Log::Info("New min. distance: " + Num(d));
    }
  }
  return d;
}

bool Contains(const std::vector<Ref<GameObject>>& sel, GameObject* tile) {
  for (const auto& r : sel)
    if (r.Get() == tile) return true;
  return false;
}
}  // namespace

void GameManager::SelectIfNextToLastSelected(GameObject* tile) {
  // A tile already selected must stop here: AddToSelected would take it as a second touch and
  // collect in the middle of the slide.
  if (!tile || Contains(selectedTiles, tile)) return;
  const std::string name = TypeName(tile);
  Log::Info("Sliding, selectcount: " + std::to_string(selectedTiles.size()) + " tile: " + name +
            " pos: " + ToString(tile->transform().Position()));
  if (!selectedTiles.empty()) {
    if (!MatchesSelected(name)) {
      Log::Info("Different type than selection, skipping");
      return;
    }
    // Measured to the nearest selected tile, which need not be the last one, so a slide may branch
    // off from an earlier tile.
    if (MinDistance(selectedTiles, tile) > selectionNeighbourDistanceLimit) return;
  }
  AddToSelected(tile);
}

void GameManager::AddIfNeighbourOrReselect(GameObject* tile) {
  if (!tile) return;
  if (!selectedTiles.empty()) {
    GameObject* first = selectedTiles.front().Get();
    GameObject* last = selectedTiles.back().Get();
    // Compared by exact name with the first tile, so a joker does not extend a selection of other
    // gems by a press, though it can by a slide.
    if (TypeName(tile) != TypeName(first)) {
      DeselectAll();
    } else if (!last || Vec3::Distance(tile->transform().Position(), last->transform().Position()) > reselectDistance) {
      DeselectAll();
    }
  }
  AddToSelected(tile);
}

void GameManager::CollectIfReleasedOnLast(GameObject* tile) {
  if (!tile) return;
  Log::Info("Released on tile " + TypeName(tile) + " on pos " + ToString(tile->transform().Position()));
  if (selectedTiles.empty()) {
    // A bomb or rocket already went off on the press; a second touch here would fire it twice.
    if (ClickHandler* click = Tile(tile); !click || !click->isSelectable()) return;
    Log::Info("No selected tile so far, selecting current");
    AddToSelected(tile);
  }
  // Released with a single tile selected. If it is this one, the second touch lets it go again.
  // RefuseSlide has to come first, as it reads the positions from the selection that AddToSelected
  // then changes.
  if (selectedTiles.size() == 1) {
    Log::Info("Only one selected, calling select again");
    RefuseSlide();
    AddToSelected(tile);
    return;
  }
  const float d = MinDistance(selectedTiles, tile);
  const bool contains = Contains(selectedTiles, tile);
  Log::Info("Selection minimum distance: " + Num(d) + " tilecount: " + std::to_string(selectedTiles.size()) +
            " selected contains current: " + (contains ? "True" : "False") + " mindistance: " + Num(d) +
            " selectiondistancelimit: " + Num(selectionDistanceLimit));
  // The release counts on a selected tile or close enough to one, so a finger that slips a little
  // past the chain still collects it.
  if (selectedTiles.size() > 1 && (contains || d <= selectionDistanceLimit)) {
    Log::Info("Collecting " + std::to_string(selectedTiles.size()) + " tiles");
    std::vector<GameObject*> all;
    all.reserve(selectedTiles.size());
    for (const auto& r : selectedTiles)
      if (GameObject* g = r.Get()) all.push_back(g);
    CollectTiles(all);
  } else {
    Log::Info("Deselecting all");
    // Before DeselectAll, which would leave no positions to report.
    RefuseSlide();
    DeselectAll();
  }
}

void GameManager::RefuseSlide() {
  // Listeners get positions and not tiles, so what they show does not depend on the selection,
  // which is dropped next.
  std::vector<Vec3> at;
  for (const auto& r : selectedTiles)
    if (GameObject* g = r.Get()) at.push_back(g->transform().Position());
  PlayfieldAudio::Wrong();
  SlideRefused.Raise(at);
}

void GameManager::SelectIfMatchesAlreadySelected(GameObject* tile) {
  ClickHandler* click = Tile(tile);
  if (!click) return;
  if (selectedTiles.empty()) {
    AddToSelected(tile);
    return;
  }
  ClickHandler* first = Tile(selectedTiles.front().Get());
  GameObject* last = selectedTiles.back().Get();
  // Types are compared as sprites, so jokers do not join other gems in this model. The test
  // against last keeps a pointer resting on the newest tile from touching it again and collecting.
  if (first && click->type() == first->type() && tile != last) AddToSelected(tile);
}

// ---------------------------------------------------------------- 6 collection

void GameManager::CollectTiles(const std::vector<GameObject*>& tiles) {
  if (tiles.empty()) return;
  const int n = static_cast<int>(tiles.size());
  std::string type = TypeName(tiles[0]);
  int jokers = 0;
  // A joker in front takes on the kind of the others: joker, gem-a, joker is collected as gem-a. A
  // chain of nothing but jokers stays gem-joker. Jokers further back need no search, as the first
  // tile already names the kind.
  if (type == kJoker) {
    for (GameObject* t : tiles) {
      const std::string s = TypeName(t);
      if (s == kJoker)
        ++jokers;
      else
        type = s;
    }
  }
  Log::Info("Collecting: " + type + " jokercount: " + std::to_string(jokers));
  EventDispatcher::EmitTilesCollected(type, n);

  Vec3 target = Vec3::Zero();
  for (const auto& ref : requirementCounters) {
    RequirementCounter* c = ref.Get();
    if (!c) continue;
    const Sprite* s = GameHooks::CounterSprite(c);
    // Only a counter that still needs tiles attracts them. When several match, the last one in the
    // list wins.
    if (GameHooks::CounterRemaining(c) > 0 && s && s->name == type) target = GameHooks::CounterPosition(c);
  }
  // The zero vector stands for no target, here and in CollectTileDelayed.
  const bool hasTarget = Vec3::Distance(target, Vec3::Zero()) >= 0.00001f;
  if (hasTarget) GameHooks::PlayRequirementCollected();

  for (int i = 0; i < n; ++i) {
    GameObject* tile = tiles[static_cast<size_t>(i)];
    ClickHandler* click = Tile(tile);
    if (!click) continue;
    const float delay = static_cast<float>(i) * collectDelay;
    // Marked now and not when the delay ends, so the clean-up after the loop can already tell
    // these tiles apart.
    click->beingCollected = true;
    const Vec3 p = tile->transform().Position();
    // Each tile gives as many coins as the chain is long, so the total grows with the square: 3
    // tiles give 9 coins, 5 give 25.
    for (int k = 0; k < n; ++k) {
      GameObject* coin = Assets::Instantiate(coinTemplate);
      if (!coin) break;
      const float u = Random::Range(-0.5f, 0.5f);
      const float v = Random::Range(-0.5f, 0.5f);
      coin->transform().SetPosition(p + Vec3{u, v, -0.2f});
      if (FlyToUI* fly = coin->GetComponent<FlyToUI>()) fly->ReachedTarget.Subscribe(&GameManager::CoinReachedTarget);
    }
    // Tiles from the minimum onwards turn into bombs. With a minimum of 5, a chain of 6 collects
    // the first four and leaves two bombs.
    if (i >= bombCollectMinimum - 1)
      StartRoutine(ReplaceWithBomb(Ref<GameObject>(tile), delay));
    else
      StartRoutine(CollectTileDelayed(Ref<GameObject>(tile), delay, target));
  }
  // Tiles on their way out leave the selection now, so a quick next gesture cannot count them again.
  std::erase_if(selectedTiles, [](const Ref<GameObject>& r) {
    ClickHandler* c = Tile(r.Get());
    return !c || c->beingCollected;
  });
}

Routine GameManager::CollectTileDelayed(Ref<GameObject> tile, float delaySec, Vec3 target) {
  co_await WaitForSeconds(delaySec);
  // The tile may have been destroyed during the wait, so it is looked up again and not carried
  // over as a pointer.
  ClickHandler* click = Tile(tile.Get());
  if (!click) co_return;
  click->Pull();
  const bool freeze = TypeName(tile.Get()) == "freeze";
  // Without a counter to feed, the pull is all that happens. A freeze tile goes on regardless, as
  // it has its own goal.
  if (Vec3::Distance(target, Vec3::Zero()) < 0.00001f && !freeze) co_return;
  Transform& t = tile->transform();
  t.SetPosition(t.Position() + t.Rotation() * Vec3::Back());
  tile->layer = 11;
  FlyToUI* fly = tile->AddComponent<FlyToUI>();
  fly->rotateSpeed = 1;
  // Freeze tiles fly to the stopwatch, even when a counter asks for them, and stop the clock for
  // one second on arrival.
  if (freeze) {
    fly->targetObjectName = "StopWatch";
    fly->ReachedTarget.Subscribe(this, &GameManager::ExtraTime);
  } else {
    fly->SetTargetPosition(target);
  }
}

Routine GameManager::ReplaceWithBomb(Ref<GameObject> tile, float delaySec) {
  // The delay is split in two: with 0.4 seconds the turn starts at 0.2 and the bomb stands at 0.4.
  // The tile is checked after both waits, since it can vanish in either.
  co_await WaitForSeconds(delaySec * 0.5f);
  if (!tile) co_return;
  if (Assets::HasTemplate(replaceTemplate)) Assets::InstantiateUnder(replaceTemplate, tile.Get());
  StartRoutine(TileRotate::RotateTile(tile, delaySec * 0.5f));
  GameHooks::PlayBombPowerup();
  co_await WaitForSeconds(delaySec * 0.5f);
  ClickHandler* click = Tile(tile.Get());
  if (!click) co_return;
  // A former rocket loses its launcher, so that the tile carries the bomb's behaviour alone.
  if (Fireworks* f = tile->GetComponent<Fireworks>()) Destroy(f);
  GameHooks::StopBody(tile.Get());
  // Takes out whatever angle the turn has left, so the bomb stands upright.
  tile->transform().SetRotation(Quat::Identity());
  GameHooks::ShowOnImage(tile.Get(), bombSprite);
  tile->AddComponent<Bomb>();
  click->SetFixed(false);
  // Both lines are needed for the bomb to go off: AddToSelected looks for its name only on tiles
  // that cannot be selected.
  click->SetSelectable(false);
  click->SetType(bombSprite);
  // Unlike collected tiles this one stays in the field, so it must stop counting as on its way
  // out.
  click->beingCollected = false;
  click->StopSelectionEffect();
}

// ---------------------------------------------------------------- 7 powerups and timer start

void GameManager::LoadPowerups() {
  PowerupBar* bar = activePowerups.Get();
  if (outside) {
    // The bought powerups wait for a chapter's level.
    if (bar) bar->gameObject()->SetActive(false);
    // The bar is hidden, but the clock still has to be started for these levels.
    StartRoutine(StartTimerWithWait(0));
    return;
  }
  if (!bar) {
    Log::Info("No PowerupBar, skipping powerup load");
    return;
  }
  Spawner* sp = spawner();
  auto use = [](const Powerup* p, const char* name) {
    // The profile is asked only after the powerup has loaded, so a missing one is not used up
    // without effect.
    if (!p || !GameHooks::UsePowerup(p->prefsKey)) return false;
    Log::Info(std::string("Using powerup: ") + name);
    return true;
  };
  if (const Powerup* luck = Powerup::Load("Powerups/Luck"); use(luck, "Luck")) {
    if (sp) sp->luck = luck->data;
    bar->Add(luck);
  }
  if (const Powerup* sweep = Powerup::Load("Powerups/Sweep"); use(sweep, "Sweep")) {
    if (sp) sp->sweep = true;
    bar->Add(sweep);
  }
  if (const Powerup* freeze = Powerup::Load("Powerups/Freeze"); use(freeze, "Freeze")) {
    // The powerup's value is the number of seconds before the clock starts. The other branch
    // starts it without that wait, so either way it starts once.
    StartRoutine(StartTimerWithWait(freeze->data));
    bar->Add(freeze);
  } else {
    StartRoutine(StartTimerWithWait(0));
  }
  if (const Powerup* bombs = Powerup::Load("Powerups/Bombs"); use(bombs, "Bombs")) {
    const int W = level->fieldSize.x, H = level->fieldSize.y;
    // Spreads the bombs over the width: 3 bombs on 8 columns land at 2, 4 and 6. A half goes to
    // the even side, so 1 bomb on 5 columns, at 2.5, lands at 2.
    for (int j = 1; static_cast<float>(j) <= bombs->data; ++j) {
      // Halves go to the even neighbour, as the default rounding mode does.
      const int x = static_cast<int>(std::nearbyint(static_cast<float>(W * j) / (bombs->data + 1)));
      // The index steps by the field's height for each column: with height 10, column 4 gives 40.
      // The level is changed in place, which is how the spawner comes to see these tiles.
      level->positionedTiles.insert(level->positionedTiles.begin(), Level::PositionedTile{bombSprite, H * x});
    }
    bar->Add(bombs);
  }
  if (bar->Count() == 0) bar->gameObject()->SetActive(false);
}

Routine GameManager::StartTimerWithWait(float seconds) {
  // The wait follows game time, so start pages that stop time hold it too. Even with no wait a
  // frame passes, so the clock does not start in the middle of SetupLevel.
  if (seconds > 0)
    co_await WaitForSeconds(seconds);
  else
    co_await NextFrame();
  EventDispatcher::EmitStartTimer(level ? level->timeSeconds : 0);
  // Once the clock runs the freeze is spent, so its entry leaves the bar. The bar is looked up
  // only after the wait, as it may have gone by then.
  if (PowerupBar* bar = activePowerups.Get())
    if (const Powerup* freeze = Powerup::Load("Powerups/Freeze")) bar->Remove(freeze);
}

}  // namespace velmora
