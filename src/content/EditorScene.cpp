// "LevelEditor": the level editor. The field on the left, painted cell by cell; on the right a
// scrolling panel with the level's file, name, field size, the paint tools, the tile types,
// the requirements, the clock, the behaviour, the diamond, the story pages and what the game
// would refuse; undo, redo, save and the way back to the map along the top.
//
// Index: the view · the top bar · the side panel's sections · the scene.
#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "content/DialogKit.h"
#include "content/EditorKit.h"
#include "content/Overlay.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "game/behaviours/MoveCount.h"
#include "game/dialogs/ConfirmDialog.h"
#include "game/editor/EditorViews.h"
#include "game/editor/LevelCheck.h"
#include "game/editor/LevelEditor.h"
#include "game/navigation/LevelBrief.h"

namespace velmora {

using namespace dialogkit;
using namespace editorkit;

namespace {

// ---- the view: everything the panels show, drawn again on each change ----

struct View {
  // The level itself lives in the editor component. The view holds references that are tested
  // before use, because handlers keep the view alive through a shared pointer and may run when a
  // widget or the editor is gone.
  Ref<LevelEditor> ed;
  Ref<FieldGrid> grid;
  Ref<Text> title, status, problems, columns, rows, clockNote, behaviourNote;
  Ref<InputField> path, name, seconds, chance;
  // Containers whose contents change: the first two are filled by BuildRequirementRows and
  // BuildPageRows, while the seconds row is only shown or hidden.
  Ref<GameObject> requirements, pages, secondsRow;
  Ref<Button> undo, redo, clockNone, clockSeconds, clockMoves, behaviour, scene, selection, reward, addRequirement;
  // Pairs a button with its sprite pointer, so Redraw can look that pointer up in the level's
  // enabled tiles and mark the button.
  std::vector<std::pair<Ref<Button>, const Sprite*>> tileToggles;
  // Pairs a button with its tool id, which is either a plain word such as "fixed" or "tile:"
  // followed by a tile name. OnCell reads the same ids, so a new tool needs a branch there too.
  std::vector<std::pair<Ref<Button>, std::string>> tools;
  // The id of the chosen tool. It belongs to the view and not to the level, so choosing a tool is
  // not an edit and cannot be undone.
  std::string tool = "shape";
  Ref<Button> check;
  Ref<Image> checkFill;
  Ref<Text> checkCount, checkResults;
  Ref<GameObject> checkBar;
  // Row counts from the last build of each list. SIZE_MAX can't equal a real count, so the first
  // Redraw builds both lists even when the level has no requirements or pages.
  size_t shownRequirements = SIZE_MAX, shownPages = SIZE_MAX;
};

void Redraw(const std::shared_ptr<View>& v);

// Input fields call back on every character: their handlers are bound again after each show.
void BindFields(const std::shared_ptr<View>& v) {
  // Passed as the owner of the subscriptions. Redraw calls this only after finding the editor
  // alive.
  LevelEditor* ed = v->ed.Get();
  // Clearing first keeps one handler per field. Without it each redraw would add another, and a
  // single typed character would make the same edit several times.
  for (InputField* f : {v->name.Get(), v->seconds.Get(), v->chance.Get()})
    if (f) f->onValueChanged.Clear();
  if (v->name)
    v->name->onValueChanged.Subscribe(ed, [v](const std::string& s) {
      if (v->ed) v->ed->Did(v->ed->edit.SetName(s));
    });
  if (v->seconds)
    v->seconds->onValueChanged.Subscribe(ed, [v](const std::string& s) {
      // Text that isn't a number counts as 0 here, so emptying the field sets the time to 0
      // seconds.
      if (v->ed) v->ed->Did(v->ed->edit.SetTimeSeconds(ParseInt(s).value_or(0)));
    });
  if (v->chance)
    v->chance->onValueChanged.Subscribe(ed, [v](const std::string& s) {
      // Unlike the seconds, text that doesn't parse is ignored, so an emptied field leaves the
      // level's last chance in place.
      if (auto n = ParseInt(s); n && v->ed) v->ed->Did(v->ed->edit.SetDiamondChance(static_cast<float>(*n)));
    });
}

// Throws the rows away and makes one for each requirement. Redraw calls it only when the count has
// changed; otherwise it updates the rows in place, because a rebuild would destroy the field being
// typed in. The editor must be alive, as it is read without a test.
void BuildRequirementRows(const std::shared_ptr<View>& v) {
  GameObject* box = v->requirements.Get();
  LevelEditor* ed = v->ed.Get();
  ClearChildren(box);
  const Level& l = ed->edit.level();
  for (size_t i = 0; i < l.requirementList.size(); ++i) {
    // The index in the name is how Redraw finds the row again with Find, so the two spellings must
    // stay the same, as must the child names "Type" and "Amount".
    GameObject* row = Row(box, "Requirement" + std::to_string(i));
    IconButton(row, "Type", l.requirementList[i].type, 0, kRowH - 6, ed, [v, i] {
      LevelEditor* e = v->ed.Get();
      // The handler keeps an index and not a reference, and reads the level afresh on each click.
      // The index is checked because the list may have become shorter since the row was built.
      if (!e || i >= e->edit.level().requirementList.size()) return;
      // The next tile a player can collect.
      std::vector<const Sprite*> kinds;
      for (const char* n : CollectableNames()) kinds.push_back(Assets::GetSprite(n));
      auto at = std::find(kinds.begin(), kinds.end(), e->edit.level().requirementList[i].type);
      // A type that isn't among the collectable tiles starts again at the first one; otherwise the
      // choice moves on from its present place.
      const size_t next = at == kinds.end() ? 0 : NextIndex(kinds, static_cast<size_t>(at - kinds.begin()));
      e->Did(e->edit.SetRequirementType(i, kinds[next]));
    });
    Label(row, _("collect"), 56, 90);
    InputField* amount = Field(row, "Amount", 146, 100, true, ed, [v, i](const std::string& s) {
      if (v->ed) v->ed->Did(v->ed->edit.SetRequirementAmount(i, ParseInt(s).value_or(0)));
    });
    amount->SetText(std::to_string(l.requirementList[i].amount));
    Small(row, "Remove", _("Remove"), 258, 120, ed, [v, i] {
      if (v->ed) v->ed->Did(v->ed->edit.RemoveRequirement(i));
    });
  }
  // The handlers above were bound after the text was set: setting it raised nothing.
  v->shownRequirements = l.requirementList.size();
}

// Works like BuildRequirementRows, for the story pages: one row per page, with a picture button,
// the text and a remove button. Redraw finds these by the names "Page" plus index, "Picture" and
// "Text".
void BuildPageRows(const std::shared_ptr<View>& v) {
  GameObject* box = v->pages.Get();
  LevelEditor* ed = v->ed.Get();
  ClearChildren(box);
  const Level& l = ed->edit.level();
  for (size_t i = 0; i < l.dialogs.size(); ++i) {
    GameObject* row = Row(box, "Page" + std::to_string(i));
    IconButton(row, "Picture", l.dialogs[i].character, 0, kRowH - 6, ed, [v, i] {
      LevelEditor* e = v->ed.Get();
      if (!e || i >= e->edit.level().dialogs.size()) return;
      const std::vector<const char*>& names = PageNames();
      const Sprite* now = e->edit.level().dialogs[i].character;
      // A page with no picture, or with one that isn't in the list, is treated as standing at
      // entry 0, so the click moves on to the entry after it.
      size_t at = 0;
      for (size_t k = 0; k < names.size(); ++k)
        if (now && names[k] == now->name) at = k;
      const char* next = names[NextIndex(names, at)];
      // An empty name in the list stands for no picture, so it is turned into a null sprite and
      // not looked up in the assets.
      e->Did(e->edit.SetPagePicture(i, *next ? Assets::GetSprite(next) : nullptr));
    });
    InputField* text = Field(row, "Text", 56, 200, false, ed, [v, i](const std::string& s) {
      if (v->ed) v->ed->Did(v->ed->edit.SetPageText(i, s));
    });
    // The handler given to Field is taken off while the page's present text is put in, and bound
    // again afterwards. Otherwise filling the row could come back as an edit of the page.
    text->onValueChanged.Clear();
    text->SetText(l.dialogs[i].text);
    text->onValueChanged.Subscribe(ed, [v, i](const std::string& s) {
      if (v->ed) v->ed->Did(v->ed->edit.SetPageText(i, s));
    });
    // A page's text is as wide as the row lets it be.
    UIRect* tr = text->GetComponent<UIRect>();
    tr->anchorMax = {1, 0.5f};
    // The width is the row's less 56 for the picture button on the left and 128 on the right,
    // which is the 120 of Remove and a gap of 8. A row 384 wide leaves 200 for the text.
    tr->sizeDelta = {-56 - 128, kRowH - 8};
    Button* remove = Small(row, "Remove", _("Remove"), 0, 120, ed, [v, i] {
      if (v->ed) v->ed->Did(v->ed->edit.RemovePage(i));
    });
    UIRect* rr = remove->GetComponent<UIRect>();
    // Pins the button to the row's right edge in place of the left offset given to Small, so it
    // stays clear of the text when the panel changes width.
    rr->anchorMin = rr->anchorMax = rr->pivot = {1, 0.5f};
    rr->anchoredPosition = {0, 0};
  }
  v->shownPages = l.dialogs.size();
}

// Brings the widgets in line with the level. It runs after each change the editor raises, and
// directly when a tool is chosen. It must not itself cause edits, so handlers are taken off before
// a field's text is set and bound again afterwards.
void Redraw(const std::shared_ptr<View>& v) {
  LevelEditor* ed = v->ed.Get();
  // Leaving here is harmless for the fields, since their handlers have not been cleared yet.
  if (!ed) return;
  const Level& l = ed->edit.level();
  // Showing a value must not look like typing. These three fields stay silent until BindFields
  // gives them their handlers back at the end, so an early return added below this point would
  // leave them dead.
  for (InputField* f : {v->name.Get(), v->seconds.Get(), v->chance.Get()})
    if (f) f->onValueChanged.Clear();
  if (FieldGrid* g = v->grid.Get()) g->Redraw();
  // TRANSLATORS: the level editor's title; a dot after the name marks unsaved changes.
  if (Text* t = v->title.Get()) t->text = (l.levelName.empty() ? std::string(_("Untitled")) : _(l.levelName)) + (ed->edit.Unsaved() ? " \u2022" : "");
  if (Text* t = v->status.Get()) t->text = ed->status;
  if (Button* b = v->undo.Get()) b->interactable = ed->edit.CanUndo();
  if (Button* b = v->redo.Get()) b->interactable = ed->edit.CanRedo();
  Show(v->path.Get(), ed->path);
  if (InputField* p = v->path.Get(); p && p->placeholder) {
    // Only the file name is shown, not its folders: "a/b/first.txt" becomes "first.txt". With no
    // slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is kept.
    const std::string suggested = ed->SuggestedPath();
    // TRANSLATORS: the file a new level is saved to when no path is typed; %s is its name.
    p->placeholder->text = Printf(_("%s in My levels"), suggested.substr(suggested.find_last_of('/') + 1).c_str());
  }
  Show(v->name.Get(), l.levelName);
  if (Text* t = v->columns.Get()) t->text = Printf(_("Columns: %d"), l.fieldSize.x);
  if (Text* t = v->rows.Get()) t->text = Printf(_("Rows: %d"), l.fieldSize.y);
  for (auto& [b, name] : v->tools)
    if (b) Mark(b.Get(), name == v->tool);
  // Tiles are compared by sprite pointer, not by name. This relies on the level and the buttons
  // holding the same sprite object for a tile.
  for (auto& [b, s] : v->tileToggles)
    if (b) Mark(b.Get(), std::find(l.enabledTiles.begin(), l.enabledTiles.end(), s) != l.enabledTiles.end());

  // A changed count means rows must come or go, so they are rebuilt. With the same count only
  // differing values are written, which keeps the widgets, and with them the focus and the cursor
  // of a field in use.
  if (v->shownRequirements != l.requirementList.size()) {
    BuildRequirementRows(v);
  } else if (GameObject* box = v->requirements.Get()) {
    for (size_t i = 0; i < l.requirementList.size(); ++i)
      if (Transform* row = box->transform().Find("Requirement" + std::to_string(i))) {
        SetIcon(row->Find("Type")->gameObject()->GetComponent<Button>(), l.requirementList[i].type);
        InputField* f = row->Find("Amount")->gameObject()->GetComponent<InputField>();
        // A focused field is left alone so that the redraw caused by typing doesn't overwrite what
        // is being typed. Numbers are compared, not text: an empty field equals an amount of 0 and
        // stays empty.
        if (!f->isFocused() && ParseInt(f->text()).value_or(0) != l.requirementList[i].amount) {
          auto handlers = [v, i](const std::string& s) {
            if (v->ed) v->ed->Did(v->ed->edit.SetRequirementAmount(i, ParseInt(s).value_or(0)));
          };
          // The order matters: clear, set the text, subscribe. With the handler still on, setting
          // the text could send the amount back as a new edit.
          f->onValueChanged.Clear();
          f->SetText(std::to_string(l.requirementList[i].amount));
          f->onValueChanged.Subscribe(ed, handlers);
        }
      }
  }
  // The button disappears once the list is full and returns when a requirement is removed.
  if (Button* b = v->addRequirement.Get())
    b->gameObject()->SetActive(l.requirementList.size() < static_cast<size_t>(Level::maxRequirements));

  const LevelEdit::Clock clock = LevelEdit::ClockOf(l);
  if (v->clockNone) Mark(v->clockNone.Get(), clock == LevelEdit::Clock::None);
  if (v->clockSeconds) Mark(v->clockSeconds.Get(), clock == LevelEdit::Clock::Seconds);
  if (v->clockMoves) Mark(v->clockMoves.Get(), clock == LevelEdit::Clock::Moves);
  // The row also stays in view under another clock while the level still has a time, so that a
  // leftover number can be seen and set to 0.
  if (GameObject* row = v->secondsRow.Get()) row->SetActive(clock == LevelEdit::Clock::Seconds || l.timeSeconds != 0);
  Show(v->seconds.Get(), std::to_string(l.timeSeconds));
  if (Text* t = v->clockNote.Get())
    t->text = clock == LevelEdit::Clock::Moves
                  ? Printf(_n("%d move: half as many again as the tiles asked for",
                              "%d moves: half as many again as the tiles asked for",
                              static_cast<unsigned long>(MoveCount::BudgetFor(l))),
                           MoveCount::BudgetFor(l))
              : clock == LevelEdit::Clock::None ? std::string(_("No clock: the level lasts until it is won"))
                                                 : std::string(_("Seconds on the clock"));

  // The move budget has a readable label. Any other behaviour is shown by its class name, and an
  // empty name as "None".
  const bool moveBudget = l.scriptClass == "MoveCount";
  if (Button* b = v->behaviour.Get())
    SetLabel(b, moveBudget ? std::string(_("Move budget")) : l.scriptClass.empty() ? std::string(_("None")) : l.scriptClass);
  if (Text* t = v->behaviourNote.Get()) {
    const std::string said = LevelBrief::Behaviour(l);
    t->text = said.empty() ? std::string(_("Tuned by the behaviour itself")) : said;
  }
  // If the level names a scene that isn't in kScenes, no label matches and the button keeps the
  // text it had.
  for (const SceneChoice& s : kScenes)
    if (l.sceneName == s.scene && v->scene) SetLabel(v->scene.Get(), _(s.label));
  if (Button* b = v->selection.Get())
    SetLabel(b, l.selectionModel == SelectionModel::Any ? _("Tap anywhere") : _("Slide neighbours"));
  if (Button* b = v->reward.Get()) SetLabel(b, l.diamondReward ? _("Yes") : _("No"));
  {
    char chance[16];
    // %g drops needless zeros: 10 is shown as "10" and 12.5 as "12.5". Its six significant digits
    // keep even the longest float, such as "-1.23457e+38", within the 16 bytes.
    std::snprintf(chance, sizeof chance, "%g", static_cast<double>(l.fallingDiamondChancePercent));
    Show(v->chance.Get(), chance);
  }

  // The same choice as for the requirements: rebuild when the number of pages differs, otherwise
  // write only what has changed and spare the focused field.
  if (v->shownPages != l.dialogs.size()) {
    BuildPageRows(v);
  } else if (GameObject* box = v->pages.Get()) {
    for (size_t i = 0; i < l.dialogs.size(); ++i)
      if (Transform* row = box->transform().Find("Page" + std::to_string(i))) {
        SetIcon(row->Find("Picture")->gameObject()->GetComponent<Button>(), l.dialogs[i].character);
        InputField* f = row->Find("Text")->gameObject()->GetComponent<InputField>();
        if (!f->isFocused() && f->text() != l.dialogs[i].text) {
          f->onValueChanged.Clear();
          f->SetText(l.dialogs[i].text);
          f->onValueChanged.Subscribe(ed, [v, i](const std::string& s) {
            if (v->ed) v->ed->Did(v->ed->edit.SetPageText(i, s));
          });
        }
      }
  }

  // Without a check this block is skipped, so the progress bar and the results stay hidden as
  // TrySection made them until the first one starts.
  if (const LevelCheck* c = ed->check()) {
    const int seeds = static_cast<int>(c->Seeds().size());
    const bool running = !c->Finished();
    if (Button* b = v->check.Get()) SetLabel(b, running ? _("Cancel") : _("Check"));
    if (GameObject* bar = v->checkBar.Get()) bar->SetActive(true);
    // The bar fills by the share of seeds done, so 3 of 12 gives 0.25. With no seeds it stays at 0
    // and nothing is divided by zero.
    if (Image* f = v->checkFill.Get()) f->fillAmount = seeds ? static_cast<float>(c->Done()) / static_cast<float>(seeds) : 0;
    // TRANSLATORS: the level check's progress: seeds played of those asked for.
    if (Text* t = v->checkCount.Get()) t->text = Printf(_("%d of %d seeds"), c->Done(), seeds);
    if (Text* t = v->checkResults.Get()) {
      std::string lines;
      for (const LevelCheck::Seed& s : c->Seeds())
        if (s.outcome != LevelCheck::Seed::Outcome::Waiting && s.outcome != LevelCheck::Seed::Outcome::Running)
          lines += LevelCheck::SeedLine(s) + "\n";
      // The summary comes only at the end and has no line break after it, so the count of breaks
      // below is the count of seed lines.
      if (!running) lines += c->SummaryLine();
      t->text = lines;
      // A warning colour only when the check is over and no seed was won; a check still running
      // hasn't failed yet.
      t->color = !running && c->Won() == 0 ? kWarn : Color::White();
      size_t n = 0;
      for (char ch : lines) n += ch == '\n';
      // The text is stretched over its row, so the parent row is what gets the height. Two lines
      // are kept for each seed and two for the summary: with 3 seeds done, 2 * 3 + 2 = 8 lines, or
      // 8 + 34 * 8 = 280.
      t->gameObject()->GetComponent<UIRect>()->parentRect()->sizeDelta.y = 8.0f + 34.0f * static_cast<float>(2 * n + 2);  // a seed's line wraps once at most
      t->gameObject()->GetComponent<UIRect>()->parentRect()->gameObject()->SetActive(!lines.empty());
    }
  }
  if (Text* t = v->problems.Get()) {
    const std::vector<std::string> problems = ed->Problems();
    std::string text;
    for (const std::string& p : problems) text += (text.empty() ? "" : "\n") + p;
    t->text = problems.empty() ? std::string(_("The game takes this level as it is.")) : text;
    t->color = problems.empty() ? Color{0.7f, 1, 0.7f, 1} : kWarn;
    // About 28 characters a line in the panel's narrowest width.
    size_t lines = 0;
    // One line for each problem and one more for each full 28 bytes of it. A problem of 60 bytes
    // counts 1 + 2 = 3 lines, and alone makes the row 8 + 34 * 3 = 110 high.
    for (const std::string& p : problems) lines += 1 + p.size() / 28;
    t->gameObject()->GetComponent<UIRect>()->parentRect()->sizeDelta.y = problems.empty() ? 44.0f : 8.0f + 34.0f * static_cast<float>(lines);
  }
  // Must stay last: it restores the handlers cleared at the top, after the last Show.
  BindFields(v);
}

// ---- the top bar ----

void TopBar(GameObject* overlay, const std::shared_ptr<View>& v) {
  LevelEditor* ed = v->ed.Get();
  GameObject* bar = Element("EditorBar", overlay, {0.5f, 1}, {0.5f, 1}, {0, 0}, {0, 64});
  UIRect* r = bar->GetComponent<UIRect>();
  // The anchors are widened from the top centre to the whole top edge, so the bar follows the
  // window's width and keeps its height of 64.
  r->anchorMin = {0, 1};
  r->anchorMax = {1, 1};
  AddImage(bar, nullptr)->color = kBar;
  GameObject* title = UI::CreateElement("Title", bar);
  UIRect* tr = title->GetComponent<UIRect>();
  tr->anchorMin = {0, 0};
  tr->anchorMax = {1, 1};
  tr->SetOffsetMin({12, 0});
  // Leaves room for the four buttons, each 160 wide with a gap of 6, and the margin of 8. A fifth
  // button needs this number changed as well.
  tr->SetOffsetMax({-4 * 166 - 8, 0});
  v->title = AddText(title, "", 32, kTitle);
  v->title->alignment = TextAnchor::MiddleLeft;
  v->title->wrap = true;  // two lines in a narrow window
  struct Control {
    const char* name;
    const char* label;
    std::function<void()> fn;
    Look look;
  };
  const Control controls[] = {
      {"Undo", N_("Undo"), [v] { if (v->ed) v->ed->Undo(); }, Look::Normal},
      {"Redo", N_("Redo"), [v] { if (v->ed) v->ed->Redo(); }, Look::Normal},
      {"Save", N_("Save"), [v] { if (v->ed) v->ed->Save(v->path ? v->path->text() : ""); }, Look::Green},
      {"Map", N_("Map"), [v] { if (v->ed) v->ed->Leave(); }, Look::Red},
  };
  float x = -8;
  // Placed from the right edge inwards, so the table is walked backwards to make it read left to
  // right on screen. The right edges fall at -8 for Map, -174 for Save, -340 for Redo and -506 for
  // Undo.
  for (auto it = std::rbegin(controls); it != std::rend(controls); ++it) {
    Button* b = MakeButton(it->name, bar, {0, 0}, {160, 54}, it->label, it->look, ed, it->fn);
    UIRect* br = b->GetComponent<UIRect>();
    br->anchorMin = br->anchorMax = br->pivot = {1, 0.5f};
    br->anchoredPosition = {x, 0};
    x -= 166;
    Thin(b);
    if (Transform* l = b->transform().Find("Label")) {
      l->gameObject()->GetComponent<Text>()->fontSize = 26;
      l->gameObject()->GetComponent<Text>()->wrap = false;
    }
    if (std::string(it->name) == "Map") b->backAction = true;
    // Undo and Redo are kept in the view because Redraw enables or greys them by what the editor
    // can still undo or redo.
    if (std::string(it->name) == "Undo") v->undo = b;
    if (std::string(it->name) == "Redo") v->redo = b;
  }
}

// ---- the side panel's sections ----

void TrySection(GameObject* stack, const std::shared_ptr<View>& v) {
  LevelEditor* ed = v->ed.Get();
  GameObject* row = Row(stack, "Try");
  Small(row, "Play", _("Play"), 0, 188, ed, [v] {
    if (v->ed) v->ed->Play();
  }, Look::Green);
  // One button starts and cancels. The click makes the same call both times, and Redraw changes
  // the label while a check is running.
  v->check = Small(row, "Check", _("Check"), 196, 188, ed, [v] {
    if (v->ed) v->ed->Check();
  });
  // The seeds done, and then each seed's end.
  GameObject* bar = Row(stack, "CheckProgress", 40);
  GameObject* track = UI::CreateElement("Track", bar);
  AtLeft(track, 0, 188, 24);
  AddImage(track, nullptr)->color = Color{0.05f, 0.06f, 0.12f, 0.9f};
  GameObject* fill = UI::CreateElement("Fill", track);
  fill->GetComponent<UIRect>()->Stretch();
  Image* f = AddImage(fill, nullptr);
  f->color = kChosen;
  // A filled image is drawn only up to fillAmount, so Redraw moves the bar by that one number
  // without resizing anything.
  f->type = Image::Type::Filled;
  f->fillAmount = 0;
  v->checkFill = f;
  v->checkCount = Label(bar, "", 196, 188);
  bar->SetActive(false);
  v->checkBar = bar;
  GameObject* results = Row(stack, "CheckResults", 40);
  GameObject* rt = UI::CreateElement("Text", results);
  rt->GetComponent<UIRect>()->Stretch();
  v->checkResults = AddText(rt, "", 26);
  v->checkResults->alignment = TextAnchor::UpperLeft;
  results->SetActive(false);
}

void FileSection(GameObject* stack, const std::shared_ptr<View>& v) {
  LevelEditor* ed = v->ed.Get();
  Heading(stack, "FileHeading", _("File"));
  GameObject* row = Row(stack, "Path");
  // Typing a path does nothing by itself. The field is read when Open or Save is pressed, which is
  // why it gets an empty handler and BindFields leaves it out.
  InputField* path = Field(row, "PathField", 0, 0, false, ed, [](const std::string&) {});
  path->onValueChanged.Clear();
  UIRect* pr = path->GetComponent<UIRect>();
  pr->anchorMax = {1, 0.5f};
  pr->sizeDelta = {0, kRowH - 8};
  path->characterLimit = 400;
  GameObject* hint = UI::CreateElement("Placeholder", path->gameObject());
  hint->GetComponent<UIRect>()->Stretch();
  hint->GetComponent<UIRect>()->sizeDelta = {-12, 0};
  path->placeholder = AddText(hint, "", 26, Color{1, 1, 1, 0.45f});
  path->placeholder->alignment = TextAnchor::MiddleLeft;
  v->path = path;
  GameObject* buttons = Row(stack, "FileButtons");
  Small(buttons, "Open", _("Open"), 0, 188, ed, [v] {
    if (v->ed && v->path) {
      const std::string file = v->path->text();
      if (file.empty()) v->ed->status = _("Type the path of a level file, then Open");
      else v->ed->Open(file);
      // Neither branch goes through Did, so the change is raised here to get the new status line
      // drawn.
      v->ed->Changed.Raise();
    }
  });
  Small(buttons, "New", _("New"), 196, 188, ed, [v] {
    if (v->ed) v->ed->New();
  });
}

void NameAndShape(GameObject* stack, const std::shared_ptr<View>& v) {
  LevelEditor* ed = v->ed.Get();
  Heading(stack, "LevelHeading", _("Level"));
  GameObject* nameRow = Row(stack, "Name");
  Label(nameRow, _("Name"), 0, 120);
  InputField* name = Field(nameRow, "NameField", 126, 0, false, ed, [](const std::string&) {});
  // The real handler comes from BindFields at the end of the first Redraw.
  name->onValueChanged.Clear();
  UIRect* nr = name->GetComponent<UIRect>();
  nr->anchorMax = {1, 0.5f};
  nr->sizeDelta = {-126, kRowH - 8};
  v->name = name;
  // Makes a row with a minus and a plus button for one direction of the field. The helper borrows
  // this function's variables, but the click handlers outlive it and therefore copy v, dx and dy.
  // With dx = 1 and dy = 0 on a field of 8 by 9, minus asks for 7 by 9 and plus for 9 by 9.
  auto stepper = [&](const char* rowName, Ref<Text>& label, int dx, int dy) {
    GameObject* row = Row(stack, rowName);
    label = Label(row, "", 0, 180);
    Small(row, "Less", "-", 190, 80, ed, [v, dx, dy] {
      if (v->ed) {
        const Level& l = v->ed->edit.level();
        v->ed->Did(v->ed->edit.SetFieldSize(l.fieldSize.x - dx, l.fieldSize.y - dy));
      }
    });
    Small(row, "More", "+", 278, 80, ed, [v, dx, dy] {
      if (v->ed) {
        const Level& l = v->ed->edit.level();
        v->ed->Did(v->ed->edit.SetFieldSize(l.fieldSize.x + dx, l.fieldSize.y + dy));
      }
    });
  };
  stepper("Columns", v->columns, 1, 0);
  stepper("Rows", v->rows, 0, 1);
}

void Tools(GameObject* stack, const std::shared_ptr<View>& v) {
  LevelEditor* ed = v->ed.Get();
  Heading(stack, "ToolsHeading", _("Paint on the field"));
  GameObject* row = Row(stack, "ToolButtons");
  struct ToolChoice {
    const char* name;
    const char* label;
  };
  const ToolChoice choices[] = {{"shape", N_("Shape")}, {"fixed", N_("Fixed")}, {"frozen", N_("Frozen")},
                                {"chains", N_("Chains")}, {"clear", N_("Clear")}};
  // Two buttons to a row, at i / 2 down and i % 2 across. The fifth choice, i = 4, lands alone at
  // the left of the third row; a seventh would need another row here.
  GameObject* rows[3] = {row, Row(stack, "MoreToolButtons"), Row(stack, "LastToolButtons")};
  for (size_t i = 0; i < std::size(choices); ++i) {
    std::string id = choices[i].name;
    Button* b = Small(rows[i / 2], choices[i].name, _(choices[i].label), static_cast<float>(i % 2) * 196, 188, ed,
                      [v, id] {
                        // No edit is made, so nothing is raised by the editor, and the redraw is
                        // called directly to move the mark to the new tool.
                        v->tool = id;
                        Redraw(v);
                      });
    v->tools.emplace_back(b, id);
  }
  // The tiles placed at a cell's spawn number.
  const auto& names = TileNames();
  constexpr int kPerRow = 8;
  // Eight icons to a row, 47 apart. Ten names would give a first row of 8 and a second of 2;
  // std::min ends the last row at the end of the list.
  for (size_t i = 0; i < names.size(); i += kPerRow) {
    GameObject* icons = Row(stack, "PlaceTiles" + std::to_string(i / kPerRow), 46);
    for (size_t k = i; k < std::min(names.size(), i + kPerRow); ++k) {
      // The prefix keeps tile names apart from the plain tool words. OnCell cuts off its five
      // characters to get the name back.
      std::string id = std::string("tile:") + names[k];
      Button* b = IconButton(icons, names[k], Assets::GetSprite(names[k]), static_cast<float>(k - i) * 47, 44, ed, [v, id] {
        v->tool = id;
        Redraw(v);
      });
      v->tools.emplace_back(b, id);
    }
  }
  GameObject* help = Row(stack, "ToolHelp", 128);
  Text* t = Label(help, _("Shape: a column grows to the cell, or loses its top cell. The field fills column by column from the left, each from the bottom; the numbers count that order."), 0, 380);
  t->gameObject()->GetComponent<UIRect>()->sizeDelta.y = 128;
  t->alignment = TextAnchor::UpperLeft;
}

void TileTypes(GameObject* stack, const std::shared_ptr<View>& v) {
  LevelEditor* ed = v->ed.Get();
  Heading(stack, "TilesHeading", _("Tiles drawn"));
  const auto& names = TileNames();
  constexpr int kPerRow = 8;
  for (size_t i = 0; i < names.size(); i += kPerRow) {
    GameObject* icons = Row(stack, "DrawnTiles" + std::to_string(i / kPerRow), 46);
    for (size_t k = i; k < std::min(names.size(), i + kPerRow); ++k) {
      const Sprite* s = Assets::GetSprite(names[k]);
      Button* b = IconButton(icons, names[k], s, static_cast<float>(k - i) * 47, 44, ed, [v, s] {
        if (!v->ed) return;
        const auto& e = v->ed->edit.level().enabledTiles;
        // Turns the tile on if it is missing from the list and off if it is there. The search is
        // finished before SetTileEnabled is entered, so it sees the list as it was before the
        // edit.
        v->ed->Did(v->ed->edit.SetTileEnabled(s, std::find(e.begin(), e.end(), s) == e.end()));
      });
      v->tileToggles.emplace_back(b, s);
    }
  }
}

void Requirements(GameObject* stack, const std::shared_ptr<View>& v) {
  LevelEditor* ed = v->ed.Get();
  Heading(stack, "RequirementsHeading", _("Requirements"));
  // Starts empty with no height. The rows come from BuildRequirementRows on the first Redraw.
  GameObject* box = Row(stack, "RequirementRows", 0);
  box->AddComponent<VerticalStack>()->padding = 0;
  v->requirements = box;
  GameObject* add = Row(stack, "AddRequirementRow");
  v->addRequirement = Small(add, "AddRequirement", _("Add requirement"), 0, 240, ed, [v] {
    if (v->ed) v->ed->Did(v->ed->edit.AddRequirement());
  });
}

void ClockAndBehaviour(GameObject* stack, const std::shared_ptr<View>& v) {
  LevelEditor* ed = v->ed.Get();
  Heading(stack, "ClockHeading", _("Clock"));
  GameObject* row = Row(stack, "ClockChoice");
  // Returns a click handler for one clock. Both v and c are copied into it, since it is called
  // long after this function has returned.
  auto choose = [v](LevelEdit::Clock c) {
    return [v, c] {
      if (v->ed) v->ed->Did(v->ed->edit.SetClock(c));
    };
  };
  v->clockNone = Small(row, "NoClock", _("None"), 0, 116, ed, choose(LevelEdit::Clock::None));
  v->clockSeconds = Small(row, "Seconds", _("Seconds"), 122, 116, ed, choose(LevelEdit::Clock::Seconds));
  v->clockMoves = Small(row, "Moves", _("Moves"), 244, 116, ed, choose(LevelEdit::Clock::Moves));
  GameObject* seconds = Row(stack, "SecondsRow");
  Label(seconds, _("Seconds"), 0, 140);
  v->seconds = Field(seconds, "SecondsField", 146, 120, true, ed, [](const std::string&) {});
  v->seconds->onValueChanged.Clear();
  v->secondsRow = seconds;
  GameObject* note = Row(stack, "ClockNote", 70);
  v->clockNote = Label(note, "", 0, 380);
  v->clockNote->gameObject()->GetComponent<UIRect>()->sizeDelta.y = 70;

  Heading(stack, "BehaviourHeading", _("Behaviour"));
  GameObject* b = Row(stack, "Behaviour");
  v->behaviour = Small(b, "BehaviourChoice", "", 0, 240, ed, [v] {
    if (!v->ed) return;
    std::vector<std::string> names;
    for (const char* n : BehaviourNames())
      if (!*n || ComponentRegistry::Has(n)) names.emplace_back(n);
    auto at = std::find(names.begin(), names.end(), v->ed->edit.level().scriptClass);
    // A behaviour the list doesn't hold goes back to its first entry on the next click.
    const size_t next = at == names.end() ? 0 : NextIndex(names, static_cast<size_t>(at - names.begin()));
    v->ed->Did(v->ed->edit.SetBehaviour(names[next]));
  });
  GameObject* bn = Row(stack, "BehaviourNote", 70);
  v->behaviourNote = Label(bn, "", 0, 380);
  v->behaviourNote->gameObject()->GetComponent<UIRect>()->sizeDelta.y = 70;
  GameObject* s = Row(stack, "Scene");
  Label(s, _("Field"), 0, 130);
  v->scene = Small(s, "SceneChoice", "", 136, 200, ed, [v] {
    if (!v->ed) return;
    size_t at = 0;
    for (size_t k = 0; k < std::size(kScenes); ++k)
      if (v->ed->edit.level().sceneName == kScenes[k].scene) at = k;
    // Steps through the scenes and wraps from the last to the first. A scene that isn't in the
    // table counts as the first, so the click picks the second.
    v->ed->Did(v->ed->edit.SetSceneName(kScenes[(at + 1) % std::size(kScenes)].scene));
  });
  GameObject* sel = Row(stack, "Selection");
  Label(sel, _("Stones"), 0, 130);
  v->selection = Small(sel, "SelectionChoice", "", 136, 240, ed, [v] {
    if (v->ed)
      v->ed->Did(v->ed->edit.SetSelectionModel(v->ed->edit.level().selectionModel == SelectionModel::Any
                                                   ? SelectionModel::Neighbours
                                                   : SelectionModel::Any));
  });
}

void DiamondAndPages(GameObject* stack, const std::shared_ptr<View>& v) {
  LevelEditor* ed = v->ed.Get();
  Heading(stack, "DiamondHeading", _("Falling diamond"));
  GameObject* c = Row(stack, "Chance");
  Label(c, _("Chance %"), 0, 160);
  v->chance = Field(c, "ChanceField", 166, 100, true, ed, [](const std::string&) {});
  v->chance->onValueChanged.Clear();
  GameObject* r = Row(stack, "Reward");
  Label(r, _("Diamond on first win"), 0, 250);
  v->reward = Small(r, "RewardChoice", "", 256, 100, ed, [v] {
    if (v->ed) v->ed->Did(v->ed->edit.SetDiamondReward(!v->ed->edit.level().diamondReward));
  });

  Heading(stack, "PagesHeading", _("Story pages"));
  GameObject* box = Row(stack, "PageRows", 0);
  box->AddComponent<VerticalStack>()->padding = 0;
  v->pages = box;
  GameObject* add = Row(stack, "AddPageRow");
  Small(add, "AddPage", _("Add page"), 0, 200, ed, [v] {
    if (v->ed) v->ed->Did(v->ed->edit.AddPage());
  });

  Heading(stack, "ProblemsHeading", _("Can the game play it?"));
  GameObject* p = Row(stack, "Problems", 44);
  p->GetComponent<UIRect>();
  GameObject* pt = UI::CreateElement("Text", p);
  pt->GetComponent<UIRect>()->Stretch();
  v->problems = AddText(pt, "", 26);
  v->problems->alignment = TextAnchor::UpperLeft;
}

// ---- the scene ----

void OnCell(const std::shared_ptr<View>& v, int c, int r) {
  LevelEditor* ed = v->ed.Get();
  if (!ed) return;
  LevelEdit& e = ed->edit;
  const int n = LevelEdit::SpawnNumberAt(e.level(), c, r);
  const std::string& tool = v->tool;
  // Handled before the number is tested, because Shape is the tool that adds cells and must work
  // where there is no number yet.
  if (tool == "shape") {
    ed->Did(e.PaintCell(c, r));
    return;
  }
  if (!n) {
    // Nothing was edited, so the hint is written and the change raised by hand to show it.
    ed->status = _("That cell is outside the field's shape: paint it with Shape first");
    ed->Changed.Raise();
    return;
  }
  // Fixed and frozen are switches: a number missing from its list is added, one already there is
  // taken out. Chains go up by one per click and return to 0 after the maximum; if that were 2,
  // the clicks would give 1, 2, 0.
  const Level& l = e.level();
  if (tool == "fixed")
    ed->Did(e.SetFixed(n, std::count(l.fixedTileIndices.begin(), l.fixedTileIndices.end(), n) == 0));
  else if (tool == "frozen")
    ed->Did(e.SetFrozen(n, std::count(l.frozenTileIndices.begin(), l.frozenTileIndices.end(), n) == 0));
  else if (tool == "chains")
    ed->Did(e.SetChains(n, (LevelEdit::Chains(l, n) + 1) % (Level::maxChains + 1)));
  else if (tool == "clear")
    ed->Did(e.Apply("cell", [n](Level& lv) {
      // Everything placed on the cell goes in a single edit, repeated entries included, while the
      // cell itself stays in the field.
      std::erase_if(lv.positionedTiles, [n](const Level::PositionedTile& p) { return p.index == n; });
      std::erase(lv.fixedTileIndices, n);
      std::erase(lv.frozenTileIndices, n);
      std::erase(lv.chainedTileIndices, n);
    }));
  else if (tool.starts_with("tile:")) {
    const Sprite* s = Assets::GetSprite(tool.substr(5));
    // The same tile again takes it off.
    ed->Did(e.PlaceTile(n, LevelEdit::PlacedTile(l, n) == s ? nullptr : s));
  }
}

// Builds the scene from nothing: camera, editor, panels, then the wiring. The editor has to be
// stored in the view before TopBar and the sections run, because they pass it on as the owner of
// their handlers.
void BuildLevelEditor() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  Camera* camera = cam->AddComponent<Camera>();
  camera->orthographic = true;
  camera->backgroundColor = Color{0.08f, 0.1f, 0.18f, 1};
  cam->transform().SetPosition({0, 0, -20});

