/*
 * Feeds one input of arbitrary bytes to a loader of the game and answers with the first rule it
 * finds broken, or with "" when all hold. The common pattern is to read, compare what was read
 * with the input, write it back in the loader's own form and read that again; a refusal must come
 * with a reason or a warning. Level and asset checks share one recursive JSON comparison. Since
 * many inputs run in one process, shared state has to be reset between them: the data folder is
 * emptied, the asset root put back, the playback session stopped.
 */
#include "FuzzChecks.h"

#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/Files.h"
#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/replay/ReplayWriter.h"
#include "engine/replay/Session.h"
#include "game/play/GameManager.h"
#include "game/play/Level.h"
#include "game/play/LevelHandOff.h"
#include "game/profile/PlayerData.h"

namespace velmora::fuzz {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

// Both paths stay empty until Init has made the folders; an empty data path is how Init knows it
// has not run yet.
struct Folders {
  std::string data, assets;
};

Folders& Dirs() {
  static Folders f;
  return f;
}

// Replaces the file at path. Empty input still leaves an empty file behind, which is an input of
// its own for a loader. A failed open or short write aborts, since a check run on a missing or
// partial file would report on something other than its input.
void WriteFile(const std::string& path, std::string_view bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

// Counts only lines of level Warning, so the same text logged at another level does not satisfy a
// check.
bool WarnedAbout(const LogCapture& log, const std::string& what) {
  for (auto& line : log.Lines())
    if (line.level == LogLevel::Warning && line.text.find(what) != std::string::npos) return true;
  return false;
}

// A value as the type it is read into keeps it: ints exactly, floats as the nearest float.
bool IntExactly(const json& v, long long& out) {
  // Booleans pass as 0 and 1. On a false return out may already have been written, so callers use
  // it only after true.
  if (v.is_boolean()) {
    out = v.get<bool>() ? 1 : 0;
    return true;
  }
  if (v.is_number_integer()) {
    // Large unsigned values must be turned away before the signed conversion: 18446744073709551615
    // would become -1 there and pass the range test below.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(INT32_MAX)) return false;
    out = v.get<long long>();
    return out >= INT32_MIN && out <= INT32_MAX;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Written as a negated range so that NaN is refused too, and tested before the cast, which is
    // undefined for a double out of range. 3.0 gives 3, while 3.5 is refused because it is no
    // whole number.
    if (!(d >= INT32_MIN && d <= INT32_MAX) || std::trunc(d) != d) return false;
    out = static_cast<long long>(d);
    return true;
  }
  return false;
}

// Compares what was read (in) with what the reader's own JSON form holds (out), member by
// member for the members the input has; out's numbers tell the field's type (int or float).
std::string Same(const json& in, const ojson& out, const std::string& where) {
  // Called only on a mismatch, so the two dumps cost nothing on the path where values agree.
  auto differ = [&] { return where + ": read " + in.dump() + ", holds " + out.dump(); };
  if (in.is_object()) {
    if (!out.is_object()) return differ();
    for (auto& [k, v] : in.items()) {
      if (!out.contains(k)) continue;  // a member the reader does not know is ignored
      if (std::string d = Same(v, out[k], where + "." + k); !d.empty()) return d;
    }
    return "";
  }
  if (in.is_array()) {
    // Arrays must agree in length, unlike objects, where members may be missing on either side: a
    // dropped or added element counts as a change.
    if (!out.is_array() || out.size() != in.size()) return differ();
    for (size_t i = 0; i < in.size(); ++i)
      if (std::string d = Same(in[i], out[i], where + "[" + std::to_string(i) + "]"); !d.empty()) return d;
    return "";
  }
  // A null in the input may stand for an absent reference or an empty text. Against a number, a
  // boolean, an object or an array it is a difference.
  if (in.is_null()) return out.is_null() || out == "" ? "" : differ();
  // Numbers read into a boolean field also come here and must be exactly 0 or 1: 1 matches true,
  // but 2 differs, because true reads back as 1. Boolean against boolean falls through to the
  // plain comparison at the end.
  if (out.is_number_integer() || (out.is_boolean() && !in.is_boolean())) {
    long long v = 0;
    if (!IntExactly(in, v)) return differ();
    return v == out.get<long long>() ? "" : differ();
  }
  if (out.is_number_float()) {
    if (!in.is_number() && !in.is_boolean()) return differ();
    double d = in.is_boolean() ? (in.get<bool>() ? 1 : 0) : in.get<double>();
    // Negated so that NaN differs as well. The bound is that of float, not double: 1e39 is a fine
    // double but has no finite float, so a reader that accepts it is reported.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return differ();
    // Both sides are rounded to float before comparing. 0.1 as a double is not equal to 0.1f
    // widened to double, yet both round to the same float.
    return static_cast<float>(d) == static_cast<float>(out.get<double>()) ? "" : differ();
  }
  return in == out ? "" : differ();
}

// Mirrors the asset's member names, since Same matches members by name and skips those it does not
// find here: a field left out would go unchecked. An icon that did not resolve shows as null and
// so differs from a name in the input.
ojson PowerupJson(const Powerup& p) {
  return ojson{{"icon", p.icon ? ojson(p.icon->name) : ojson(nullptr)},
               {"prefsKey", p.prefsKey},
               {"description", p.description},
               {"currency", static_cast<int>(p.currency)},
               {"price", p.price},
               {"multiPurchase", p.multiPurchase},
               {"data", p.data}};
}

}  // namespace

// Does its work once per process; later calls return at once because the data path is already set.
void Init() {
  Folders& d = Dirs();
  if (!d.data.empty()) return;
  Log::SetStderr(false);
  std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
  std::string tmpl = base + "/velmora-fuzz-XXXXXX";
  // mkdtemp replaces the X's in tmpl itself, so tmpl holds the real folder name from here on.
  if (!mkdtemp(tmpl.data())) std::abort();
  // Static because the exit handler must be a lambda without captures. It is constructed before
  // the handler is registered, so it is destroyed only after the handler has run.
  static std::string top;
  top = tmpl;
  // Left on a memory file system, each run's folder would stay until the next boot.
  std::atexit([] {
    // Taking an error code keeps remove_all from throwing for file system errors while the process
    // exits.
    std::error_code ec;
    fs::remove_all(top, ec);
  });
  d.data = tmpl + "/data";
  d.assets = tmpl + "/assets";
  fs::create_directories(d.data);
  fs::create_directories(d.assets + "/Powerups");
  // The real sprites, so that an asset naming one resolves as in the game.
  const std::string shipped = Assets::Root();
  // A link rather than a copy: remove_all deletes the link itself and does not follow it into the
  // shipped images.
  fs::create_directory_symlink(shipped + "/images", d.assets + "/images");
  Files::SetDataDir(d.data);
  Prefs::Unload();
}

std::string CheckSaveFile(std::string_view bytes) {
  const std::string in(bytes);
  PlayerData::Data d;
  std::string reason;
  if (!PlayerData::Decode(in, d, &reason)) return reason.empty() ? "a refused file gives no reason" : "";
  // Encoding must be byte for byte the input, so a record has one accepted form; ignored trailing
  // bytes, for instance, would show up here.
  if (PlayerData::Encode(d) != in) return "the decoded record re-encodes to other bytes";
  if (!std::isfinite(d.lastLogin)) return "lastLogin is not a finite number and was read anyway";
  PlayerData::Data again;
  if (!PlayerData::Decode(PlayerData::Encode(d), again, &reason) || !(again == d))
    return "the re-encoded record does not decode to the same record";
  // What the statistics upload sends must be JSON that reads back as the record.
  auto stats = json::parse(PlayerData::StatsJson(d), nullptr, false);
  if (stats.is_discarded()) return "the statistics text is not JSON";
  // JSON has no NaN or infinity and the library writes them as null, hence the null test on
  // lastLogin.
  if (stats["lastLogin"].is_null() || stats["coins"] != d.coins || stats["levels"].size() != d.levels.size())
    return "the statistics text changes the record";
  return "";
}

// Random bytes would hardly ever carry a matching checksum, so the header is computed from the
// payload: the first 8 bytes of a real encoding, then length and CRC-32, each as four bytes with
// the lowest first. A payload of 258 bytes gives the length bytes 02 01 00 00.
std::string CheckSaveRecord(std::string_view payload) {
  PlayerData::Data empty;
  std::string header = PlayerData::Encode(empty).substr(0, 8);  // magic and version
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  u32(static_cast<uint32_t>(payload.size()));
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size()));
  u32(static_cast<uint32_t>(crc));
  return CheckSaveFile(header + std::string(payload));
}

