/*
 * Simulates and draws a capped set of short-lived sparks. Play opens a cycle with a burst; Update
 * ages and moves the live particles, emits more by rate and repeats the burst when looping; Draw
 * makes each a camera-facing quad. Stop only ends emission and lets live particles run out, while
 * Clear removes them too. Intensity is applied as particles are emitted, so changing it leaves
 * those already in flight alone.
 */
#include "engine/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(ParticleEffect);

void ParticleEffect::Awake() {
  particles_.reserve(static_cast<size_t>(std::max(0, maxParticles)));
  TakeSeed();
}

void ParticleEffect::TakeSeed() {
  // One draw per effect: its sparks repeat with the game's seed, and differ from its neighbours'.
  if (rng_ != 0) return;
  rng_ = Random::NextU32();
  if (rng_ == 0) rng_ = 0x9E3779B9u;  // xorshift never leaves zero
}

void ParticleEffect::Start() {
  begun_ = true;
  if (playOnAwake) Play();
}

void ParticleEffect::OnEnable() {
  // The first start waits for Start, so code that adds the effect can still set it up.
  if (begun_ && playOnAwake) Play();
}

float ParticleEffect::Rand01() {
  // xorshift32: cheap, and its draws leave the game's sequence alone.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result can be 0 but never reaches 1.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleEffect::Play() {
  if (playing_) return;
  playing_ = true;
  started_ = true;
  cycleTime_ = 0;
  rateCarry_ = 0;
  Emit(BurstCount());
}

void ParticleEffect::Stop() { playing_ = false; }

void ParticleEffect::Clear() {
  playing_ = false;
  particles_.clear();
}

int ParticleEffect::BurstCount() const {
  const float k = Mathf::Clamp01(intensity);
  // A count of 0 returns here, so an effect without a burst is not raised to one particle below. A
  // count of 10 at intensity 0.25 gives 2.5, which rounds to 3.
  if (k >= 1 || emissionCount <= 0) return emissionCount;
  // At least one, so a toned-down burst still shows where it went off.
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(emissionCount) * k)));
}

void ParticleEffect::Emit(int n) {
  TakeSeed();  // played before it ever woke
  const float k = Mathf::Clamp01(intensity);
  const float shrink = 0.5f + 0.5f * k;
  const Transform& t = transform();
  Vec3 origin = t.Position();
  Quat rot = t.Rotation();
  float cosMax = std::cos(Mathf::Clamp(spreadAngle, 0.0f, 180.0f) * Mathf::Deg2Rad);
  // Particles beyond maxParticles are dropped, not held back for later.
  for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // An even draw of the cosine spreads directions evenly over the cone's solid angle; an even
    // draw of the angle would crowd them round the axis, local +Y. With spreadAngle 90, a draw of
    // 0.5 gives cosine 0.5, or 60 degrees off it.
    float cosT = 1.0f - Rand01() * (1.0f - cosMax);
    float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    float phi = Rand01() * 2.0f * std::numbers::pi_v<float>;
    Vec3 dir = rot * Vec3{sinT * std::cos(phi), cosT, sinT * std::sin(phi)};
    float speed = startSpeed * k * (0.5f + 0.5f * Rand01());
    particles_.push_back({origin, dir * speed, 0, startLifetime * shrink * (0.7f + 0.3f * Rand01()), shrink});
  }
}

void ParticleEffect::Update() {
  float dt = (useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime) * simulationSpeed;
  if (dt <= 0) return;
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.life) {
      // The last particle fills the gap and i stays put, so the moved one is still aged in this
      // pass.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }
  if (playing_) {
    cycleTime_ += dt;
    if (emissionRate > 0) {
      rateCarry_ += emissionRate * Mathf::Clamp01(intensity) * dt;
      // Only whole particles are emitted and the fraction carries over, so low rates still work.
      // At full intensity, rate 10 with dt 0.016 adds 0.16 a step, and the first particle comes on
      // the seventh.
      int n = static_cast<int>(rateCarry_);
      rateCarry_ -= static_cast<float>(n);
      Emit(n);
    }
    if (cycleTime_ >= duration) {
      if (loop) {
        // Keeping the overshoot stops the cycles from drifting. One Update restarts at most one
        // cycle, however long dt is.
        cycleTime_ -= duration;
        Emit(BurstCount());
      } else {
        playing_ = false;
      }
    }
  }
  // Without started_, an effect still waiting for its first Play would be destroyed for being
  // empty.
  if (autoDestroy && started_ && !playing_ && particles_.empty()) Destroy(gameObject());
}

void ParticleEffect::Draw(RenderSystem& rs, const Camera& cam) {
  if (particles_.empty()) return;
  SDL_Texture* tex = rs.Texture(sprite ? sprite : Assets::GetSprite("spark"));
  const Transform& ct = cam.transform();
  Vec3 right = ct.Right(), up = ct.Up();
  Color tint = EffectiveColor();
  static const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  for (const Particle& p : particles_) {
    float k = p.life > 0 ? p.age / p.life : 1;
    float half = startSize * p.size * Mathf::LerpUnclamped(1.0f, endSizeFactor, k) * 0.5f;
    Vec3 r = right * half, u = up * half;
    Vec3 c[4] = {p.position - r - u, p.position - r + u, p.position + r + u, p.position + r - u};
    rs.DrawWorldQuad(cam, tex, c, uv, Color::Lerp(startColor, endColor, k) * tint, true);
  }
}

}  // namespace velmora
