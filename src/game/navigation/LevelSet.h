#pragma once
// The level map ("LevelSelect"): shows one chapter's level stones at a time, marks what can be
// played and what is next, pages between chapters, and starts a chosen level through the
// powerup dialog and the loading screen. On entry it opens, when due, the age, daily reward and
// rate dialogs and asks for an interstitial, and it starts the statistics upload.
//
// Index of LevelSet.cpp: creation and start-up · dialog steps · selection lock · chapters and
// the refresh · choosing and starting a level · camera fit · frame and exit.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace velmora {

class Camera;
class Chapter;
class DailyReward;
class LevelStone;
class SpriteRenderer;
class UIRect;

class LevelSet : public Component {
 public:
  Ref<GameObject> noLifeDialog;
  std::vector<Ref<GameObject>> enableOnStart;
  std::vector<Ref<GameObject>> disableOnStart;
  std::vector<Ref<GameObject>> fitPoints;
  // Overlay bars along the top and bottom edges: the fit keeps the points in the band between
  // them. The backgrounds are stretched to cover whatever the fitted camera shows.
  std::vector<Ref<UIRect>> fitClear;
  std::vector<Ref<SpriteRenderer>> backgrounds;
  Ref<GameObject> powerupDialog;
  Ref<DailyReward> dailyRewardDialog;
  Ref<GameObject> notAvailableDialog;
  Ref<GameObject> ageDialog;
  Ref<GameObject> mainMenu;
  Ref<GameObject> chapterContainer;
  Ref<GameObject> rateDialog;
  // The arrows to the chapter before and after, shown only while there is one that way.
  Ref<GameObject> prevChapterControl;
  Ref<GameObject> nextChapterControl;
  // Stone labels are never drawn with a line shorter than this many screen pixels (14 is a
  // 12 px text in the game's font, as large as the map's smallest overlay text at 480 x 320).
  // Where fitting the whole chapter would draw them smaller,
  // the map zooms in to this and scrolls instead (wheel, drag, the keyboard's stone cursor),
  // opening on the marked stone. A map that scrolls is drawn inside a view of as many whole
  // stones as fit between the bars, and comes to rest with whole stones in it: nothing of
  // the map hides under a bar or is cut at the view's edge.
  float minLabelLinePixels = 14;
  // What of a stone a player reads (its title above, its coins below), about its position.
  Rect stoneBox{-2.0f, -1.95f, 4.0f, 3.5f};
  // How far apart the stones stand along a row and from row to row; a wheel notch moves the
  // map one row.
  Vec2 stonePitch{4.2f, 3.9f};
  // Chapter tabs stand this much higher when their chapter is shown.
  float selectedTabY = 10;
  float tabY = -10;

  std::vector<Ref<LevelStone>> levelStones;
  std::vector<Ref<Chapter>> chapters;
  int selectedChapterIndex = 0;
  int selectedLevelIndex = -1;
  bool canSelect = true;
  static constexpr int rateDialogDays = 259200;  // seconds: three days

  static constexpr const char* selectedLevelKey = "currentlevel";
  static constexpr const char* selectedLevelIndexKey = "currentlevelindex";
  static constexpr const char* lastRateKey = "lastdatedialog";

  void UiActive();
  void UiHidden();
  void DisableSelect();
  void EnableSelect();
  void NextChapter();
  void PrevChapter();
  void ChapterSelected(Chapter* chapter);
  void LevelSelected(int index);
  void StartLevel();
  void HidePowerupDialog();
  void Exit();
  // Closes the pop-up on top of the map; false when none is open.
  bool CloseTopDialog();
  void MainMenu();
  void UpdateLevelStones();
  void GotoNextPlayableLevel();
  void FitCamera();
  // The title layer or a pop-up is up over the map (the selection lock follows this a little
  // later, see UiActive).
  bool Covered() const;
  // Whether the fitted map is larger than the view and scrolls.
  bool Scrolls() const;
  // Moves the view by a world offset, kept within the map.
  void ScrollBy(Vec2 world);
  // Centres the view on a world point, as near as the map's edges allow.
  void ScrollTo(Vec3 world);
  // Scrolls the least that brings the stone (its stoneBox) whole into the view.
  void Reveal(const LevelStone* stone);
  // Where the map is drawn, in screen pixels (y up): the whole screen when it does not scroll.
  Rect View() const;

  Chapter* SelectedChapter() const;
  // The stone of a global level index in the chapter shown, or null.
  LevelStone* StoneFor(int globalIndex) const;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SubscribeStones(bool on);
  // The step's own line, then (once per run) a warning that its dialog is not in this build.
  static void MissingDialog(const std::string& stepLine, const char* what);
  void ShowInterstitial();
  // Offers LevelHandOff::offerOnMap as a click on its stone would (a locked chapter's own
  // dialog says what opens it).
  void OfferWaitingLevel();
  void RateStep();
  bool subscribed_ = false;
  float authoredOrthoSize_ = -1;
  int fittedWidth_ = 0, fittedHeight_ = 0;
  float clearLow_ = 0, clearHigh_ = 0;
  // Where the camera's centre may go (min > max on an axis: it stays at the fitted place).
  Vec2 scrollMin_{1, 1}, scrollMax_{0, 0};
  bool dragging_ = false, dragMoved_ = false;
  Vec2 dragFrom_{}, dragLast_{};
  bool gliding_ = false;
  Vec3 glideAim_{}, glideTo_{};
  float SmallestLabel() const;
  // World units a screen pixel spans at the fitted window size.
  float WorldPerPixel(const Camera& cam) const;
  // How far the band between the bars has its middle above the screen's, in world units.
  float BandOffset(const Camera& cam) const;
  void ClampView();
  // Brings the view at once to rest on whole stones.
  void SettleView();
  // The view and the scroll limits for the chapter's stones, at the camera's size.
  void FitView(Camera& cam, Vec3 fitted);
  // The nearest place at which the view shows whole stones.
  Vec3 AtRest(Vec3 p) const;
  // Glides the view to rest at the stones nearest to p.
  void GlideTo(Vec3 p);
  void Glide();
  bool MarkedInView() const;
  void ScrollInput();
  LevelStone* MarkedStone() const;
  // The band between the bars, in screen pixels (y up).
  void ClearBand(float& low, float& high) const;
  void CoverBackgrounds(Camera* cam) const;
};

}  // namespace velmora