  GameObject* overlay = GameObject::Create("CanvasOverlay");
  Overlay::AddCanvas(overlay);
  LevelEditor* ed = overlay->AddComponent<LevelEditor>();
  // One view for the scene, shared by the handlers through copies of this pointer, so it outlives
  // this function.
  auto v = std::make_shared<View>();
  v->ed = ed;
  TopBar(overlay, v);

  // The field and the side panel between the bar and the status line: side by side, or the
  // field over the panel in a tall window.
  GameObject* panes = UI::CreateElement("Panes", overlay);
  UIRect* pr = panes->GetComponent<UIRect>();
  pr->Stretch();
  // Keeps 48 free at the bottom for the status line, which ends at 44, and 72 at the top for the
  // bar of 64 and a gap of 8.
  pr->SetOffsetMin({8, 48});
  pr->SetOffsetMax({-8, -72});
  SplitPanes* split = panes->AddComponent<SplitPanes>();
  GameObject* area = UI::CreateElement("FieldArea", panes);
  UIRect* ar = area->GetComponent<UIRect>();
  AddImage(area, nullptr)->color = kField;
  // The background is only for looks and must not catch clicks meant for the cells.
  area->GetComponent<Image>()->raycastTarget = false;
  GameObject* gridObj = UI::CreateElement("Grid", area);
  gridObj->GetComponent<UIRect>()->Stretch();
  gridObj->GetComponent<UIRect>()->sizeDelta = {-12, -12};
  FieldGrid* grid = gridObj->AddComponent<FieldGrid>();
  grid->editor = ed;
  grid->onCell = [v](int c, int r) { OnCell(v, c, r); };
  v->grid = grid;

