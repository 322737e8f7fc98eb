/*
 * Checks particle bursts by stepping the game clock: how long sparks live, what looping, speed and
 * time scale change, when an effect starts by itself, and how its sparks follow the game seed.
 * Most tests take an effect from MakeBurst, adjust its fields and then call Play, so the settings
 * are in place before anything is thrown. The time scale and the random seed are global, so tests
 * that depend on them set them explicitly.
 */
#include <algorithm>

#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/ParticleEffect.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using Particles = EngineTest;

// playOnAwake is off so that nothing is thrown until the caller has finished its own settings and
// calls Play.
ParticleEffect* MakeBurst(int count, float lifetime) {
  auto* g = GameObject::Create("Sparks");
  auto* fx = g->AddComponent<ParticleEffect>();
  fx->playOnAwake = false;
  fx->emissionCount = count;
  fx->startLifetime = lifetime;
  fx->duration = lifetime;
  return fx;
}

TEST_F(Particles, BurstLivesItsLifetimeAndOneShotRemovesItsObject) {
  ParticleEffect* fx = MakeBurst(12, 0.5f);
  fx->autoDestroy = true;
  // The Ref turns false once the object is destroyed, whereas fx would then dangle; after the
  // removal only obj is looked at.
  Ref<GameObject> obj = fx->gameObject();
  Step();
  EXPECT_FALSE(fx->isPlaying());
  EXPECT_TRUE(obj) << "an effect never played is never removed";
  fx->Play();
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_EQ(fx->particleCount(), 12);
  StepSeconds(0.25);
  EXPECT_TRUE(obj);
  // 0.25 + 0.4 = 0.65 s in total, past the 0.5 s lifetime.
  StepSeconds(0.4);
  EXPECT_FALSE(obj) << "stopped with no particle left";
}

TEST_F(Particles, SimulationFollowsGameTimeAndItsSpeed) {
  struct Case {
    float speed;
    bool unscaled;
    float timeScale;
    bool aliveAfterHalfSecond;
  };
  // Sparks live 1 s. Half a second at speed 4 simulates 2 s and ends them, at speed 1 only 0.5 s;
  // time scale 0 freezes them unless the effect runs on unscaled time.
  for (Case c : {Case{1, false, 1, true}, Case{4, false, 1, false}, Case{4, false, 0, true}, Case{4, true, 0, false}}) {
    Time::timeScale = c.timeScale;
    ParticleEffect* fx = MakeBurst(5, 1.0f);
    fx->simulationSpeed = c.speed;
    fx->useUnscaledTime = c.unscaled;
    fx->Play();
    StepSeconds(0.5);
    EXPECT_EQ(fx->particleCount() > 0, c.aliveAfterHalfSecond)
        << "speed " << c.speed << " unscaled " << c.unscaled << " scale " << c.timeScale;
    Destroy(fx->gameObject());
  }
  // The last case leaves the global scale at 0.
  Time::timeScale = 1;
}

TEST_F(Particles, LoopKeepsEmittingUntilStopped) {
  ParticleEffect* fx = MakeBurst(4, 0.3f);
  fx->loop = true;
  // A cycle shorter than the 0.3 s lifetime lets bursts overlap, so the count is not caught at
  // zero between two of them.
  fx->duration = 0.2f;
  fx->maxParticles = 50;
  fx->Play();
  StepSeconds(2);
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_GT(fx->particleCount(), 0);
  fx->Stop();
  EXPECT_FALSE(fx->isPlaying());
  StepSeconds(0.5);
  EXPECT_EQ(fx->particleCount(), 0);
  fx->Play();
  fx->Clear();
  EXPECT_EQ(fx->particleCount(), 0);
  EXPECT_FALSE(fx->isPlaying());
}

TEST_F(Particles, PlayOnEnableAndCap) {
  auto* g = GameObject::Create("Sparks");
  g->SetActive(false);
  auto* fx = g->AddComponent<ParticleEffect>();
  fx->emissionCount = 500;
  fx->maxParticles = 30;
  g->SetActive(true);
  EXPECT_FALSE(fx->isPlaying()) << "set-up after AddComponent still applies";
  Step();
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_EQ(fx->particleCount(), 30);
  fx->Stop();
  // No Step here, unlike the first activation: this one must play at once.
  g->SetActive(false);
  g->SetActive(true);
  EXPECT_TRUE(fx->isPlaying()) << "plays again on each activation";
}

bool SameSparks(const ParticleEffect::Particle& a, const ParticleEffect::Particle& b) {
  return a.position == b.position && a.velocity == b.velocity && a.life == b.life && a.size == b.size;
}

// Effects live side by side here, so one that took its sequence from anything but the game's
// seed (its address, the clock) would throw other sparks the second time.
TEST_F(Particles, SparksRepeatWithTheGameSeedAndLeaveItsLaterDrawsAlone) {
  auto burst = [](int count) {
    ParticleEffect* fx = MakeBurst(count, 1.0f);
    fx->maxParticles = count;
    fx->Play();
    return fx;
  };
  Random::Seed(7);
  ParticleEffect* first = burst(20);
  ParticleEffect* neighbour = burst(20);
  const int nextDraw = Random::Range(0, 1000000);
  ASSERT_EQ(first->particleCount(), 20);
  EXPECT_FALSE(SameSparks(first->particles()[0], neighbour->particles()[0])) << "two effects, two sequences";

  for (int count : {20, 400}) {
    SCOPED_TRACE(count);
    Random::Seed(7);
    ParticleEffect* again = burst(count);
    // Stands in for neighbour, so that as many effects precede the draw below as preceded
    // nextDraw.
    burst(count);
    // However many sparks an effect throws, the game's draws after it are the same.
    EXPECT_EQ(Random::Range(0, 1000000), nextDraw);
    ASSERT_GE(again->particleCount(), 20);
    // Compares the first 20 sparks only; the assertion above keeps std::equal from reading past
    // the end of the new effect.
    EXPECT_TRUE(std::equal(first->particles().begin(), first->particles().end(), again->particles().begin(), SameSparks));
  }
  Random::Seed(8);
  EXPECT_FALSE(SameSparks(burst(20)->particles()[0], first->particles()[0])) << "another seed, other sparks";
}

}  // namespace
}  // namespace velmora::test
