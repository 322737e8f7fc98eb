#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/render/ParticleEffect.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using EffectTemplates = EngineTest;

// Every spark of every effect in one instance of a template, effects in hierarchy order.
std::vector<ParticleEffect::Particle> Sparks(GameObject* root) {
  std::vector<ParticleEffect::Particle> out;
  for (ParticleEffect* fx : root->GetComponentsInChildren<ParticleEffect>(true)) {
    fx->gameObject()->SetActive(true);
    fx->Play();
    out.insert(out.end(), fx->particles().begin(), fx->particles().end());
  }
  return out;
}

bool Same(const std::vector<ParticleEffect::Particle>& a, const std::vector<ParticleEffect::Particle>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].position != b[i].position || a[i].velocity != b[i].velocity || a[i].life != b[i].life) return false;
  return true;
}

// The game's effects as the levels build them, run twice from one seed with the first still
// alive: the same sparks both times, other sparks from another seed.
TEST_F(EffectTemplates, RepeatTheirSparksUnderTheGameSeed) {
  for (const char* name : {"Tile", "BombExplosion", "RequirementCounter", "Rain/Cloud", "TutorialEffect",
                           "Meteors/Boulder"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Assets::HasTemplate(name));
    Random::Seed(42);
    const auto first = Sparks(Assets::Instantiate(name));
    ASSERT_FALSE(first.empty()) << "the template has an effect that emits";
    Random::Seed(42);
    EXPECT_TRUE(Same(Sparks(Assets::Instantiate(name)), first));
    Random::Seed(43);
    EXPECT_FALSE(Same(Sparks(Assets::Instantiate(name)), first));
  }
}

}  // namespace
}  // namespace velmora::test
