#pragma once
// A run's replay: what went into the game from outside, frame by frame, and digests of the
// game's state to hold a playback against.
//
//   header, plain:  "VMREPLAY", format version (u16), header bytes (u32), then a fixed part
//                   written again when the run ends (closed, how it ended, frames, game
//                   seconds) and the run's settings (version, build, seed, window, time zone,
//                   language, options). Readable without the body.
//   body, zlib:     the data folder's files as the run found them, then the records: a frame
//                   mark with its time step, the frame's window events and answers in the order
//                   the game met them, and after some frames a digest.
// Numbers are little-endian; varints are LEB128 (signed ones zigzagged); a string is a varint
// length and its bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace velmora::replay {

inline constexpr char kMagic[8] = {'V', 'M', 'R', 'E', 'P', 'L', 'A', 'Y'};
inline constexpr std::uint16_t kFormatVersion = 1;

// Why the recorded run stopped.
enum class Ending : std::uint8_t { Running = 0, Quit = 1, FrameLimit = 2, Signal = 3 };

struct Header {
  std::uint16_t format = kFormatVersion;
  bool closed = false;  // false: the run never closed its replay (it crashed, or is running)
  Ending ending = Ending::Running;
  std::uint64_t frames = 0;
  double gameSeconds = 0;
  std::string version;
  std::string build;
  std::int64_t startedAt = 0;  // Unix seconds
  std::uint32_t seed = 0;
  bool headless = false;
  // The window at the start: its size in window points and in drawable pixels.
  int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
  std::string timeZone;  // as TZ takes it; empty when the run could not tell
  std::vector<std::pair<std::string, std::string>> language;  // LANGUAGE, LC_ALL, ... as set
  std::vector<std::string> args;  // the options that change play, as given
  bool operator==(const Header&) const = default;
};

// A file of the data folder as the run found it.
struct FileCopy {
  std::string name;
  std::string bytes;
  bool operator==(const FileCopy&) const = default;
};

// A window event as the window system delivered it: pointer positions are window points.
struct Event {
  enum class Kind : std::uint8_t {
    MouseMove = 1,    // x, y
    MouseButton = 2,  // sub: 1 down / 0 up; a: button; x, y
    Finger = 3,       // sub: 0 down, 1 move, 2 up; a: finger; x, y: 0..1 of the window
    Wheel = 4,        // y: notches, away from the player positive
    Key = 5,          // sub: 1 down / 0 up; a: key code; b: modifiers; c: 1 for a repeat
    Text = 6,         // text
    PadDevice = 7,    // sub: 1 added / 0 removed; a: device
    PadButton = 8,    // sub: 1 down / 0 up; a: button
    PadAxis = 9,      // a: axis; b: value
    Window = 10,      // sub: the window event (focus, minimise, close, ...); a, b: its numbers
    Quit = 11,
    Size = 12,        // a, b: window points; c, d: drawable pixels
  };
  Kind kind = Kind::Quit;
  std::uint8_t sub = 0;
  std::int32_t a = 0, b = 0, c = 0, d = 0;
  float x = 0, y = 0;
  std::string text;
  bool operator==(const Event&) const = default;
};

// What the game was told from outside, at the point it asked or was told.
enum class Channel : std::uint8_t {
  Clock = 1,          // number: nanoseconds since 1970 UTC
  Http = 2,           // a request's poll: number -1 still running, else the status; text: error
  Reminder = 3,       // a reminder's answer: number: its status; text: what went wrong
  Session = 4,        // the reminder session: text: why there is none, or empty
  UrlStart = 5,       // an opener started: number 1 or 0
  UrlDone = 6,        // a started opener: number 0 still running, 1 opened, 2 failed
  DeviceId = 7,       // text
  AdvertisingId = 8,  // text
  Ad = 9,             // an answer of the advertising platform: text names it (checked, not fed)
  ReminderCount = 10, // while reminder answers are awaited: how many came in the frame
  ReminderId = 11,    // a new reminder's identifier
};
inline constexpr int kChannelCount = 12;
const char* ChannelName(Channel c);

struct Answer {
  Channel channel = Channel::Clock;
  std::int64_t number = 0;
  std::string text;
  bool operator==(const Answer&) const = default;
};

// A digest of the game's state after a frame, by part; a part the game lacks then is absent.
enum class Part : std::uint8_t { Bodies = 0, Profile = 1, Controller = 2 };
inline constexpr int kPartCount = 3;
const char* PartName(Part p);

struct PartDigest {
  bool present = false;
  std::uint64_t hash = 0;
  std::uint32_t count = 0;  // how many things went in (bodies), for the message
  bool operator==(const PartDigest&) const = default;
};

struct Digest {
  std::uint64_t frame = 0;  // the frame it follows (0 is the start-up, before the first frame)
  double gameTime = 0;
  PartDigest parts[kPartCount];
  bool operator==(const Digest&) const = default;
};

using Record = std::variant<Event, Answer>;

// Frame 0 holds what the start-up met before the first frame; it has no time step.
struct Frame {
  float dt = 0;
  std::uint32_t firstRecord = 0, recordCount = 0;
  bool operator==(const Frame&) const = default;
};

struct Recording {
  Header header;
  std::vector<FileCopy> files;
  std::vector<Frame> frames;
  std::vector<Record> records;
  std::vector<Digest> digests;  // in frame order; the last one is the end's when closed
  // A run that never closed its replay keeps what it wrote; its last frame may be cut.
  bool cut = false;
};

// Reads a whole replay; answers nothing, with a reason fit for the player, when the bytes
// are not one this game can play (another format version, damaged, cut short).
std::optional<Recording> Read(std::string_view bytes, std::string* why);
// Only the header (the body is not looked at).
std::optional<Header> ReadHeader(std::string_view bytes, std::string* why);

// The records as the body holds them; a Writer (ReplayWriter.h) keeps one and hands its bytes to
// zlib.
class BodyEncoder {
 public:
  void Files(const std::vector<FileCopy>& files);
  void BeginFrame(float dt);
  void Add(const Event& e);
  void Add(const Answer& a);
  void Add(const Digest& d);
  std::string& bytes() { return out_; }

 private:
  void Varint(std::uint64_t v);
  void Signed(std::int64_t v) { Varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
  void Text(std::string_view s);
  void F32(float f);
  void F64(double d);
  void U64(std::uint64_t v);
  std::string out_;
  float lastDt_ = -1;
  std::int64_t lastClock_ = 0;
  std::uint64_t lastDigestFrame_ = 0;
};

std::string EncodeHeader(const Header& h);

}  // namespace velmora::replay
