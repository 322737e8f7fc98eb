/*
 * Turns a recorded run into bytes and back: a magic number, a format number and a sized, unpacked
 * header, followed by a body that is read as a zlib stream of data files and tagged records. The
 * encoder writes steps, clock readings and digest frames relative to the previous ones, so the
 * reader has to keep the same running values and take the records in order. Reading goes from
 * ReadHeader through Unpack to Read, which gives each frame the events and answers that follow it.
 * A recording that was cut short is kept only up to its last digest.
 */
#include "engine/replay/ReplayFile.h"

#include <zlib.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace velmora::replay {

namespace {

// Record tags of the body.
enum Tag : std::uint8_t {
  // These values are stored in the file, so changing one changes the format. The bare bases are
  // not used: Read accepts events from 0x11 and answers from 0x31, so kinds and channels have to
  // start at 1, and event tags must stay below the answers' range.
  kFrameSameStep = 0x01,
  kFrameNewStep = 0x02,
  kEventBase = 0x10,   // + Event::Kind
  kAnswerBase = 0x30,  // + Channel
  kDigest = 0x50,
};
// Size has to stay the last kind in the enum; Read refuses the tag of a kind placed after it.
constexpr std::uint8_t kLastEventKind = static_cast<std::uint8_t>(Event::Kind::Size);

// Far above anything a run writes (ten minutes of play is under a megabyte unpacked); a body
// that unpacks past this is refused before it can eat the memory.
constexpr size_t kMaxBody = 256u << 20;
constexpr size_t kMaxFiles = 256;
// The limit Text() applies when its caller gives none, which is the case for the contents of data
// files.
constexpr size_t kMaxText = 16u << 20;
constexpr size_t kMaxHeader = 1u << 20;

// Numbers go low byte first whatever the machine's own order, and the In class reads them back the
// same way.
void PutU16(std::string& o, std::uint16_t v) {
  o.push_back(static_cast<char>(v & 0xff));
  o.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutU64(std::string& o, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) o.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes AC 02.
// Small numbers take one byte, and a full 64-bit value takes ten.
void PutVarint(std::string& o, std::uint64_t v) {
  while (v >= 0x80) {
    o.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  o.push_back(static_cast<char>(v));
}
void PutText(std::string& o, std::string_view s) {
  PutVarint(o, s.size());
  o.append(s);
}

// Reads what the encoders wrote; every read checks the bytes are there.
class In {
 public:
  // Holds only a view, so the bytes must outlive the reader. A failure sticks: later reads give
  // zero or empty text and do not advance, which lets callers read several fields in a row and
  // test ok() once.
  explicit In(std::string_view b) : b_(b) {}
  bool ok() const { return ok_; }
  bool done() const { return pos_ >= b_.size(); }
  size_t pos() const { return pos_; }
  void Fail() { ok_ = false; }
  std::uint8_t U8() {
    if (!Need(1)) return 0;
    return static_cast<std::uint8_t>(b_[pos_++]);
  }
  std::uint16_t U16() {
    // Two initialisers in one declaration run from left to right. Calling U8() twice inside a
    // single expression would leave the order of the two reads open.
    std::uint16_t lo = U8(), hi = U8();
    return static_cast<std::uint16_t>(lo | (hi << 8));
  }
  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(U8()) << (8 * i);
    return v;
  }
  std::uint64_t U64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(U8()) << (8 * i);
    return v;
  }
  std::uint64_t Varint() {
    std::uint64_t v = 0;
    // The tenth byte sits at shift 63; if it still announces another byte, the loop ends and the
    // number is refused.
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t byte = U8();
      if (!ok_) return 0;
      v |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if (!(byte & 0x80)) return v;
    }
    ok_ = false;
    return 0;
  }
  std::int64_t Signed() {
    std::uint64_t v = Varint();
    // Undoes the folding of the sign into the lowest bit, so 0, 1, 2, 3 become 0, -1, 1, -2. For
    // an odd v the right-hand side is all ones and flips every bit.
    return static_cast<std::int64_t>((v >> 1) ^ (~(v & 1) + 1));
  }
  // A varint that must fit an int32.
  std::int32_t Int() {
    std::int64_t v = Signed();
    if (v < INT32_MIN || v > INT32_MAX) ok_ = false;
    return ok_ ? static_cast<std::int32_t>(v) : 0;
  }
  std::string Text(size_t limit = kMaxText) {
    std::uint64_t n = Varint();
    // The limit is tested on the 64-bit count before it is narrowed to size_t, and both tests come
    // before the string is allocated, so a damaged length cannot ask for a huge block.
    if (!ok_ || n > limit || !Need(static_cast<size_t>(n))) {
      ok_ = false;
      return {};
    }
    std::string s(b_.substr(pos_, static_cast<size_t>(n)));
    pos_ += static_cast<size_t>(n);
    return s;
  }
  float F32() { return std::bit_cast<float>(U32()); }
  double F64() { return std::bit_cast<double>(U64()); }

