#include "game/dialogs/DialogHandler.h"

#include <algorithm>
#include <vector>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/dialogs/AutoAnswer.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameManager.h"
#include "game/play/LevelHandOff.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(DialogHandler);

namespace {
std::vector<DialogHandler*>& Live() {
  static std::vector<DialogHandler*> all;
  return all;
}
}  // namespace

bool DialogHandler::AnyOpen() {
  for (DialogHandler* h : Live())
    if (h->IsOpen()) return true;
  return false;
}

Curve DialogHandler::DefaultCurve() { return Curve({{0, 0, 0, 0}, {1, 1, 2, 2}}); }

void DialogHandler::Awake() {
  Log::Info("DialogHandler::AWAKE");
  if (!dialogPanel)
    if (Transform* t = transform().Find("Panel")) dialogPanel = t->gameObject()->GetComponent<UIRect>();
  if (!character)
    if (Transform* t = transform().Find("Character")) character = t->gameObject()->GetComponent<Image>();
  if (!text)
    if (Transform* t = transform().Find("Panel/Text")) text = t->gameObject()->GetComponent<Text>();

  defaultCharacter = character ? character->sprite : nullptr;
  EventDispatcher::ShowDialog.Subscribe(this, &DialogHandler::ShowDialog);
  Live().push_back(this);

  UIRect* charRect = character ? character->rectTransform() : nullptr;
  if (charRect) showPosCharacter = charRect->anchoredPosition;
  if (dialogPanel) showPosDialog = dialogPanel->anchoredPosition;
  StayHidden();
}

void DialogHandler::Start() {
  // Now under its overlay: the hidden places in that overlay's units.
  if (!IsOpen()) StayHidden();
}

void DialogHandler::ComputeHidePositions() {
  UIRect* charRect = character ? character->rectTransform() : nullptr;
  UIRect* panel = dialogPanel.Get();
  hidePosCharacter = {charRect ? -charRect->rect().width : 0, 0};
  // The panel is laid out in its overlay's units, which are screen pixels only at the overlay's
  // reference size; above the overlay's top edge it is hidden at any window size.
  UIRect* area = panel ? panel->parentRect() : nullptr;
  const float top = area ? area->rect().height : static_cast<float>(Screen::height);
  hidePosDialog = {0, top + 0.75f * (panel ? panel->rect().height : 0)};
}

void DialogHandler::StayHidden() {
  // Out of sight and drawn clear, so the layout check does not count it as shown.
  if (auto* g = GetComponent<CanvasGroup>()) g->alpha = 0;
  ComputeHidePositions();
  if (UIRect* charRect = character ? character->rectTransform() : nullptr) charRect->anchoredPosition = hidePosCharacter;
  if (dialogPanel) dialogPanel->anchoredPosition = hidePosDialog;
}

void DialogHandler::OnDestroy() {
  EventDispatcher::ShowDialog.Unsubscribe(this, &DialogHandler::ShowDialog);
  std::erase(Live(), this);
}

void DialogHandler::ShowDialog(const std::vector<Level::Dialog>& pages) {
  Log::Info("SHOWDIALOG, pages: " + std::to_string(pages.size()));
  if (character) character->sprite = defaultCharacter;
  // Copy first: the caller's list may be the one this replaces.
  std::vector<Level::Dialog> copy = pages;
  // Open before the pause goes out, so its handlers see the pages coming (the pause panel
  // stays away from them).
  dialogArray = std::move(copy);
  index = 0;
  GameManager* gm = GameManager::Instance();
  failure_ = gm && gm->GameState() == GameManager::State::FailedDialog;
  EventDispatcher::EmitGamePaused();
  Show();
  ShowNextPage();
}

