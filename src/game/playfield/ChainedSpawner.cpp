/*
 * Builds the field as hanging columns and replaces it whole once no match is left. Start launches
 * a routine that calls Fill every fillInterval seconds, and Fill returns at once while HasMatches
 * holds. Otherwise it pushes the old tiles, then creates each column from the top down, hinging
 * every stone to the one above.
 */
#include "game/playfield/ChainedSpawner.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "game/play/GameManager.h"
#include "game/playfield/ChainedStone.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FieldQuery.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(ChainedSpawner);

// The height at which top stones come to rest: 8 rows give 11.2.
float ChainedSpawner::FieldHeight() {
  Log::Info("ChainedSpawner FieldHeight");
  return 1.4f * static_cast<float>(FieldRows());
}

void ChainedSpawner::Start() {
  Spawner::Start();
  matchDistance = 1.5f;
  StartRoutine(CheckRoutine());
  if (GameManager* gm = GameManager::Instance()) gm->selectionNeighbourDistanceLimit = 2;
}

Routine ChainedSpawner::CheckRoutine() {
  for (;;) {
    co_await WaitForSeconds(fillInterval);
    Fill();
  }
}

void ChainedSpawner::Fill() {
  if (HasMatches()) return;
  Log::Info("FILLING");
  const float f = FieldHeight();

  std::vector<GameObject*> tagged;
  FieldQuery::TaggedTiles(tagged);
  // A push can destroy other tiles, so the list is held weakly.
  std::vector<Ref<GameObject>> old(tagged.begin(), tagged.end());
  for (auto& t : old)
    if (GameObject* g = t.Get())
      if (auto* c = g->GetComponent<ClickHandler>()) c->Push();

  if (tileTemplates.empty() || !level) return;
  const int w = FieldWidth(), h = FieldRows();
  for (int i = 0; i < w; ++i) {
    // Drawn once per column, so all stones of a chain share one template.
    const std::string& tmpl =
        tileTemplates[static_cast<size_t>(Random::Range(0, static_cast<int>(tileTemplates.size())))];
    Ref<ChainedStone> previous;
    for (int j = 0; j < h; ++j) {
      // Columns start well above their resting height and fall into place. With 8 rows, the stone
      // at i = 1, j = 2 starts at x 1.15 and y 24.4 - 2.7 = 21.7.
      Vec3 pos = horizontalStep * static_cast<float>(i) + verticalStep * static_cast<float>(j) + Vec3{0, 2 * f + 2, 0};
      GameObject* stone = Assets::Instantiate(tmpl);
      if (!stone) return;
      stone->transform().SetPosition(pos);
      ChainedStone* link = stone->GetComponent<ChainedStone>();
      if (link) {
        if (j == 0) {
          // Only the top stone gets a stopping height; the rest hang from it.
          link->FixAtY(f);
        } else if (ChainedStone* above = previous.Get()) {
          above->ConnectBottomTo(link->chainTop());
        }
        if (j == h - 1) {
          Log::Info("RemoveJoint");
          // The lowest stone has nothing below to hold, so its hinge goes.
          link->RemoveJoint();
        }
      }
      AddRandomSprite(stone);
      previous = link;
    }
  }
}

}  // namespace velmora