 private:
  bool Need(size_t n) {
    // Compares with what is left instead of adding n to pos_, a sum that could wrap round. pos_
    // never passes the end, so the subtraction cannot.
    if (ok_ && b_.size() - pos_ >= n) return true;
    ok_ = false;
    return false;
  }
  std::string_view b_;
  size_t pos_ = 0;
  bool ok_ = true;
};

bool Finite(float f) { return std::isfinite(f); }

// The outcome is in two parts. A stream cut short gives the bytes that came out, with complete
// false; a damaged or oversized one gives an empty string. Read depends on this difference to
// decide what can still be played.
std::string Unpack(std::string_view packed, bool& complete, std::string* why) {
  std::string out;
  complete = false;
  // Zeroed because inflateInit reads the allocator fields, and null there selects zlib's own
  // allocator.
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) {
    if (why) *why = "zlib could not start";
    return out;
  }
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  zs.avail_in = static_cast<uInt>(packed.size());
  char chunk[65536];
  for (;;) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    int rc = inflate(&zs, Z_NO_FLUSH);
    // avail_out is the room left in the chunk: 1536 left means that 64000 bytes came out.
    out.append(chunk, sizeof chunk - zs.avail_out);
    // Tested after each chunk, so the output passes the limit by at most one chunk before it is
    // dropped.
    if (out.size() > kMaxBody) {
      if (why) *why = "its body unpacks to more than " + std::to_string(kMaxBody >> 20) + " MiB";
      out.clear();
      break;
    }
    if (rc == Z_STREAM_END) {
      complete = zs.avail_in == 0;
      if (!complete && why) *why = "bytes follow the end of its body";
      break;
    }
    // Input used up with room left in the chunk means there is nothing more to come. A full chunk
    // may still have output waiting, so that case goes round again. This test has to stand before
    // the general error test, which would take Z_BUF_ERROR for damage and throw the good part
    // away.
    if (rc == Z_BUF_ERROR || (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)) {
      if (why) *why = "its body is cut short";
      break;  // what came out so far is good
    }
    if (rc != Z_OK) {
      if (why) *why = std::string("its body is damaged (") + (zs.msg ? zs.msg : "zlib error") + ")";
      out.clear();
      break;
    }
  }
  inflateEnd(&zs);
  return out;
}

