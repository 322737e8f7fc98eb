#pragma once
// The replay of the running game: recording what goes into it from outside, or feeding a
// recording back in and holding the game to its digests.
//
// Engine code that takes something from outside the game asks through here, on the main
// thread, at the point the game meets it: Ask() calls the live source while recording (and
// notes its answer) and, while playing, gives the recorded answer without calling it, so a
// playback never reaches the network, the desktop or the player's reminders. Note() marks an
// answer the game makes itself (the local advertising cards) so a playback checks it. Calls from
// other threads, and every call with no replay running, go to the live source alone.
//
// While playing, the first difference (an answer asked for that the recording does not hold
// there, a digest that differs) ends the playback: Difference() says what and where, and the
// app quits after the frame.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/replay/ReplayFile.h"

namespace velmora::replay {

enum class Mode { Off, Recording, Playing };
Mode CurrentMode();
inline bool IsRecording() { return CurrentMode() == Mode::Recording; }
inline bool IsPlaying() { return CurrentMode() == Mode::Playing; }

// ─── Recording ──────────────────────────────────────────────────────────────────────────────
// Opens the file and writes its header and the data folder's files; the start-up's answers
// go into frame 0. False (with the reason) when the file cannot be made: the game runs on
// without a replay.
bool StartRecording(const std::string& path, const Header& header, const std::vector<FileCopy>& files,
                    std::string* why);
// Takes the last digest (unless the last frame had one), and closes the file.
void StopRecording(Ending ending);
// The file being written (empty when none).
const std::string& RecordingPath();

// ─── Playing ────────────────────────────────────────────────────────────────────────────────
// With rewrite, the recording's input (time steps, window events, answers) drives the game
// and nothing is held against it: each answer asked for is the next of its kind in the frame
// (or, when the frame has none left, the clock's last reading and no answer for the others),
// and Rewritten() is what the game now makes of that input, with digests of its own.
void StartPlayback(Recording recording, bool rewrite = false);
const Recording& Played();
// The rewritten recording, closed with its last digest (after the last frame).
Recording FinishRewrite(Ending ending);
// Frames of the recording left to play (the start-up not counted).
bool PlaybackLeft();
// The first difference, once there is one.
const std::optional<std::string>& Difference();
// Ends a playback (or a recording) without more checks; tests.
void Stop();

// ─── Frames ─────────────────────────────────────────────────────────────────────────────────
// The frame's unscaled step: noted while recording, the recorded one while playing.
float FrameStep(float liveDt);
// After the frame: a digest when a game second has passed (recording), the check of the
// recorded one (playing).
void EndFrame();
// The frame being played or recorded (0: the start-up).
std::uint64_t FrameIndex();

// ─── Window events ──────────────────────────────────────────────────────────────────────────
void NoteEvent(const Event& e);
// Playing: the next of the frame's recorded events, while the next record is one.
bool NextEvent(Event& out);

// ─── Answers ────────────────────────────────────────────────────────────────────────────────
Answer Ask(Channel c, const std::function<Answer()>& live);
std::int64_t Number(Channel c, const std::function<std::int64_t()>& live);
std::string Text(Channel c, const std::function<std::string()>& live);
void Note(Channel c, std::string_view what);

// ─── Digests ────────────────────────────────────────────────────────────────────────────────
// 64-bit FNV-1a over what is added.
class Hasher {
 public:
  void Bytes(const void* p, size_t n);
  void Add(std::string_view s) {
    Int(static_cast<std::int64_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  void Int(std::int64_t v) { Bytes(&v, sizeof v); }
  void Float(float f) { Bytes(&f, sizeof f); }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};
// What a part of the game puts into its digest; false when the part is absent now (no profile
// yet, no level under way). The engine gives the bodies; the game the others.
using PartSource = std::function<bool(Hasher& h, std::uint32_t& count)>;
void SetPartSource(Part part, PartSource source);
Digest TakeDigest();

}  // namespace velmora::replay
