#include "game/dialogs/Motion.h"

#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/render/ParticleEffect.h"

namespace velmora {

namespace {
struct Cache {
  unsigned revision = ~0u;
  bool reduced = false;
};
Cache& C() {
  static Cache c;
  return c;
}
}  // namespace

bool Motion::Reduced() {
  Cache& c = C();
  if (c.revision != Prefs::Revision()) {
    c.reduced = Prefs::GetInt(reduceMotionKey, 0) != 0;
    c.revision = Prefs::Revision();  // after the read, which may have loaded the store
  }
  return c.reduced;
}

void Motion::SetReduced(bool on) { Prefs::SetInt(reduceMotionKey, on ? 1 : 0); }

float Motion::Share() { return Reduced() ? reducedShare : 1.0f; }

void Motion::Play(ParticleEffect* fx) {
  if (!fx) return;
  // Set before activating: an effect that plays on activation emits at once.
  fx->intensity = Share();
  fx->gameObject()->SetActive(true);
  fx->Play();
}

}  // namespace velmora