// Mirrors BodyEncoder::Add for events field by field; a change to one needs the same change in the
// other. False with in.ok() still true means a value out of range, false with in.ok() false means
// a failed read, and Read treats the two differently.
bool ReadEvent(In& in, Event::Kind kind, Event& e) {
  e.kind = kind;
  switch (kind) {
    case Event::Kind::MouseMove:
      e.x = static_cast<float>(in.Int());
      e.y = static_cast<float>(in.Int());
      break;
    case Event::Kind::MouseButton:
      e.sub = in.U8();
      e.a = in.Int();
      e.x = static_cast<float>(in.Int());
      e.y = static_cast<float>(in.Int());
      break;
    case Event::Kind::Finger:
      e.sub = in.U8();
      e.a = in.Int();
      e.x = in.F32();
      e.y = in.F32();
      if (!Finite(e.x) || !Finite(e.y)) return false;
      break;
    case Event::Kind::Wheel:
      e.y = in.F32();
      if (!Finite(e.y)) return false;
      break;
    case Event::Kind::Key:
      e.sub = in.U8();
      e.a = in.Int();
      e.b = in.Int();
      e.c = in.U8();
      break;
    case Event::Kind::Text: e.text = in.Text(64); break;
    case Event::Kind::PadDevice:
    case Event::Kind::PadButton:
      e.sub = in.U8();
      e.a = in.Int();
      break;
    case Event::Kind::PadAxis:
      e.a = in.Int();
      e.b = in.Int();
      break;
    case Event::Kind::Window:
      e.sub = in.U8();
      e.a = in.Int();
      e.b = in.Int();
      break;
    case Event::Kind::Quit: break;
    case Event::Kind::Size:
      e.a = in.Int();
      e.b = in.Int();
      e.c = in.Int();
      e.d = in.Int();
      if (e.a <= 0 || e.b <= 0 || e.c <= 0 || e.d <= 0 || e.a > 65535 || e.b > 65535 || e.c > 65535 || e.d > 65535)
        return false;
      break;
  }
  return in.ok();
}

void ReadDigestParts(In& in, Digest& d) {
  const std::uint8_t present = in.U8();
  // A bit from kPartCount up stands for a part this code does not know, and without knowing it the
  // bytes that follow cannot be placed. Known parts follow in bit order: 0b101 is followed by
  // parts 0 and 2 only.
  if (present >> kPartCount) in.Fail();
  for (int p = 0; p < kPartCount; ++p) {
    if (!(present & (1u << p))) continue;
    d.parts[p].present = true;
    d.parts[p].hash = in.U64();
    std::uint64_t n = in.Varint();
    if (n > UINT32_MAX) in.Fail();
    d.parts[p].count = static_cast<std::uint32_t>(n);
  }
}

}  // namespace

// There is no default case, so a compiler can warn about a channel without a name. The last return
// serves values outside the enum.
const char* ChannelName(Channel c) {
  switch (c) {
    case Channel::Clock: return "a clock reading";
    case Channel::Http: return "an HTTP answer";
    case Channel::Reminder: return "a reminder's answer";
    case Channel::ReminderCount: return "the count of reminder answers";
    case Channel::ReminderId: return "a reminder's identifier";
    case Channel::Session: return "the reminder session";
    case Channel::UrlStart: return "an address opener's start";
    case Channel::UrlDone: return "an address opener's end";
    case Channel::DeviceId: return "the device id";
    case Channel::AdvertisingId: return "the advertising id";
    case Channel::Ad: return "an advertising answer";
  }
  return "an answer";
}

const char* PartName(Part p) {
  switch (p) {
    case Part::Bodies: return "bodies";
    case Part::Profile: return "profile";
    case Part::Controller: return "controller";
  }
  return "state";
}

// ─── Encoding ───────────────────────────────────────────────────────────────────────────────

void BodyEncoder::Varint(std::uint64_t v) { PutVarint(out_, v); }
void BodyEncoder::Text(std::string_view s) { PutText(out_, s); }
void BodyEncoder::F32(float f) { PutU32(out_, std::bit_cast<std::uint32_t>(f)); }
void BodyEncoder::F64(double d) { PutU64(out_, std::bit_cast<std::uint64_t>(d)); }
void BodyEncoder::U64(std::uint64_t v) { PutU64(out_, v); }

// Has to be the first thing in the body, before any frame, because Read starts with this count.
// With no files the count 0 must still be written.
void BodyEncoder::Files(const std::vector<FileCopy>& files) {
  Varint(files.size());
  for (const FileCopy& f : files) {
    Text(f.name);
    Text(f.bytes);
  }
}

