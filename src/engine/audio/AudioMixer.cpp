/*
 * Keeps one list of named mixes and turns each one's decibel parameters into a single linear gain.
 * Get adds a mix when Find returns null. SetFloat and ResetAll both end in Recompute, so gain()
 * can return a stored value.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Log.h"

namespace velmora {

namespace {
// Mixers are allocated one by one, so pointers from Get survive the vector growing.
std::vector<std::unique_ptr<AudioMixer>>& Mixers() {
  static std::vector<std::unique_ptr<AudioMixer>> m;
  return m;
}
}  // namespace

AudioMixer* AudioMixer::Get(std::string_view name) {
  if (AudioMixer* m = Find(name)) return m;
  Mixers().push_back(std::make_unique<AudioMixer>(std::string(name)));
  return Mixers().back().get();
}

AudioMixer* AudioMixer::Find(std::string_view name) {
  for (auto& m : Mixers())
    if (m->name_ == name) return m.get();
  return nullptr;
}

void AudioMixer::ResetAll() {
  for (auto& m : Mixers()) {
    m->params_.clear();
    m->Recompute();
  }
}

float AudioMixer::DecibelsToGain(float dB) {
  // The negated test sends NaN to silence too, along with -80 and -infinity.
  if (!(dB > SilenceDb)) return 0;
  return std::pow(10.0f, dB / 20.0f);
}

bool AudioMixer::SetFloat(std::string_view parameter, float dB) {
  if (std::isnan(dB)) {
    Log::Warning("Mixer " + name_ + ": refusing NaN for " + std::string(parameter));
    return false;
  }
  bool found = false;
  for (auto& p : params_)
    if (p.first == parameter) {
      p.second = dB;
      found = true;
    }
  if (!found) params_.emplace_back(std::string(parameter), dB);
  Recompute();
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& dB) const {
  for (auto& p : params_)
    if (p.first == parameter) {
      dB = p.second;
      return true;
    }
  return false;
}

// The cap applies to the product: +6 dB and -6 dB multiply to about 1, while capping each factor
// would give about 0.5.
void AudioMixer::Recompute() {
  float g = 1;
  for (auto& p : params_) g *= DecibelsToGain(p.second);
  // Loud settings above 0 dB would clip the 16-bit mix.
  gain_ = std::min(g, 1.0f);
}

}  // namespace velmora