std::string CheckPrefs(std::string_view fileText) {
  Init();
  const std::string path = Prefs::FilePath();
  // A ".damaged" file left by an earlier input would otherwise pass for this one's being set
  // aside.
  for (auto& e : fs::directory_iterator(Dirs().data)) fs::remove(e.path());
  WriteFile(path, fileText);
  Prefs::Unload();
  LogCapture log;
  Prefs::Load();

  if (!Files::Exists(path)) {
    // Refused whole: set aside, said so, and nothing loaded.
    if (!Files::Exists(path + ".damaged")) return "a refused file was not set aside";
    if (!WarnedAbout(log, "moved aside as prefs.json.damaged")) return "a refused file was set aside silently";
    return "";
  }
  // Accepted: the text was a JSON object; every entry is kept exactly or refused by name.
  std::string why;
  auto j = JsonText::Parse(fileText, &why);
  if (!j || !j->is_object()) return "a file that is not a JSON object was accepted";
  for (auto& [k, v] : j->items()) {
    // An entry counts as typed only with both "t" and "v" and a text in "t". Anything else leaves
    // kept false and so must have been refused with a warning.
    const bool typed = v.is_object() && v.contains("t") && v.contains("v") && v["t"].is_string();
    const std::string t = typed ? v["t"].get<std::string>() : "";
    const json val = typed ? v["v"] : json();
    bool kept = false;
    if (t == "i" && val.is_number_integer()) {
      long long n = 0;
      // The default asked for always differs from the expected number, so a missing key cannot
      // look kept: 0 is asked for with default 1, and 7 with default 0.
      kept = IntExactly(val, n) && Prefs::GetInt(k, n == 0 ? 1 : 0) == n;
    } else if (t == "f" && val.is_number() && std::fabs(val.get<double>()) <= std::numeric_limits<float>::max()) {
      float want = static_cast<float>(val.get<double>());
      // HasKey is needed besides the differing default, because adding 1 to a large float changes
      // nothing: 16777216 + 1 is 16777216 again as a float.
      kept = Prefs::HasKey(k) && Prefs::GetFloat(k, want + 1) == want;
    } else if (t == "s" && val.is_string()) {
      kept = Prefs::HasKey(k) && Prefs::GetString(k) == val.get<std::string>();
    }
    if (kept) continue;
    // Not kept but present means the store holds another value under this key, which is worse than
    // a refusal and is not excused by a warning.
    if (Prefs::HasKey(k)) return "entry " + JsonText::Quoted(k) + " was changed on the way in";
    if (!WarnedAbout(log, JsonText::Quoted(k))) return "entry " + JsonText::Quoted(k) + " was dropped without a warning naming it";
  }
  // Saved and read again: the same store, and nothing to warn about.
  if (!Prefs::Save()) return "the store could not be saved";
  // These bytes are the reference: after unloading, reading the file and saving once more, the
  // file must be identical.
  auto first = Files::ReadAll(path);
  Prefs::Unload();
  LogCapture reload;
  Prefs::Load();
  if (!reload.Lines().empty()) return "reading the store back warns: " + reload.Lines()[0].text;
  if (!Prefs::Save()) return "the store could not be saved again";
  if (Files::ReadAll(path) != first) return "load, save, load is not stable";
  return "";
}