// Opens a frame, and must come before the events, answers and digest that belong to it: Read gives
// them to the latest frame and refuses any that come before the first. A repeated step costs one
// byte, a new one five. The steps are compared by their bits, so a repeat gives back exactly the
// same float.
void BodyEncoder::BeginFrame(float dt) {
  // Headless steps never change, and a window's often repeat.
  if (std::bit_cast<std::uint32_t>(dt) == std::bit_cast<std::uint32_t>(lastDt_)) {
    out_.push_back(static_cast<char>(kFrameSameStep));
    return;
  }
  lastDt_ = dt;
  out_.push_back(static_cast<char>(kFrameNewStep));
  F32(dt);
}

void BodyEncoder::Add(const Event& e) {
  out_.push_back(static_cast<char>(kEventBase + static_cast<std::uint8_t>(e.kind)));
  auto I = [this](std::int32_t v) { Signed(v); };
  switch (e.kind) {
    case Event::Kind::MouseMove:
      // Mouse positions lose their fraction here, 12.7 becoming 12, while finger positions below
      // keep all their bits.
      I(static_cast<std::int32_t>(e.x));
      I(static_cast<std::int32_t>(e.y));
      break;
    case Event::Kind::MouseButton:
      out_.push_back(static_cast<char>(e.sub));
      I(e.a);
      I(static_cast<std::int32_t>(e.x));
      I(static_cast<std::int32_t>(e.y));
      break;
    case Event::Kind::Finger:
      out_.push_back(static_cast<char>(e.sub));
      I(e.a);
      F32(e.x);
      F32(e.y);
      break;
    case Event::Kind::Wheel: F32(e.y); break;
    case Event::Kind::Key:
      out_.push_back(static_cast<char>(e.sub));
      I(e.a);
      I(e.b);
      out_.push_back(static_cast<char>(e.c));
      break;
    // Cut to the same 64 bytes that ReadEvent allows, since a longer text would make the record
    // unreadable.
    case Event::Kind::Text: Text(e.text.substr(0, 64)); break;
    case Event::Kind::PadDevice:
    case Event::Kind::PadButton:
      out_.push_back(static_cast<char>(e.sub));
      I(e.a);
      break;
    case Event::Kind::PadAxis:
      I(e.a);
      I(e.b);
      break;
    case Event::Kind::Window:
      out_.push_back(static_cast<char>(e.sub));
      I(e.a);
      I(e.b);
      break;
    case Event::Kind::Quit: break;
    case Event::Kind::Size:
      I(e.a);
      I(e.b);
      I(e.c);
      I(e.d);
      break;
  }
}

void BodyEncoder::Add(const Answer& a) {
  out_.push_back(static_cast<char>(kAnswerBase + static_cast<std::uint8_t>(a.channel)));
  switch (a.channel) {
    // The difference is taken unsigned, where wrapping is defined, and Read adds it back the same
    // way. A step of 16 ms is 16,000,000 ns, which doubles to 32,000,000 with its sign and fits
    // four bytes of seven bits.
    case Channel::Clock:
      // Readings a frame apart differ by a few milliseconds: four bytes, not eight.
      Signed(static_cast<std::int64_t>(static_cast<std::uint64_t>(a.number) - static_cast<std::uint64_t>(lastClock_)));
      lastClock_ = a.number;
      return;
    case Channel::UrlStart:
    case Channel::UrlDone:
    case Channel::ReminderCount:
    case Channel::ReminderId: Signed(a.number); return;
    case Channel::Http:
      Signed(a.number);
      // A negative number is written without a text; the reader has to apply the same test, or it
      // would take the next record for the text.
      if (a.number >= 0) Text(a.text);
      return;
    case Channel::Reminder:
      Signed(a.number);
      Text(a.text);
      return;
    case Channel::Session:
    case Channel::DeviceId:
    case Channel::AdvertisingId:
    case Channel::Ad: Text(a.text); return;
  }
}

