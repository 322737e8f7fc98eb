#pragma once
// A named mix that sound sources are routed to ("Music", "Sound"). Its float parameters are
// volume levels in decibels; the mix's gain is the product of their linear gains, so a mixer
// with one parameter at 0 dB passes sources unchanged. -80 dB or lower is silence; the gain is
// capped at 1 (no boost above 0 dB, which would clip the 16-bit mix).
//
// Mixers live for the whole run (pointers stay valid); each new AudioSystem (every test's
// fresh engine) forgets their parameters, so every mix passes sources unchanged again.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

class AudioMixer {
 public:
  static constexpr float SilenceDb = -80.0f;

  // The mixer of that name, created on first use.
  static AudioMixer* Get(std::string_view name);
  // The mixer of that name if it was ever created, else null.
  static AudioMixer* Find(std::string_view name);
  // Every mixer without parameters, as on first use.
  static void ResetAll();

  const std::string& name() const { return name_; }

  // Sets (creating it when new) a parameter. A NaN is refused with a log line and false;
  // -infinity is fine and means silence.
  bool SetFloat(std::string_view parameter, float dB);
  // False when the parameter was never set.
  bool GetFloat(std::string_view parameter, float& dB) const;
  // Linear gain 0..1 of the whole mix.
  float gain() const { return gain_; }

  // 10^(dB/20), and 0 at or below SilenceDb.
  static float DecibelsToGain(float dB);

  explicit AudioMixer(std::string name) : name_(std::move(name)) {}

 private:
  void Recompute();
  std::string name_;
  std::vector<std::pair<std::string, float>> params_;
  float gain_ = 1;
};

}  // namespace velmora