std::string CheckLevel(std::string_view text) {
  Init();
  Level level;
  std::string error;
  if (!Level::FromJson(std::string(text), level, &error)) return error.empty() ? "a refused level gives no reason" : "";
  Level back;
  if (!Level::FromJson(level.ToJsonString(), back, &error)) return "the level's own JSON form is refused: " + error;
  if (!(back == level)) return "the level's own JSON form reads back as another level";
  auto in = JsonText::Parse(text);
  if (!in) return "the reader accepted text the parser refuses";
  // Compared with the parsed input, not only with the round trip above: a value altered on the
  // first read would survive the round trip unnoticed.
  if (std::string d = Same(*in, level.ToJson(), "level"); !d.empty()) return "changed on the way in: " + d;
  LogCapture log;
  std::string why;
  // Either answer is allowed, but it must fit the level. Acceptance needs an index from 0 to
  // LevelCount() - 1 and no problems; a refusal needs a reason, which must contain the first
  // problem if there are any and must not blame an index inside that range.
  if (!GameManager::AcceptLevel(level, &why)) {
    if (why.empty()) return "the acceptance check refuses without a reason";
    if (level.index >= 0 && level.index < LevelHandOff::LevelCount() && why.find("has the index") != std::string::npos)
      return "a level inside the chapters is refused for its index";
    if (const auto problems = level.Problems(); !problems.empty() && why.find(problems.front()) == std::string::npos)
      return "a level is refused without naming its first problem";
  } else if (level.index < 0 || level.index >= LevelHandOff::LevelCount()) {
    return "a level outside the chapters is accepted";
  } else if (!level.Problems().empty()) {
    return "a level with problems is accepted";
  }
  return "";
}