void BodyEncoder::Add(const Digest& d) {
  out_.push_back(static_cast<char>(kDigest));
  // Digests at frames 59 and 119 are written as steps 59 and 60. Frames have to rise from one
  // digest to the next, as Read refuses a step of 0.
  Varint(d.frame - lastDigestFrame_);
  lastDigestFrame_ = d.frame;
  F64(d.gameTime);
  std::uint8_t present = 0;
  for (int p = 0; p < kPartCount; ++p)
    if (d.parts[p].present) present |= static_cast<std::uint8_t>(1u << p);
  out_.push_back(static_cast<char>(present));
  for (int p = 0; p < kPartCount; ++p) {
    if (!d.parts[p].present) continue;
    U64(d.parts[p].hash);
    Varint(d.parts[p].count);
  }
}

std::string EncodeHeader(const Header& h) {
  std::string rest;
  PutText(rest, h.version);
  PutText(rest, h.build);
  PutU64(rest, static_cast<std::uint64_t>(h.startedAt));
  PutU32(rest, h.seed);
  rest.push_back(static_cast<char>(h.headless ? 1 : 0));
  for (int v : {h.windowWidth, h.windowHeight, h.pixelWidth, h.pixelHeight}) PutU16(rest, static_cast<std::uint16_t>(v));
  PutText(rest, h.timeZone);
  PutVarint(rest, h.language.size());
  for (auto& [k, v] : h.language) {
    PutText(rest, k);
    PutText(rest, v);
  }
  PutVarint(rest, h.args.size());
  for (const std::string& a : h.args) PutText(rest, a);

  std::string out(kMagic, sizeof kMagic);
  PutU16(out, h.format);
  // These 18 bytes stand right after the size, ahead of all texts, so their place does not depend
  // on any text's length and changing them leaves the header as long as before.
  std::string fixed;
  fixed.push_back(static_cast<char>(h.closed ? 1 : 0));
  fixed.push_back(static_cast<char>(h.ending));
  PutU64(fixed, h.frames);
  PutU64(fixed, std::bit_cast<std::uint64_t>(h.gameSeconds));
  // Counts only what comes after it: the magic number, the format and these four bytes are left
  // out.
  PutU32(out, static_cast<std::uint32_t>(fixed.size() + rest.size()));
  return out + fixed + rest;
}

// ─── Decoding ───────────────────────────────────────────────────────────────────────────────