void DialogHandler::Show() {
  Log::Info("DIALOGSHOW CALLED");
  if (GameObject* b = blocker.Get()) b->SetActive(true);
  if (auto* g = GetComponent<CanvasGroup>()) {
    g->interactable = true;
    g->alpha = 1;
  }
  if (character) StartRoutine(AnimateAnchoredPosition(character->rectTransform(), showPosCharacter, true));
  if (dialogPanel) StartRoutine(AnimateAnchoredPosition(dialogPanel, showPosDialog, true));
}

void DialogHandler::Hide() {
  Log::Info("DIALOGHIDE CALLED");
  if (GameObject* b = blocker.Get()) b->SetActive(false);
  // Its buttons do not answer on the way out (an Esc meant for the pause would skip again).
  if (auto* g = GetComponent<CanvasGroup>()) g->interactable = false;
  ComputeHidePositions();
  if (character) StartRoutine(AnimateAnchoredPosition(character->rectTransform(), hidePosCharacter, false));
  if (dialogPanel) StartRoutine(AnimateAnchoredPosition(dialogPanel, hidePosDialog, false));
}

void DialogHandler::ShowNextPage() {
  if (dialogArray && index < static_cast<int>(dialogArray->size())) {
    Log::Info("Show next page");
    const Level::Dialog& page = (*dialogArray)[static_cast<size_t>(index)];
    if (text) text->Localize(page.text);
    Log::Info("index: " + std::to_string(index));
    Log::Info("text: " + page.text);
    if (page.character && character) character->sprite = page.character;
    ++index;
    pageShownAt_ = Time::unscaledTime;
    ShowLabels();
    return;
  }
  Log::Info("Close dialog");
  Hide();
  dialogArray.reset();
  EventDispatcher::EmitGameResumed();
}

void DialogHandler::ShowLabels() {
  const bool last = dialogArray && index >= static_cast<int>(dialogArray->size());
  if (Text* t = nextLabel.Get()) t->Localize(std::string(!last ? N_("Next") : failure_ ? N_("Retry") : N_("Play")));
  const bool trial = LevelHandOff::run.source == LevelHandOff::Source::Trial && GameManager::PlayingOutside();
  if (Text* t = skipLabel.Get())
    t->Localize(std::string(!failure_ ? N_("Skip") : trial ? N_("Back to the editor") : N_("To the map")));
}

void DialogHandler::Continue() {
  const bool last = dialogArray && index >= static_cast<int>(dialogArray->size());
  if (last && failure_)
    if (GameManager* gm = GameManager::Instance()) {
      // A level from outside the chapters has no stone to offer: it starts again at once.
      if (gm->outside) {
        Hide();
        dialogArray.reset();
        gm->Restart();
        return;
      }
      LevelHandOff::offerOnMap = gm->currentLevelIndex;
    }
  ShowNextPage();
}

void DialogHandler::HideDialog() {
  Log::Info("Hide dialog");
  Hide();
  dialogArray.reset();
  EventDispatcher::EmitGameResumed();
}

void DialogHandler::Update() {
  if (AutoAnswer::enabled && dialogArray && Time::unscaledTime - pageShownAt_ >= AutoAnswer::delay) ShowNextPage();
  // A closed dialog follows window resizes, which move the overlay's top edge.
  if (!IsOpen() && slides_ == 0) StayHidden();
}

Routine DialogHandler::AnimateAnchoredPosition(Ref<UIRect> element, Vec2 target, bool invert) {
  if (!element) co_return;
  // Counted here, not in a destructor: a routine frame can outlive its stopped owner.
  ++slides_;
  float elapsed = 0;
  Vec2 start = element->anchoredPosition;
  while (elapsed < animationDuration && element) {
    float t = elapsed / animationDuration;
    float v = invert ? 1 - animationCurve.Evaluate(1 - t) : animationCurve.Evaluate(t);
    v = std::clamp(v, 0.0f, 1.0f);
    element->anchoredPosition = start + (target - start) * v;
    elapsed += Time::unscaledDeltaTime;
    co_await NextFrame();
  }
  if (element) element->anchoredPosition = target;
  --slides_;
}

}  // namespace velmora