std::string CheckAsset(std::string_view text) {
  Init();
  // From here on failures are collected in result instead of returned, so that the one exit at the
  // end puts this root back for whatever runs next.
  const std::string oldRoot = Assets::Root();
  WriteFile(Dirs().assets + "/Powerups/Fuzz.json", text);
  Assets::SetRoot(Dirs().assets);
  LogCapture log;
  auto j = Assets::LoadJson("Powerups/Fuzz");
  std::string result;
  if (!j) {
    if (log.Lines().empty()) result = "an unreadable asset was refused silently";
  } else {
    std::string error;
    Powerup p;
    if (Powerup::FromJson(*j, p, &error)) {
      if (std::string d = Same(*j, PowerupJson(p), "powerup"); !d.empty()) result = "changed on the way in: " + d;
    } else if (error.empty()) {
      result = "a refused powerup gives no reason";
    }
    Reward r;
    // The same JSON is tried as each of the three types, so being refused as a reward or a chapter
    // is no failure. Testing result first keeps the earliest finding from being overwritten.
    if (result.empty() && Reward::FromJson(*j, r, &error)) {
      ojson o{{"amount", r.amount}, {"type", static_cast<int>(r.type)}};
      if (std::string d = Same(*j, o, "reward"); !d.empty()) result = "changed on the way in: " + d;
    }
    LevelHandOff::Chapter chapter;
    if (result.empty() && LevelHandOff::ChapterFromJson("Powerups/Fuzz", *j, chapter, &error)) {
      ojson o{{"startIndex", chapter.startIndex}, {"levels", chapter.levels}};
      if (std::string d = Same(*j, o, "chapter"); !d.empty()) result = "changed on the way in: " + d;
      // Added as long long because the sum may not fit an int: startIndex 2147483647 with one
      // level gives 2147483648, which is reported.
      if (static_cast<long long>(chapter.startIndex) + static_cast<long long>(chapter.levels.size()) > INT32_MAX)
        result = "the chapter's levels run past the int range";
    }
  }
  Assets::SetRoot(oldRoot);
  return result;
}

std::string CheckReplay(std::string_view bytes) {
  std::string file(bytes);
  // Input that begins with the magic is taken as a whole file, so header parsing is exercised too.
  // Any other input becomes the compressed body behind a generated header.
  if (!bytes.starts_with(std::string_view(replay::kMagic, sizeof replay::kMagic))) {
    replay::Header h;
    h.closed = bytes.size() % 2 == 0;  // both kinds of run: closed, and cut off by a crash
    h.windowWidth = h.windowHeight = h.pixelWidth = h.pixelHeight = 640;
    file = replay::EncodeHeader(h) + replay::Compress(bytes);
  }
  std::string why;
  std::optional<replay::Recording> r = replay::Read(file, &why);
  if (!r) return why.empty() ? "a refused replay gives no reason" : "";
  std::optional<replay::Header> h = replay::ReadHeader(file, &why);
  if (!h || !(*h == r->header)) return "the header alone reads otherwise than with the body";
  size_t records = 0;
  for (const replay::Frame& f : r->frames) {
    // The frames must divide the records without gap or overlap. With counts 3 and 2 they start at
    // records 0 and 3, and the total of 5 must equal the number of records held.
    if (f.firstRecord != records || !std::isfinite(f.dt)) return "a frame's records do not follow the one before";
    records += f.recordCount;
  }
  if (records != r->records.size()) return "the frames do not hold every record";
  for (size_t i = 0; i < r->digests.size(); ++i)
    if (r->digests[i].frame >= r->frames.size() || (i > 0 && r->digests[i].frame <= r->digests[i - 1].frame))
      return "a digest stands outside the frames or out of order";
  for (const replay::FileCopy& f : r->files)
    if (f.name.empty() || f.name.find('/') != std::string::npos || f.name == "." || f.name == "..")
      return "a data file's name reaches out of its folder";

  std::optional<replay::Recording> again = replay::Read(replay::Encode(*r), &why);
  if (!again) return "a replay read does not read again once written: " + why;
  if (!(again->header == r->header) || again->files != r->files || again->frames != r->frames ||
      again->records != r->records || again->digests != r->digests)
    return "a replay read comes back otherwise once written";

  // Through the session as a playback goes, with nothing to ask: every record is left over,
  // which is a difference, never a fault.
  replay::StartPlayback(std::move(*r));
  // Each pass is one frame: step, drain its events until none is left, then end it. The recording
  // was moved into the session, so r must not be read from here on.
  while (replay::PlaybackLeft()) {
    replay::FrameStep(0);
    replay::Event e;
    while (replay::NextEvent(e)) {
    }
    replay::EndFrame();
  }
  // Ends the session, so that the next input starts its own playback.
  replay::Stop();
  return "";
}

}  // namespace velmora::fuzz
