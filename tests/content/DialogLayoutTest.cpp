// The dialogs around a level, drawn for real at the window sizes players use, with their
// longest texts, and read by the layout check: nothing cut, covered, spilled or too small.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/Overlay.h"
#include "engine/App.h"
#include "engine/Assets.h"
#include "engine/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/LayoutCheck.h"
#include "game/dialogs/ConfirmDialog.h"
#include "game/dialogs/Pause.h"
#include "game/dialogs/StarsDialog.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PowerupBuyable.h"
#include "game/profile/PurchaseAsk.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using DialogLayout = EngineTest;

// Inactive rows are searched too, and the first match wins. The caller uses the result unchecked,
// so a key passed here must belong to a row of that dialog.
PowerupBuyable* RowOf(GameObject* dialog, const std::string& key) {
  for (PowerupBuyable* r : dialog->GetComponentsInChildren<PowerupBuyable>(true))
    if (r->powerup && r->powerup->prefsKey == key) return r;
  return nullptr;
}

// Runs nine dialog cases at six window sizes, 54 layouts in all. Each starts from a fresh world
// and empty prefs, so a case must set up everything it needs inside its open function.
TEST_F(DialogLayout, TheDialogsAroundALevelFitEveryWindowSize) {
  struct Screen {
    int w, h;
  } sizes[] = {{480, 320}, {640, 360}, {560, 760}, {1280, 720}, {1200, 400}, {1920, 1080}};
  struct Case {
    const char* name;
    // Opens the dialog under the overlay, as its game would have it.
    std::function<void(GameObject* overlay, PlayerData* pd)> open;
  };
  // The inner function captures level by value, since it runs long after ready has returned.
  auto ready = [](int level) {
    return [level](GameObject* overlay, PlayerData*) {
      Prefs::SetInt("currentlevelindex", level);
      Assets::InstantiateUnder("Dialogs/Powerups", overlay)->SetActive(true);
    };
  };
  auto ask = [](bool confirm) {
    return [confirm](GameObject* overlay, PlayerData* pd) {
      // The wallet picks the dialog: 100000 coins can pay, so the press leads to the question,
      // while 0 leads to the shortfall.
      pd->SetCoins(confirm ? 100000 : 0);
      GameObject* shop = Assets::InstantiateUnder("Dialogs/Shop", overlay);
      // An inactive shop is what makes NotEnough offer it, which adds a second sentence to the
      // message and shows both buttons, the fullest form of that dialog.
      shop->SetActive(false);
      GameObject* dialog = Assets::InstantiateUnder("Dialogs/Powerups", overlay);
      dialog->SetActive(true);
      GameObject* q = Assets::InstantiateUnder("Dialogs/PurchaseAsk", overlay);
      auto* a = q->GetComponent<PurchaseAsk>();
      a->shopDialog = shop;
      PowerupBuyable* row = RowOf(dialog, confirm ? "powerup_bombs" : "shop_1_second");
      // The row and the question come from separate templates, so they are joined by hand before
      // the press; without this link Buy could not open the dialog.
      row->ask = a;
      row->Buy();
    };
  };
  const Case cases[] = {
      {"dialog before a level with a behaviour", ready(61)},
      {"dialog before a level with three goals and a long name", ready(82)},
      {"dialog before a level with a move budget", ready(42)},
      {"purchase question", ask(true)},
      {"purchase shortfall", ask(false)},
      {"no lives",
       [](GameObject* overlay, PlayerData* pd) {
         pd->data.lifes = 0;
         // Setting the last event to the current time means no waiting time has passed when the
         // dialog opens.
         pd->data.lastLiveEvent = PlayerData::CurrentTime();
         Assets::InstantiateUnder("Dialogs/NoLife", overlay)->SetActive(true);
       }},
      {"win, replayed below the best",
       [](GameObject* overlay, PlayerData*) {
         GameObject* d = Assets::InstantiateUnder("Dialogs/Stars", overlay);
         d->GetComponent<StarsDialog>()->stars = 2;
         // Amounts of four and five digits make the coin line wide, as a test of the space it
         // needs.
         d->GetComponent<StarsDialog>()->ShowCoins(1234, 12345);
       }},
      {"restart without a life",
       [](GameObject* overlay, PlayerData* pd) {
         pd->data.lifes = 0;
         GameObject* d = Assets::InstantiateUnder("Dialogs/Pause", overlay);
         d->GetComponent<Pause>()->pauseDialog->SetActive(true);
         d->GetComponent<Pause>()->Restart();
       }},
      {"credits",
       [](GameObject* overlay, PlayerData*) {
         GameObject* s = Assets::InstantiateUnder("Dialogs/Settings", overlay);
         s->SetActive(true);
         s->transform().Find("CreditsDialog")->gameObject()->SetActive(true);
       }},
  };
  for (const Screen& size : sizes)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
      World::Get().Reset();
      App::InitForTests(DataDir());
      // Clearing the prefs removes the level index an earlier case stored, and comes before
      // PlayerData is created so that the profile does not start from old values.
      Prefs::DeleteAll();
      World::Get().AddSystem(std::make_unique<RenderSystem>(size.w, size.h));
      auto* pd = GameObject::Create("PlayerData")->AddComponent<PlayerData>();
      GameObject* overlay = GameObject::Create("CanvasOverlay");
      Overlay::AddCanvas(overlay);
      Step();
      c.open(overlay, pd);
      Step(40);  // zoomed in and drawn
      // Problems are joined into one text, so a failure prints all of them for this case and size,
      // and the loop goes on to the next.
      std::string problems;
      for (const std::string& p : LayoutCheck::Problems()) problems += p + "\n";
      EXPECT_EQ(problems, "");
    }
}

}  // namespace
}  // namespace velmora::test