std::optional<Header> ReadHeader(std::string_view bytes, std::string* why) {
  auto refuse = [why](std::string text) -> std::optional<Header> {
    if (why) *why = std::move(text);
    return std::nullopt;
  };
  // The length is tested first so that memcmp never reads past a short input.
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return refuse("it is not a Velmora replay");
  In in(bytes.substr(sizeof kMagic));
  Header h;
  h.format = in.U16();
  if (!in.ok()) return refuse("its header is cut short");
  // Settled before anything else is read, because the layout of what follows depends on the
  // format.
  if (h.format != kFormatVersion)
    return refuse("it is in replay format " + std::to_string(h.format) + ", and this game reads format " +
                  std::to_string(kFormatVersion));
  const std::uint32_t size = in.U32();
  // The 6 is two bytes of format and four of size. in.ok() has shown by then that they are there,
  // so the subtraction cannot wrap.
  if (!in.ok() || size > kMaxHeader || size > bytes.size() - sizeof kMagic - 6) return refuse("its header is cut short");
  // A reader of its own, limited to the header's bytes, keeps a wrong length inside from running
  // on into the body.
  In hd(bytes.substr(sizeof kMagic + 6, size));
  // The raw bytes are kept for the checks below, since the converted value would hide a bad one: 2
  // would simply read as not closed.
  const std::uint8_t closed = hd.U8();
  const std::uint8_t ending = hd.U8();
  h.closed = closed == 1;
  h.ending = static_cast<Ending>(ending);
  h.frames = hd.U64();
  h.gameSeconds = hd.F64();
  h.version = hd.Text(256);
  h.build = hd.Text(256);
  h.startedAt = static_cast<std::int64_t>(hd.U64());
  h.seed = hd.U32();
  const std::uint8_t headless = hd.U8();
  h.headless = headless == 1;
  h.windowWidth = hd.U16();
  h.windowHeight = hd.U16();
  h.pixelWidth = hd.U16();
  h.pixelHeight = hd.U16();
  h.timeZone = hd.Text(256);
  const std::uint64_t languages = hd.Varint();
  // Failing here keeps the loop from starting, and the loop's own ok() test stops it at the first
  // bad pair, so a wild count costs nothing.
  if (languages > 16) hd.Fail();
  for (std::uint64_t i = 0; hd.ok() && i < languages; ++i) {
    std::string k = hd.Text(64);
    std::string v = hd.Text(256);
    h.language.emplace_back(std::move(k), std::move(v));
  }
  const std::uint64_t args = hd.Varint();
  if (args > 1024) hd.Fail();
  for (std::uint64_t i = 0; hd.ok() && i < args; ++i) h.args.push_back(hd.Text(4096));
  // Bytes left over are refused too: they mean that the stated size and the fields do not agree.
  if (!hd.ok() || !hd.done()) return refuse("its header is damaged");
  // Clock readings are nanoseconds in 64 bits, which end in the year 2262.
  if (closed > 1 || ending > static_cast<std::uint8_t>(Ending::Signal) || headless > 1 || !std::isfinite(h.gameSeconds) ||
      h.gameSeconds < 0 || h.startedAt < 0 || h.startedAt > 9'000'000'000LL)
    return refuse("its header is damaged");
  if (h.windowWidth <= 0 || h.windowHeight <= 0 || h.pixelWidth <= 0 || h.pixelHeight <= 0)
    return refuse("its header is damaged (no window size)");
  return h;
}

std::optional<Recording> Read(std::string_view bytes, std::string* why) {
  auto refuse = [why](std::string text) -> std::optional<Recording> {
    if (why) *why = std::move(text);
    return std::nullopt;
  };
  std::optional<Header> header = ReadHeader(bytes, why);
  if (!header) return std::nullopt;
  In pre(bytes.substr(sizeof kMagic + 2));
  // ReadHeader has already checked this size against the input, so the read succeeds and bodyAt
  // lies within the bytes.
  const size_t bodyAt = sizeof kMagic + 6 + pre.U32();
  Recording r;
  r.header = std::move(*header);

  bool complete = false;
  std::string unpackWhy;
  std::string body = Unpack(bytes.substr(bodyAt), complete, &unpackWhy);
  // A run that ended well closed its body; one that did not keeps what it flushed.
  if (!complete && (r.header.closed || body.empty())) return refuse(unpackWhy.empty() ? "its body is damaged" : unpackWhy);
  r.cut = !complete;

  In in(body);
  const std::uint64_t files = in.Varint();
  if (!in.ok() || files > kMaxFiles) return refuse("its body is damaged (data folder)");
  for (std::uint64_t i = 0; i < files; ++i) {
    FileCopy f;
    f.name = in.Text(255);
    f.bytes = in.Text();
    if (!in.ok()) return refuse("its body is damaged (data folder)");
    // Plain names only: the files go back into a folder of their own.
    if (f.name.empty() || f.name == "." || f.name == ".." || f.name.find('/') != std::string::npos ||
        f.name.find('\0') != std::string::npos)
      return refuse("its body is damaged (a data file named '" + f.name + "')");
    r.files.push_back(std::move(f));
  }

  // These three repeat the encoder's running values and have to start where its own do. dt starts
  // at -1 so that a first frame claiming the same step as before fails the range test below.
  std::int64_t clock = 0;
  std::uint64_t digestFrame = 0;
  float dt = -1;
  size_t lastWhole = in.pos();  // where the last complete record ended
  size_t framesWhole = 0, recordsWhole = 0, digestsWhole = 0;
  // Set for contents that make no sense, which are always refused. A read that merely fails leaves
  // it false, and that is forgiven when the body was cut short.
  bool broken = false;
  while (!in.done()) {
    const std::uint8_t tag = in.U8();
    if (tag == kFrameSameStep || tag == kFrameNewStep) {
      if (tag == kFrameNewStep) dt = in.F32();
      if (!in.ok()) break;
      if (!Finite(dt) || dt < 0 || dt > 1) {
        broken = true;
        break;
      }
      Frame f;
      f.dt = dt;
      // Events and answers share one list, which keeps their order within the frame. The frame
      // stores an index, which stays good when the list grows.
      f.firstRecord = static_cast<std::uint32_t>(r.records.size());
      r.frames.push_back(f);
    } else if (tag > kEventBase && tag <= kEventBase + kLastEventKind) {
      Event e;
      if (r.frames.empty() || !ReadEvent(in, static_cast<Event::Kind>(tag - kEventBase), e)) {
        broken = in.ok() || r.frames.empty();
        break;
      }
      r.records.emplace_back(std::move(e));
      ++r.frames.back().recordCount;
    } else if (tag > kAnswerBase && tag < kAnswerBase + kChannelCount) {
      Answer a;
      a.channel = static_cast<Channel>(tag - kAnswerBase);
      switch (a.channel) {
        case Channel::Clock:
          clock = static_cast<std::int64_t>(static_cast<std::uint64_t>(clock) + static_cast<std::uint64_t>(in.Signed()));
          a.number = clock;
          break;
        case Channel::UrlStart:
        case Channel::UrlDone:
        case Channel::ReminderCount:
        case Channel::ReminderId: a.number = in.Signed(); break;
        case Channel::Http:
          a.number = in.Signed();
          if (a.number >= 0) a.text = in.Text(4096);
          break;
        case Channel::Reminder:
          a.number = in.Signed();
          a.text = in.Text(4096);
          break;
        case Channel::Session:
        case Channel::DeviceId:
        case Channel::AdvertisingId:
        case Channel::Ad: a.text = in.Text(4096); break;
      }
      if (!in.ok() || r.frames.empty()) {
        broken = in.ok() || r.frames.empty();
        break;
      }
      r.records.emplace_back(std::move(a));
      ++r.frames.back().recordCount;
    } else if (tag == kDigest) {
      Digest d;
      const std::uint64_t step = in.Varint();
      d.frame = digestFrame + step;
      d.gameTime = in.F64();
      ReadDigestParts(in, d);
      if (!in.ok()) break;
      // A digest must describe the frame just read. The test for no frames stands before size() -
      // 1, which would wrap at zero.
      if (step == 0 || r.frames.empty() || d.frame != r.frames.size() - 1 || !std::isfinite(d.gameTime)) {
        broken = true;
        break;
      }
      digestFrame = d.frame;
      r.digests.push_back(d);
    } else {
      // An unknown record does not tell its length, so it cannot be skipped.
      broken = in.ok();
      break;
    }
    // Reached only after a complete record, since each failure leaves the loop first.
    lastWhole = in.pos();
    framesWhole = r.frames.size();
    recordsWhole = r.records.size();
    digestsWhole = r.digests.size();
  }
  if (broken) return refuse("its body is damaged (an unknown record at byte " + std::to_string(lastWhole) + ")");
  if (!in.ok()) {
    // A record cut in two: only a run that never closed its replay ends so.
    if (!r.cut) return refuse("its body is damaged (cut inside a record)");
    r.frames.resize(framesWhole);
    r.records.resize(recordsWhole);
    r.digests.resize(digestsWhole);
  }
  if (r.cut) {
    // The last frame may miss what came after the last flush: play up to the last digest.
    const size_t keep = r.digests.empty() ? 0 : static_cast<size_t>(r.digests.back().frame) + 1;
    if (keep < r.frames.size()) {
      const std::uint32_t records = keep == 0 ? 0 : r.frames[keep - 1].firstRecord + r.frames[keep - 1].recordCount;
      r.frames.resize(keep);
      r.records.resize(records);
    }
  } else if (r.header.closed && r.frames.size() != r.header.frames) {
    // Only a closed header's frame count is held against the body; an unclosed one is not
    // compared.
    return refuse("its body is damaged (" + std::to_string(r.frames.size()) + " frames where its header says " +
                  std::to_string(r.header.frames) + ")");
  }
  return r;
}

}  // namespace velmora::replay