  // The side panel, scrolling.
  GameObject* side = UI::CreateElement("SidePanel", panes);
  // Both panes have to be known before the call to Update below lays them out for the first time.
  split->first = ar;
  split->second = side->GetComponent<UIRect>();
  split->Update();
  AddImage(side, nullptr)->color = Color{0.12f, 0.14f, 0.26f, 0.9f};
  GameObject* viewport = UI::CreateElement("View", side);
  viewport->GetComponent<UIRect>()->Stretch();
  ScrollView* scroll = viewport->AddComponent<ScrollView>();
  GameObject* content = UI::CreateElement("Content", viewport);
  UIRect* cr = content->GetComponent<UIRect>();
  cr->anchorMin = {0, 1};
  cr->anchorMax = {1, 1};
  // Anchored and pivoted at the top, so the content grows downwards and its first section stays
  // put when rows are added.
  cr->pivot = {0.5f, 1};
  cr->sizeDelta = {0, 2000};
  scroll->content = cr;
  content->AddComponent<VerticalStack>();
  WholeRows* whole = side->AddComponent<WholeRows>();
  whole->viewport = viewport->GetComponent<UIRect>();
  whole->content = cr;
  // The order of these calls is the order of the sections down the panel.
  TrySection(content, v);
  FileSection(content, v);
  NameAndShape(content, v);
  Tools(content, v);
  TileTypes(content, v);
  Requirements(content, v);
  ClockAndBehaviour(content, v);
  DiamondAndPages(content, v);

