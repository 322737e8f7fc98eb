#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "engine/Assets.h"

namespace velmora::test {
namespace {

struct Clip {
  int rate = 0;
  std::vector<double> samples;
};

std::uint32_t Le(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Mono 16-bit PCM, the only form the asset script writes.
Clip ReadWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  Clip clip;
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF") return clip;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
    std::size_t size = Le(&b[at + 4], 4);
    std::size_t body = at + 8;
    if (body + size > b.size()) break;
    if (id == "fmt " && size >= 16) {
      if (Le(&b[body], 2) != 1 || Le(&b[body + 2], 2) != 1 || Le(&b[body + 14], 2) != 16) return {};
      clip.rate = int(Le(&b[body + 4], 4));
    } else if (id == "data") {
      for (std::size_t i = 0; i + 1 < size; i += 2)
        clip.samples.push_back(double(std::int16_t(Le(&b[body + i], 2))) / 32768.0);
    }
    at = body + size + (size & 1);
  }
  return clip;
}

struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double operator()(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// K-weighted, gated integrated loudness, worked out independently of the asset script's own
// meter (time-domain filters here, frequency-domain there) so the two check each other.
double IntegratedLufs(const Clip& clip) {
  const double pi = std::numbers::pi, rate = clip.rate;
  double k = std::tan(pi * 1681.974450955533 / rate), q = 0.7071752369554196;
  double vh = std::pow(10.0, 3.999843853973347 / 20.0), vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1 + k / q + k * k;
  Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
               2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
  k = std::tan(pi * 38.13547087602444 / rate), q = 0.5003270373238773;
  a0 = 1 + k / q + k * k;
  Biquad highpass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
  std::vector<double> y;
  for (double s : clip.samples) y.push_back(highpass(shelf(s)));

  auto lufs = [](double power) { return -0.691 + 10 * std::log10(std::max(power, 1e-20)); };
  auto meanSquare = [&](std::size_t from, std::size_t n) {
    double sum = 0;
    for (std::size_t i = from; i < from + n; ++i) sum += y[i] * y[i];
    return n ? sum / double(n) : 0.0;
  };
  std::size_t block = std::size_t(std::lround(0.4 * rate)), hop = std::size_t(std::lround(0.1 * rate));
  if (y.size() <= block) return lufs(meanSquare(0, y.size()));
  std::vector<double> power;
  for (std::size_t s = 0; s + block <= y.size(); s += hop) power.push_back(meanSquare(s, block));
  auto gated = [&](double gate) {
    double sum = 0;
    int n = 0;
    for (double p : power)
      if (lufs(p) > -70.0 && lufs(p) > gate) sum += p, ++n;
    return n ? sum / n : 0.0;
  };
  return lufs(gated(lufs(gated(-70.0)) - 10.0));
}

double PeakDb(const Clip& clip) {
  double peak = 0;
  for (double s : clip.samples) peak = std::max(peak, std::abs(s));
  return 20 * std::log10(std::max(peak, 1e-20));
}

TEST(SoundLevelsTest, MeterReadsAFullScaleToneAtMinusThree) {
  for (int rate : {22050, 48000}) {
    Clip tone{rate, {}};
    for (int i = 0; i < rate * 3; ++i) tone.samples.push_back(std::sin(2 * std::numbers::pi * 997.0 * i / rate));
    EXPECT_NEAR(IntegratedLufs(tone), -3.01, 0.1) << rate;
    // Silence for most of the clip must be gated away, not averaged in.
    tone.samples.resize(std::size_t(rate) * 12, 0.0);
    EXPECT_NEAR(IntegratedLufs(tone), -3.01, 0.3) << rate;
  }
}

// Effects share one loudness, a few dB under it where a sharp attack meets the peak ceiling,
// and none reaches full scale. Music and the voice-over are levelled on their own.
TEST(SoundLevelsTest, EffectsSitInOneLoudnessBandWithoutClipping) {
  int effects = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Assets::Root() + "/sounds")) {
    std::string name = entry.path().stem().string();
    if (entry.path().extension() != ".wav" || name.starts_with("music-") || name == "intro-voice") continue;
    Clip clip = ReadWav(entry.path());
    ASSERT_GT(clip.rate, 0) << name;
    ASSERT_FALSE(clip.samples.empty()) << name;
    double loudness = IntegratedLufs(clip);
    EXPECT_GE(loudness, -22.5) << name;
    EXPECT_LE(loudness, -17.5) << name;
    EXPECT_LE(PeakDb(clip), -0.9) << name;
    ++effects;
  }
  EXPECT_GE(effects, 1);
}

// The music runs on through every scene, so a piece must be long enough that its repeat is not
// heard every minute; every piece sits at one loudness, so the storm swap and the timer's fade
// keep the level, and wraps round without a click.
TEST(SoundLevelsTest, MusicIsLongLevelledAndLoopsWithoutAJump) {
  struct Piece {
    const char* name;
    double minSeconds;
  } pieces[] = {{"music-menu", 90}, {"music-storm", 90}, {"music-hurry", 8}};
  for (const Piece& p : pieces) {
    Clip clip = ReadWav(Assets::Root() + "/sounds/" + p.name + ".wav");
    ASSERT_GT(clip.rate, 0) << p.name;
    ASSERT_GT(clip.samples.size(), 1u) << p.name;
    EXPECT_GE(double(clip.samples.size()) / clip.rate, p.minSeconds) << p.name;
    double loudness = IntegratedLufs(clip);
    EXPECT_GE(loudness, -21.0) << p.name;
    EXPECT_LE(loudness, -19.0) << p.name;
    EXPECT_LE(PeakDb(clip), -0.9) << p.name;
    double widestStep = 0;
    for (std::size_t i = 1; i < clip.samples.size(); ++i)
      widestStep = std::max(widestStep, std::abs(clip.samples[i] - clip.samples[i - 1]));
    EXPECT_LE(std::abs(clip.samples.back() - clip.samples.front()), widestStep) << p.name;
  }
}

}  // namespace
}  // namespace velmora::test
