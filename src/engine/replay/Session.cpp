/*
 * Stands between the game and the outside world: it records what comes in, plays it back, or
 * rewrites an old recording against the present game. Starting a mode opens frame 0 and FrameStep
 * each later one; NextEvent, Ask and Note handle the frame's records, and EndFrame checks or adds
 * a digest. All of it works on the one State behind S(). In a plain playback the game must meet
 * the records in their recorded order; the first mismatch is kept, and neutral answers follow. A
 * rewrite is looser and builds a new Recording, which FinishRewrite hands over before Stop clears
 * it.
 */
#include "engine/replay/Session.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "engine/Time.h"
#include "engine/replay/ReplayWriter.h"

namespace velmora::replay {

namespace {

// The mode is atomic because calls from other threads read it before OnMain turns them away. The
// fields for records and digests have no lock and belong to the thread that started the session.
struct State {
  std::atomic<Mode> mode{Mode::Off};
  std::thread::id main;
  std::uint64_t frame = 0;
  // Recording.
  std::unique_ptr<Writer> writer;
  Header header;
  std::string path;
  double digestSecond = 0;  // the game second of the last digest
  std::uint64_t lastDigestFrame = 0;
  std::chrono::steady_clock::time_point lastSync;
  // Playing.
  Recording played;
  // Indexes into played.records: the next record and one past the frame's last. In a rewrite the
  // cursor stays at the frame's first record, and taken marks what was used.
  size_t cursor = 0, frameEnd = 0;
  size_t nextDigest = 0;
  std::int64_t lastClock = 0;
  std::optional<std::string> difference;
  // Rewriting: which records of the frame were taken, and what the game made of them.
  bool rewrite = false;
  std::vector<bool> taken;
  Recording out;
  PartSource parts[kPartCount];
};

State& S() {
  static State s;
  return s;
}

bool OnMain() { return std::this_thread::get_id() == S().main; }

// A difference ends the playback after this frame; only the first one is kept.
void Differ(const std::string& what) {
  State& s = S();
  if (s.difference) return;
  char where[96];
  std::snprintf(where, sizeof where, "frame %llu (game second %.2f): ", static_cast<unsigned long long>(s.frame),
                Time::time);
  s.difference = where + what;
}

std::string Describe(const Record& r) {
  if (const Event* e = std::get_if<Event>(&r)) {
    (void)e;
    return "a window event";
  }
  const Answer& a = std::get<Answer>(r);
  std::string d = ChannelName(a.channel);
  if (a.channel == Channel::Ad) d += " ('" + a.text + "')";
  return d;
}

std::string NextRecord() {
  State& s = S();
  if (s.cursor >= s.frameEnd) return "nothing more in this frame";
  return Describe(s.played.records[s.cursor]);
}

// What a playback that already differs answers: harmless and plausible, until the frame ends.
Answer Neutral(Channel c) {
  Answer a;
  a.channel = c;
  switch (c) {
    case Channel::Clock: a.number = S().lastClock; break;
    case Channel::Http: a.number = -1; break;
    default: break;
  }
  return a;
}

// Makes a frame of the played recording current; the index must lie within its frames. A rewrite
// also opens the matching output frame with the old time step and no records, which Rewrite then
// fills.
void Enter(size_t frame) {
  State& s = S();
  s.frame = frame;
  const Frame& f = s.played.frames[frame];
  s.cursor = f.firstRecord;
  s.frameEnd = static_cast<size_t>(f.firstRecord) + f.recordCount;
  if (!s.rewrite) return;
  s.taken.assign(f.recordCount, false);
  Frame o;
  o.dt = f.dt;
  o.firstRecord = static_cast<std::uint32_t>(s.out.records.size());
  s.out.frames.push_back(o);
}

void Rewrite(Record r) {
  State& s = S();
  s.out.records.push_back(std::move(r));
  ++s.out.frames.back().recordCount;
}

// Rewriting: the frame's first record not taken yet that fits.
template <class Fits>
const Record* TakeFirst(Fits fits) {
  State& s = S();
  // Records of one kind keep their order while kinds may pass each other. With Clock, event, Clock
  // recorded, asking for an event first takes the second record, and the next two clock questions
  // take the first and the third.
  for (size_t i = s.cursor; i < s.frameEnd; ++i) {
    const size_t k = i - s.cursor;
    if (s.taken[k] || !fits(s.played.records[i])) continue;
    s.taken[k] = true;
    return &s.played.records[i];
  }
  return nullptr;
}

// When the old frame has no such answer left, the neutral one is used and written, so the new
// recording holds what the game was really told.
Answer RewriteAnswer(Channel c) {
  const Record* r = TakeFirst([c](const Record& r) {
    const Answer* a = std::get_if<Answer>(&r);
    return a && a->channel == c;
  });
  Answer a = r ? std::get<Answer>(*r) : Neutral(c);
  if (c == Channel::Clock) S().lastClock = a.number;
  Rewrite(a);
  return a;
}

std::string DigestDifference(const Digest& want, const Digest& got) {
  // Compares bits, not values, so even the smallest drift counts, and 0.0 differs from -0.0. A
  // time difference is reported alone, without looking at the parts.
  if (std::bit_cast<std::uint64_t>(want.gameTime) != std::bit_cast<std::uint64_t>(got.gameTime)) {
    char text[128];
    std::snprintf(text, sizeof text, "game time differs (%.6f recorded, %.6f now)", want.gameTime, got.gameTime);
    return text;
  }
  std::string out;
  int differing = 0;
  bool plural = false;
  for (int p = 0; p < kPartCount; ++p) {
    const PartDigest& w = want.parts[p];
    const PartDigest& g = got.parts[p];
    if (w == g) continue;
    std::string part = PartName(static_cast<Part>(p));
    plural = plural || static_cast<Part>(p) == Part::Bodies;
    if (w.present != g.present)
      part += w.present ? " (recorded, missing now)" : " (missing in the recording)";
    else if (w.count != g.count)
      part += " (" + std::to_string(w.count) + " recorded, " + std::to_string(g.count) + " now)";
    out += (out.empty() ? "" : " and ") + part;
    ++differing;
  }
  if (out.empty()) return "";
  return out + (plural || differing > 1 ? " differ" : " differs");
}

}  // namespace

Mode CurrentMode() { return S().mode.load(std::memory_order_relaxed); }

bool StartRecording(const std::string& path, const Header& header, const std::vector<FileCopy>& files,
                    std::string* why) {
  State& s = S();
  auto writer = std::make_unique<Writer>();
  if (!writer->Open(path, header, why)) return false;
  s.writer = std::move(writer);
  s.header = header;
  s.path = path;
  s.main = std::this_thread::get_id();
  s.frame = 0;
  s.digestSecond = 0;
  s.lastDigestFrame = 0;
  s.lastSync = std::chrono::steady_clock::now();
  // The files come first and frame 0 is opened at once, as start-up events and answers need a
  // frame to belong to. The synced Push writes this out before the game goes on.
  s.writer->body().Files(files);
  s.writer->body().BeginFrame(0);
  s.writer->Push(true);
  s.mode = Mode::Recording;
  return true;
}

void StopRecording(Ending ending) {
  State& s = S();
  if (s.mode != Mode::Recording) return;
  // The recording ends with a digest unless the last frame already has one. Frame 0 needs its own
  // test, since lastDigestFrame starts at 0 before any digest was taken.
  if (s.lastDigestFrame != s.frame || s.frame == 0) s.writer->body().Add(TakeDigest());
  s.header.closed = true;
  s.header.ending = ending;
  s.header.frames = s.frame + 1;
  s.header.gameSeconds = Time::time;
  s.writer->Close(s.header);
  s.writer.reset();
  s.mode = Mode::Off;
}

const std::string& RecordingPath() {
  static const std::string none;
  return S().mode == Mode::Recording ? S().path : none;
}

void StartPlayback(Recording recording, bool rewrite) {
  State& s = S();
  s.played = std::move(recording);
  s.rewrite = rewrite;
  s.out = {};
  if (rewrite) {
    s.out.header = s.played.header;
    s.out.files = s.played.files;
    s.digestSecond = 0;
    s.lastDigestFrame = 0;
  }
  s.main = std::this_thread::get_id();
  s.difference.reset();
  s.nextDigest = 0;
  // Seconds to nanoseconds, as Clock answers use; this is the fallback until the first recorded
  // clock answer is taken.
  s.lastClock = s.played.header.startedAt * 1000000000LL;
  if (s.played.frames.empty()) {
    s.played.frames.push_back({});  // a cut recording may hold nothing but its start
  }
  Enter(0);
  s.mode = Mode::Playing;
}

const Recording& Played() { return S().played; }

// Moves the result out and leaves the mode at Playing; Stop is what ends it. Without a rewrite it
// answers an empty Recording.
Recording FinishRewrite(Ending ending) {
  State& s = S();
  if (!s.rewrite || s.out.frames.empty()) return {};
  if (s.lastDigestFrame != s.frame || s.frame == 0) s.out.digests.push_back(TakeDigest());
  s.out.header.closed = true;
  s.out.header.ending = ending;
  s.out.header.frames = s.out.frames.size();
  s.out.header.gameSeconds = Time::time;
  return std::move(s.out);
}

bool PlaybackLeft() { return S().frame + 1 < S().played.frames.size(); }

const std::optional<std::string>& Difference() { return S().difference; }

void Stop() {
  State& s = S();
  if (s.writer) s.writer.reset();
  s.mode = Mode::Off;
  s.played = {};
  s.out = {};
  s.rewrite = false;
  s.difference.reset();
}

float FrameStep(float liveDt) {
  State& s = S();
  switch (s.mode.load(std::memory_order_relaxed)) {
    case Mode::Off: return liveDt;
    case Mode::Recording:
      ++s.frame;
      s.writer->body().BeginFrame(liveDt);
      return liveDt;
    case Mode::Playing:
      if (!PlaybackLeft()) {
        Differ("the game went on past the end of the recording");
        return 0;
      }
      Enter(static_cast<size_t>(s.frame + 1));
      return s.played.frames[s.frame].dt;
  }
  return liveDt;
}

void EndFrame() {
  State& s = S();
  const Mode mode = s.mode.load(std::memory_order_relaxed);
  if (mode == Mode::Recording) {
    const double second = std::floor(Time::time);
    // One digest for a newly reached game second: going from 2.98 to 3.01 lifts the floor from 2
    // to 3 and takes one. A jump over several seconds still gives just one.
    if (second > s.digestSecond) {
      s.digestSecond = second;
      s.lastDigestFrame = s.frame;
      s.writer->body().Add(TakeDigest());
    }
    // Out to disk about once a second of real time, so a crash loses little; in between the
    // bytes wait in memory.
    const auto now = std::chrono::steady_clock::now();
    if (now - s.lastSync >= std::chrono::seconds(1)) {
      s.lastSync = now;
      s.writer->Push(true);
    } else if (s.writer->body().bytes().size() >= 32768) {
      s.writer->Push(false);
    }
    return;
  }
  if (mode != Mode::Playing || s.difference) return;
  if (s.rewrite) {
    const double second = std::floor(Time::time);
    if (second > s.digestSecond) {
      s.digestSecond = second;
      s.lastDigestFrame = s.frame;
      s.out.digests.push_back(TakeDigest());
    }
    return;
  }
  // A plain playback must use up the frame's records; a leftover means the game no longer asks for
  // what it asked for when recorded.
  if (s.cursor < s.frameEnd) {
    Differ("the recording holds " + NextRecord() + " that the game did not ask for");
    return;
  }
  const auto& digests = s.played.digests;
  while (s.nextDigest < digests.size() && digests[s.nextDigest].frame < s.frame) ++s.nextDigest;
  if (s.nextDigest < digests.size() && digests[s.nextDigest].frame == s.frame) {
    const Digest got = TakeDigest();
    if (std::string d = DigestDifference(digests[s.nextDigest], got); !d.empty()) Differ(d);
    ++s.nextDigest;
  }
}

std::uint64_t FrameIndex() { return S().frame; }

void NoteEvent(const Event& e) {
  State& s = S();
  if (s.mode != Mode::Recording || !OnMain()) return;
  s.writer->body().Add(e);
}

bool NextEvent(Event& out) {
  State& s = S();
  if (s.mode != Mode::Playing || s.difference || s.cursor >= s.frameEnd) return false;
  if (s.rewrite) {
    const Record* r = TakeFirst([](const Record& r) { return std::holds_alternative<Event>(r); });
    if (!r) return false;
    out = std::get<Event>(*r);
    Rewrite(out);
    return true;
  }
  // An answer at the cursor ends the event polling even if more events follow in the frame; they
  // come after the game has asked for that answer.
  const Event* e = std::get_if<Event>(&s.played.records[s.cursor]);
  if (!e) return false;
  out = *e;
  ++s.cursor;
  return true;
}

// In a playback, live is not called on the main thread: the answer comes from the recording or is
// neutral. Other threads get live answers in every mode, and those are not recorded.
Answer Ask(Channel c, const std::function<Answer()>& live) {
  State& s = S();
  const Mode mode = s.mode.load(std::memory_order_relaxed);
  if (mode == Mode::Off || !OnMain()) return live();
  if (mode == Mode::Recording) {
    Answer a = live();
    // Number and Text leave the channel at its default, so it is set here before the answer is
    // encoded.
    a.channel = c;
    s.writer->body().Add(a);
    return a;
  }
  if (s.difference) return Neutral(c);
  if (s.rewrite) return RewriteAnswer(c);
  if (s.cursor < s.frameEnd) {
    const Answer* a = std::get_if<Answer>(&s.played.records[s.cursor]);
    // Ad answers are checked by Note, not fed to the game, so asking for one here counts as a
    // difference.
    if (a && a->channel == c && c != Channel::Ad) {
      ++s.cursor;
      if (c == Channel::Clock) s.lastClock = a->number;
      return *a;
    }
  }
  Differ(std::string("the game asked for ") + ChannelName(c) + " where the recording holds " + NextRecord());
  return Neutral(c);
}

std::int64_t Number(Channel c, const std::function<std::int64_t()>& live) {
  return Ask(c, [&live] {
    Answer a;
    a.number = live();
    return a;
  }).number;
}

std::string Text(Channel c, const std::function<std::string()>& live) {
  return Ask(c, [&live] {
    Answer a;
    a.text = live();
    return a;
  }).text;
}

// Unlike Ask, this hands nothing back: recording stores the text, and a plain playback demands the
// same channel and the same text at the cursor.
void Note(Channel c, std::string_view what) {
  State& s = S();
  const Mode mode = s.mode.load(std::memory_order_relaxed);
  if (mode == Mode::Off || !OnMain()) return;
  if (mode == Mode::Recording) {
    Answer a;
    a.channel = c;
    a.text = std::string(what);
    s.writer->body().Add(a);
    return;
  }
  if (s.difference) return;
  if (s.rewrite) {
    // What the platform answers now is what the new recording holds.
    TakeFirst([c](const Record& r) {
      const Answer* a = std::get_if<Answer>(&r);
      return a && a->channel == c;
    });
    Answer a;
    a.channel = c;
    a.text = std::string(what);
    Rewrite(a);
    return;
  }
  if (s.cursor < s.frameEnd) {
    const Answer* a = std::get_if<Answer>(&s.played.records[s.cursor]);
    if (a && a->channel == c && a->text == what) {
      ++s.cursor;
      return;
    }
  }
  Differ(std::string("the game met ") + ChannelName(c) + " ('" + std::string(what) + "') where the recording holds " +
         NextRecord());
}

void Hasher::Bytes(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    // The FNV-1a step, exclusive-or first and then the multiplication, wrapping at 64 bits. The
    // state carries over between calls, so splitting the same bytes differently gives the same
    // hash.
    h_ ^= b[i];
    h_ *= 1099511628211ull;
  }
}

void SetPartSource(Part part, PartSource source) { S().parts[static_cast<int>(part)] = std::move(source); }

Digest TakeDigest() {
  State& s = S();
  Digest d;
  d.frame = s.frame;
  d.gameTime = Time::time;
  for (int p = 0; p < kPartCount; ++p) {
    // A part with no source, or whose source answers false, stays absent in the digest, which
    // DigestDifference tells apart from a differing hash.
    if (!s.parts[p]) continue;
    Hasher h;
    std::uint32_t count = 0;
    if (!s.parts[p](h, count)) continue;
    d.parts[p] = {true, h.value(), count};
  }
  return d;
}

}  // namespace velmora::replay
