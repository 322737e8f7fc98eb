/*
 * Keeps one icon object per powerup on the level overlay, keyed by prefsKey, so Remove finds what
 * Add created through any powerup with the same key.
 */
#include "game/play/PowerupBar.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "game/play/Level.h"

namespace velmora {

// Compares pointers, not contents: a copy of a powerup falls through to its prefsKey.
std::string PowerupBar::AssetName(const Powerup* powerup) {
  for (const char* name : {"Luck", "Sweep", "Freeze", "Bombs"})
    if (Powerup::Load(std::string("Powerups/") + name) == powerup) return name;
  return powerup ? powerup->prefsKey : std::string();
}

void PowerupBar::Add(const Powerup* powerup) {
  if (!powerup) return;
  Log::Info("ADD POWERUP " + AssetName(powerup));
  GameObject* parent = panel ? panel.Get() : gameObject();
  GameObject* icon = GameObject::Create(powerup->prefsKey, parent);
  icon->AddComponent<Image>()->sprite = powerup->icon;
  icons[powerup->prefsKey] = icon;
}

void PowerupBar::Remove(const Powerup* powerup) {
  if (!powerup) return;
  auto it = icons.find(powerup->prefsKey);
  if (it == icons.end()) return;
  // The icon may already be gone; its map entry is erased either way.
  if (GameObject* g = it->second.Get()) Destroy(g);
  icons.erase(it);
}

VELMORA_REGISTER_COMPONENT(PowerupBar);

}  // namespace velmora
