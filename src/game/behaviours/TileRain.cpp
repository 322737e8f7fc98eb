#include "game/behaviours/TileRain.h"

#include "engine/GameObject.h"
#include "game/playfield/Bomb.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FieldQuery.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(TileRain);

void TileRain::Update() { Push(); }

void TileRain::Push() {
  FieldQuery::TaggedTiles(tiles_);
  // Pushing untags a tile and explosions push others: act on the field as it was.
  field_.assign(tiles_.begin(), tiles_.end());
  for (auto& ref : field_) {
    GameObject* g = ref.Get();
    if (!g) continue;
    auto* tile = g->GetComponent<ClickHandler>();
    if (!tile) continue;
    if (tile->isSelectable())
      tile->Push();
    else if (Bomb* bomb = g->GetComponent<Bomb>())
      bomb->Explode(0);
  }
}

}  // namespace velmora