  // What was done or refused last, along the bottom.
  GameObject* status = UI::CreateElement("Status", overlay);
  UIRect* str = status->GetComponent<UIRect>();
  str->anchorMin = {0, 0};
  str->anchorMax = {1, 0};
  str->pivot = {0.5f, 0};
  str->SetOffsetMin({12, 4});
  str->SetOffsetMax({-12, 44});
  v->status = AddText(status, "", 26);
  v->status->alignment = TextAnchor::MiddleLeft;

  // The question asked on leaving starts hidden. If it can't be created, the scene is still built
  // and the editor's leaveQuestion is not set here.
  if (GameObject* q = Assets::InstantiateUnder("Dialogs/Confirm", overlay)) {
    q->SetActive(false);
    ed->leaveQuestion = q->GetComponent<ConfirmDialog>();
  }
  // Subscribed once the widgets exist, followed by one redraw by hand, which fills in the empty
  // labels, builds the rows and binds the text fields.
  ed->Changed.Subscribe(ed, [v] { Redraw(v); });
  Redraw(v);
}

// The value is of no interest. Initialising it runs the registration at program start, so the
// scene can be opened by name without anything calling into this code.
const bool registered = [] {
  SceneManager::Register(LevelEditor::sceneName, BuildLevelEditor);
  return true;
}();

}  // namespace

}  // namespace velmora
