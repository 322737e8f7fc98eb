#pragma once
// A particle effect: a burst (emissionCount particles at once) or a loop (emissionRate per
// second), simulated in world space on game time x simulationSpeed (or unscaled time), drawn
// as camera-facing sprites. Each effect takes one draw of the game's seeded random source when
// it wakes (or first emits) and runs its own sequence from there, so a seeded run repeats its
// sparks, and how many sparks an effect throws (intensity, emission) never shifts the game's
// later draws.
// Simulation runs headless too; only drawing needs a window.
#include <cstdint>
#include <vector>

#include "engine/Assets.h"
#include "engine/render/Renderer.h"

namespace velmora {

class ParticleEffect : public Renderer {
 public:
  const Sprite* sprite = nullptr;  // null: "spark"
  // Plays at its first frame and whenever its object is activated again.
  bool playOnAwake = true;
  bool loop = false;
  float duration = 1;            // seconds one cycle emits (loop) / the burst's life (burst)
  int emissionCount = 20;        // particles of a burst, at Play and at each loop cycle
  float emissionRate = 0;        // extra particles per second while playing
  int maxParticles = 200;
  float startLifetime = 0.8f;
  float startSpeed = 3;          // world units per second, random direction in a cone
  float spreadAngle = 180;       // cone half-angle in degrees about the object's up; 180 = all round
  float startSize = 0.3f;        // world units
  float endSizeFactor = 0.2f;    // size at the end of life relative to the start
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};
  Vec3 gravity{0, -4, 0};
  float simulationSpeed = 1;
  bool useUnscaledTime = false;
  // 0..1, read as particles are emitted: fewer and slower particles, and a little smaller and
  // shorter-lived, for players who want less on screen.
  float intensity = 1;
  // One-shot: destroy the object once it has stopped and its last particle is gone.
  bool autoDestroy = false;

  // Starts emitting; does nothing while already playing.
  void Play();
  // Stops emitting; live particles finish their lives.
  void Stop();
  // Stops and removes every particle at once.
  void Clear();
  bool isPlaying() const { return playing_; }
  struct Particle {
    Vec3 position, velocity;
    float age, life;
    float size;  // of startSize
  };
  // Live particles.
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;

 protected:
  void Draw(RenderSystem& rs, const Camera& cam) override;

 private:
  void Emit(int n);
  void TakeSeed();
  int BurstCount() const;
  float Rand01();
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool started_ = false;  // played at least once
  bool begun_ = false;    // Start has run
  float cycleTime_ = 0;
  float rateCarry_ = 0;
  std::uint32_t rng_ = 0;  // 0 until drawn from the game's source
};

}  // namespace velmora
