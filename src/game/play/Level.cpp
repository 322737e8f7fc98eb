/*
 * Reads levels, powerups and rewards from JSON, writes levels back, and decides whether a level
 * can be played. Each FromJson fills a local object through Reader and hands it to the caller only
 * when everything was accepted, so a refused read leaves the target as it was. Level::Load then
 * runs Problems, which uses ShapeProblem and TileCount, and refuses a level with even one problem.
 * Powerups and rewards are kept in caches, so callers share one object per path. The wording of
 * the level messages matters, because MemberOf parses them to find the member concerned.
 */
#include "game/play/Level.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <memory>
#include <tuple>

#include "engine/JsonText.h"
#include "engine/Log.h"

namespace velmora {
namespace {
using ojson = nlohmann::ordered_json;
using json = nlohmann::json;

// A null sprite is written as JSON null, and Reader::Sprite turns that null back into a null
// pointer, so "none" survives a round trip.
ojson SpriteName(const Sprite* s) { return s ? ojson(s->name) : ojson(nullptr); }
ojson DialogsJson(const std::vector<Level::Dialog>& ds) {
  ojson a = ojson::array();
  for (auto& d : ds) a.push_back(ojson{{"character", SpriteName(d.character)}, {"text", d.text}});
  return a;
}

// Reading: each helper answers false with a reason.
struct Reader {
  std::string error;
  // Keeps the first reason and always returns false, so a check can end in a return of Fail or put
  // it after || in a condition. Callers join the helpers with &&, so reading stops at the first
  // failure and its reason is the one reported.
  bool Fail(const std::string& why) {
    if (error.empty()) error = why;
    return false;
  }
  bool Sprite(const json& v, const velmora::Sprite*& out, const std::string& where) {
    // Null is a valid value meaning no sprite, while a name that Assets does not find is an error.
    if (v.is_null()) {
      out = nullptr;
      return true;
    }
    if (!v.is_string()) return Fail(where + " is not a sprite name");
    out = Assets::GetSprite(v.get<std::string>());
    if (!out) return Fail(where + " names an unknown sprite '" + v.get<std::string>() + "'");
    return true;
  }
  // Kept exactly or refused: a number that the field cannot hold is never cut to fit.
  template <class T>
  bool Number(const json& j, const char* key, T& out, const std::string& where = "") {
    // A missing key counts as success and leaves out untouched, so the caller's default stands.
    // The test must also come before j[key]: on a const json, operator[] with an absent key is
    // undefined behaviour.
    if (!j.contains(key)) return true;
    const std::string name = where.empty() ? std::string(key) : where + "." + key;
    const json& v = j[key];
    // Booleans are taken as 1 and 0 in a numeric member. Bool is not as lenient the other way
    // round and refuses the numbers 0 and 1.
    if (v.is_boolean()) {
      out = v.get<bool>() ? 1 : 0;
      return true;
    }
    if (!v.is_number()) return Fail("member " + name + " is not a number");
    // Each T other than float takes the ToInt branch, so a new field type needs its own branch
    // here.
    if constexpr (std::is_same_v<T, float>) {
      if (!JsonText::ToFloat(v, out)) return Fail("member " + name + " holds " + JsonText::Shown(v) + ", beyond the float range");
    } else {
      if (!JsonText::ToInt(v, out))
        return Fail("member " + name + " holds " + JsonText::Shown(v) + ", not a whole number in the int range");
    }
    return true;
  }
  bool Bool(const json& j, const char* key, bool& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) return Fail(std::string("member ") + key + " is not true or false");
    out = j[key].get<bool>();
    return true;
  }
  bool String(const json& j, const char* key, std::string& out) {
    if (!j.contains(key)) return true;
    // Null replaces the default with an empty string, unlike a missing key, which keeps the
    // default.
    if (j[key].is_null()) {
      out.clear();
      return true;
    }
    if (!j[key].is_string()) return Fail(std::string("member ") + key + " is not a string");
    out = j[key].get<std::string>();
    return true;
  }
  bool Ints(const json& j, const char* key, std::vector<int>& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_array()) return Fail(std::string("member ") + key + " is not an array");
    // An array that is present replaces the whole default list, even when it is empty; nothing is
    // merged.
    out.clear();
    for (auto& v : j[key]) {
      int n = 0;
      // A number written as 3.0 is parsed as a float and fails this test before ToInt sees it, so
      // these lists take integer literals only.
      if (!v.is_number_integer()) return Fail(std::string("member ") + key + " holds a non-integer");
      if (!JsonText::ToInt(v, n))
        return Fail(std::string("member ") + key + " holds " + JsonText::Shown(v) + ", beyond the int range");
      out.push_back(n);
    }
    return true;
  }
  // Reads a list by handing each entry to the callback, with a label such as dialogs[2] for its
  // messages. The callback must call Fail before it returns false, or the caller gets a refusal
  // with an empty reason.
  template <class T, class F>
  bool Array(const json& j, const char* key, std::vector<T>& out, F each) {
    if (!j.contains(key)) return true;
    if (!j[key].is_array()) return Fail(std::string("member ") + key + " is not an array");
    out.clear();
    int i = 0;
    for (auto& v : j[key]) {
      T item{};
      std::string where = std::string(key) + "[" + std::to_string(i++) + "]";
      // The callbacks for struct types look up keys in the entry, so it has to be an object.
      // Pointer types are let through because enabledTiles lists bare sprite names or nulls, which
      // the Sprite helper checks itself.
      if (!v.is_object() && !std::is_pointer_v<T>) return Fail(where + " is not an object");
      if (!each(v, item, where)) return false;
      out.push_back(item);
    }
    return true;
  }
  bool Dialogs(const json& j, const char* key, std::vector<Level::Dialog>& out) {
    return Array(j, key, out, [&](const json& v, Level::Dialog& d, const std::string& w) {
      // An absent character leaves the pointer null, the same result as an explicit null.
      if (v.contains("character") && !Sprite(v["character"], d.character, w + ".character")) return false;
      return String(v, "text", d.text);
    });
  }
};
}  // namespace

// Writes the members even when they hold their defaults, and the ordered type keeps them in the
// order assigned here. MemberOf takes the keys of a default level's JSON as its list of member
// names, so a member added to Level must be added here as well as in FromJson.
ojson Level::ToJson() const {
  ojson j;
  j["levelName"] = levelName;
  j["sceneName"] = sceneName;
  j["timeSeconds"] = timeSeconds;
  j["selectionModel"] = static_cast<int>(selectionModel);
  j["fallingDiamondChancePercent"] = fallingDiamondChancePercent;
  j["diamondReward"] = diamondReward;
  j["removeMatches"] = removeMatches;
  j["scriptClass"] = scriptClass;
  j["extraData"] = extraData;
  j["fieldSize"] = ojson{{"x", fieldSize.x}, {"y", fieldSize.y}};
  j["columnHeights"] = columnHeights;
  j["rowWidths"] = rowWidths;
  ojson objs = ojson::array();
  for (auto& o : positionedObjects)
    objs.push_back(ojson{{"position", ojson{{"x", o.position.x}, {"y", o.position.y}, {"z", o.position.z}}},
                         {"template", o.templatePath}});
  j["positionedObjects"] = objs;
  j["dialogs"] = DialogsJson(dialogs);
  j["successDialogs"] = DialogsJson(successDialogs);
  j["failedDialogs"] = DialogsJson(failedDialogs);
  ojson req = ojson::array();
  for (auto& p : requirementList) req.push_back(ojson{{"type", SpriteName(p.type)}, {"amount", p.amount}});
  j["requirementList"] = req;
  ojson en = ojson::array();
  for (auto* s : enabledTiles) en.push_back(SpriteName(s));
  j["enabledTiles"] = en;
  ojson ex = ojson::array();
  for (auto& e : extraTiles) ex.push_back(ojson{{"type", SpriteName(e.type)}, {"probability", e.probability}});
  j["extraTiles"] = ex;
  ojson pt = ojson::array();
  for (auto& p : positionedTiles) pt.push_back(ojson{{"type", SpriteName(p.type)}, {"index", p.index}});
  j["positionedTiles"] = pt;
  j["fixedTileIndices"] = fixedTileIndices;
  j["chainedTileIndices"] = chainedTileIndices;
  j["frozenTileIndices"] = frozenTileIndices;
  j["index"] = index;
  return j;
}

// An indent of -1 puts the text on one line. The replace handler writes U+FFFD for invalid UTF-8,
// where the default handler would throw.
std::string Level::ToJsonString() const { return ToJson().dump(-1, ' ', false, ojson::error_handler_t::replace); }

bool Level::FromJson(const std::string& text, Level& out, std::string* error) {
  std::string why;
  auto j = JsonText::Parse(text, &why);
  if (!j) {
    if (error) *error = "the level text " + why;
    return false;
  }
  return FromJson(*j, out, error);
}

bool Level::FromJson(const json& j, Level& out, std::string* error) {
  Level l;
  Reader r;
  // Single exit of the function. On failure it passes on the reason and leaves out alone; on
  // success it moves l away, so nothing may read l after done(true).
  auto done = [&](bool ok) {
    if (!ok && error) *error = r.error;
    if (ok) out = std::move(l);
    return ok;
  };
  if (!j.is_object()) {
    r.Fail("the level is not a JSON object");
    return done(false);
  }
  // Read as an int seeded with the default, so that the value can be checked before it is cast to
  // the enum. A missing member keeps Neighbours; a 2 is read here and refused below.
  int model = static_cast<int>(l.selectionModel);
  bool ok = r.String(j, "levelName", l.levelName) && r.String(j, "sceneName", l.sceneName) &&
            r.Number(j, "timeSeconds", l.timeSeconds) && r.Number(j, "selectionModel", model) &&
            r.Number(j, "fallingDiamondChancePercent", l.fallingDiamondChancePercent) &&
            r.Bool(j, "diamondReward", l.diamondReward) && r.Bool(j, "removeMatches", l.removeMatches) &&
            r.String(j, "scriptClass", l.scriptClass) && r.String(j, "extraData", l.extraData);
  if (!ok) return done(false);
  if (model != 0 && model != 1) {
    r.Fail("member selectionModel is not 0 or 1");
    return done(false);
  }
  l.selectionModel = static_cast<SelectionModel>(model);
  if (j.contains("fieldSize")) {
    const json& f = j["fieldSize"];
    if (!f.is_object()) {
      r.Fail("member fieldSize is not an object");
      return done(false);
    }
    // Passing the parent's name makes the message say fieldSize.x, which MemberOf cuts at the dot
    // to get fieldSize.
    if (!r.Number(f, "x", l.fieldSize.x, "fieldSize") || !r.Number(f, "y", l.fieldSize.y, "fieldSize")) return done(false);
  }
  // The chain stops at the first failure, so one call reports one reason. It checks types and
  // sprite names only; list lengths and spawn number ranges are left to Problems.
  ok = r.Ints(j, "columnHeights", l.columnHeights) && r.Ints(j, "rowWidths", l.rowWidths) &&
       r.Array(j, "positionedObjects", l.positionedObjects,
               [&](const json& v, PositionedObject& o, const std::string& w) {
                 if (v.contains("position")) {
                   const json& p = v["position"];
                   if (!p.is_object()) return r.Fail("a positioned object's position is not an object");
                   const std::string at = w + ".position";
                   if (!r.Number(p, "x", o.position.x, at) || !r.Number(p, "y", o.position.y, at) ||
                       !r.Number(p, "z", o.position.z, at))
                     return false;
                 }
                 return r.String(v, "template", o.templatePath);
               }) &&
       r.Dialogs(j, "dialogs", l.dialogs) && r.Dialogs(j, "successDialogs", l.successDialogs) &&
       r.Dialogs(j, "failedDialogs", l.failedDialogs) &&
       r.Array(j, "requirementList", l.requirementList,
               [&](const json& v, Part& p, const std::string& w) {
                 // An entry without a type is accepted with a null sprite; Problems reports it
                 // later as nothing to collect.
                 return (!v.contains("type") || r.Sprite(v["type"], p.type, w + ".type")) && r.Number(v, "amount", p.amount, w);
               }) &&
       r.Array(j, "enabledTiles", l.enabledTiles,
               [&](const json& v, const Sprite*& s, const std::string& w) { return r.Sprite(v, s, w); }) &&
       r.Array(j, "extraTiles", l.extraTiles,
               [&](const json& v, ExtraTile& e, const std::string& w) {
                 return (!v.contains("type") || r.Sprite(v["type"], e.type, w + ".type")) &&
                        r.Number(v, "probability", e.probability, w);
               }) &&
       r.Array(j, "positionedTiles", l.positionedTiles,
               [&](const json& v, PositionedTile& p, const std::string& w) {
                 return (!v.contains("type") || r.Sprite(v["type"], p.type, w + ".type")) && r.Number(v, "index", p.index, w);
               }) &&
       r.Ints(j, "fixedTileIndices", l.fixedTileIndices) && r.Ints(j, "chainedTileIndices", l.chainedTileIndices) &&
       r.Ints(j, "frozenTileIndices", l.frozenTileIndices) && r.Number(j, "index", l.index);
  return done(ok);
}

// Compares the two arrays row by row and returns the first disagreement. In a field 3 wide and 2
// high with columnHeights {2, 1}, the unlisted third column counts as full, so row 0 has 3 tiles
// and row 1 has 2, and rowWidths must be {3, 2}.
std::string Level::ShapeProblem() const {
  const int W = fieldSize.x, H = fieldSize.y;
  // A field without area has no shape to compare; Problems reports the size itself.
  if (W <= 0 || H <= 0) return {};
  // Either list may be shorter than the field, and entries past its edge are ignored.
  const int listedColumns = std::min(W, static_cast<int>(columnHeights.size()));
  const int listedRows = std::min(H, static_cast<int>(rowWidths.size()));
  // Stays at H while each listed column is full. Below H, it is the first row that some column
  // fails to reach.
  int lowestShort = H;
  for (int c = 0; c < listedColumns; ++c) {
    const int h = columnHeights[static_cast<size_t>(c)];
    if (h < 0 || h > H)
      return "column " + std::to_string(c) + " holds " + std::to_string(h) + " tiles in a field " + std::to_string(H) + " high";
    lowestShort = std::min(lowestShort, h);
  }
  // Counts the columns with a tile in row r. Rows start at 0, so a column of height h covers rows
  // 0 to h - 1, hence > and not >=.
  auto reaching = [&](int r) {
    int n = W - listedColumns;
    for (int c = 0; c < listedColumns; ++c) n += columnHeights[static_cast<size_t>(c)] > r;
    return n;
  };
  auto mismatch = [&](int r, int width) {
    return "row " + std::to_string(r) + " holds " + std::to_string(width) + " tiles but the column heights leave " +
           std::to_string(reaching(r));
  };
  // With heights {2, 1} and rowWidths {3} in the 3 by 2 field, this loop accepts row 0. The test
  // after it then reports row max(1, 1) = 1, which is assumed to hold 3 tiles but has 2.
  for (int r = 0; r < listedRows; ++r) {
    const int w = rowWidths[static_cast<size_t>(r)];
    if (w < 0 || w > W)
      return "row " + std::to_string(r) + " holds " + std::to_string(w) + " tiles in a field " + std::to_string(W) + " wide";
    if (w != reaching(r)) return mismatch(r, w);
  }
  // Unlisted rows are full, which only holds if every column reaches the top.
  if (listedRows < H && lowestShort < H) return mismatch(std::max(listedRows, lowestShort), W);
  return {};
}

int Level::TileCount() const {
  // Summed as long long and clamped because the method does not rely on checked values: large
  // heights could pass INT_MAX and negative ones could take the sum below 0. A 3 by 2 field with
  // heights {2, 1} gives 2 + 1 + 2 = 5.
  long long n = 0;
  for (int c = 0; c < fieldSize.x; ++c)
    n += c < static_cast<int>(columnHeights.size()) ? columnHeights[static_cast<size_t>(c)] : fieldSize.y;
  return static_cast<int>(std::clamp<long long>(n, 0, INT_MAX));
}

namespace {
// Types the player can never select, so never collect.
bool Uncollectable(const Sprite* s) {
  // Answers for null before the name is read through the pointer.
  if (!s) return true;
  const std::string& n = s->name;
  return n == "rock" || n == "outoforder" || n == "bomb" || n == "fireworks-up";
}
}  // namespace

// Collects the problems instead of stopping at the first. The spawn number checks are skipped when
// the field is bad, so mending the field can bring out further messages.
std::vector<std::string> Level::Problems() const {
  std::vector<std::string> out;
  auto add = [&](std::string why) { out.push_back(std::move(why)); };
  auto count = [](size_t n) { return std::to_string(n); };
  // A list longer than the level can use is one problem, not one per entry.
  auto tooLong = [&](const char* key, size_t n, size_t most, const std::string& what) {
    // A list exactly at the limit passes. The result tells the caller whether to skip the checks
    // of single entries.
    if (n <= most) return false;
    add("member " + std::string(key) + " holds " + count(n) + " entries, more than " + what);
    return true;
  };

  // The field first: the checks of spawn numbers below need one of a size a frame can carry.
  bool fieldOk = true;
  // Both axes take the same test, so a field wrong in both gives two messages. The bracketed note
  // is added only for a value that is too large: 30 columns gets it, 0 does not.
  for (auto [axis, value, most, what] : {std::tuple{"x", fieldSize.x, maxFieldColumns, "columns"},
                                         std::tuple{"y", fieldSize.y, maxFieldRows, "rows"}}) {
    if (value >= 1 && value <= most) continue;
    fieldOk = false;
    add("member fieldSize." + std::string(axis) + " holds " + std::to_string(value) + ", not 1 to " + std::to_string(most) +
        " " + what + (value > most ? " (more than a window shows)" : ""));
  }
  // A field whose full count disagrees with what its columns hold never refills, or overfills.
  if (fieldOk)
    if (std::string why = ShapeProblem(); !why.empty()) {
      // Clears the flag so that spawn numbers are not measured against a tile count the two arrays
      // dispute.
      fieldOk = false;
      add(why);
    }

  if (timeSeconds < 0) add("member timeSeconds holds " + std::to_string(timeSeconds) + ", below 0");

  if (enabledTiles.empty()) add("member enabledTiles is empty: no tile to draw");
  // The search stops at the first null, so a list with several still gives one message.
  if (auto none = std::find(enabledTiles.begin(), enabledTiles.end(), nullptr); none != enabledTiles.end())
    add("member enabledTiles[" + count(static_cast<size_t>(none - enabledTiles.begin())) + "] is none: a stone with no picture");
  tooLong("extraTiles", extraTiles.size(), maxExtraTiles, std::to_string(maxExtraTiles));
  tooLong("positionedObjects", positionedObjects.size(), maxPositionedObjects, std::to_string(maxPositionedObjects));

  // A requirement no tile can meet makes the level unwinnable, and losing it costs a life.
  if (!tooLong("requirementList", requirementList.size(), maxRequirements,
               "the counters a window shows (" + std::to_string(maxRequirements) + ")")) {
    // A type can reach the field in three ways: as an enabled tile, as an extra tile with a
    // probability above 0, or through positionedTiles. Sprites are compared by pointer, not by
    // name.
    auto drawn = [&](const Sprite* type) {
      if (std::find(enabledTiles.begin(), enabledTiles.end(), type) != enabledTiles.end()) return true;
      for (const ExtraTile& e : extraTiles)
        if (e.type == type && e.probability > 0) return true;
      for (const PositionedTile& p : positionedTiles)
        if (p.type == type) return true;
      return false;
    };
    for (size_t i = 0; i < requirementList.size(); ++i) {
      const Part& r = requirementList[i];
      const std::string at = "member requirementList[" + count(i) + "]";
      // The null case must come first: Uncollectable is true for null too, and its message reads
      // the sprite's name.
      if (!r.type)
        add(at + ".type is none: nothing to collect");
      else if (Uncollectable(r.type))
        add(at + ".type names \"" + r.type->name + "\", a tile that can never be collected");
      else if (!drawn(r.type))
        add(at + ".type names \"" + r.type->name + "\", a tile the level never draws");
      // Tested apart from the type, so one requirement can give two messages.
      if (r.amount < 1) add(at + ".amount holds " + std::to_string(r.amount) + ", not at least 1");
    }
  }

  // Spawn numbers count the tiles of a fill from 1; one past the full field never comes.
  if (!fieldOk) return out;
  // The field has passed its checks by now, so this is at most 24 * 24 = 576 and the product with
  // maxChains below stays small.
  const int tiles = TileCount();
  const std::string ofTheField = "the field's " + std::to_string(tiles) + " tiles";
  // Reports the first number outside 1 to tiles and stops there. numberAt hides whether the list
  // holds plain ints or structs with an index. With 5 tiles, 5 passes while 0 and 6 are refused.
  auto firstBeyond = [&](const std::string& key, size_t n, const auto& numberAt) {
    for (size_t i = 0; i < n; ++i)
      if (const int v = numberAt(i); v < 1 || v > tiles) {
        add("member " + key + "[" + count(i) + "]" + (key == "positionedTiles" ? ".index" : "") + " holds " +
            std::to_string(v) + ", not a spawn number of " + ofTheField + " (1 to " + std::to_string(tiles) + ")");
        return;
      }
  };
  if (!tooLong("positionedTiles", positionedTiles.size(), static_cast<size_t>(tiles), ofTheField))
    firstBeyond("positionedTiles", positionedTiles.size(), [&](size_t i) { return positionedTiles[i].index; });
  // Fixed and frozen lists need at most one entry per tile. A chained number may be repeated up to
  // maxChains times, so 5 tiles allow 15 entries there.
  for (auto [key, list, most] : {std::tuple{"fixedTileIndices", &fixedTileIndices, tiles},
                                 std::tuple{"frozenTileIndices", &frozenTileIndices, tiles},
                                 std::tuple{"chainedTileIndices", &chainedTileIndices, tiles * maxChains}})
    if (!tooLong(key, list->size(), static_cast<size_t>(most), ofTheField + " take"))
      firstBeyond(key, list->size(), [list = list](size_t i) { return (*list)[i]; });
  // More chains than a stone can show would hold it with nothing drawn.
  std::map<int, int> chains;
  // Counts how often each number is listed: {4, 4, 4, 4} gives tile 4 a count of 4, over the limit
  // of 3. The map is sorted by number, so the lowest offender is named and the loop ends with it.
  for (int n : chainedTileIndices) ++chains[n];
  for (auto [n, k] : chains)
    if (k > maxChains) {
      add("member chainedTileIndices lists " + std::to_string(n) + " " + std::to_string(k) +
          " times, more chains than a stone shows (" + std::to_string(maxChains) + ")");
      break;
    }
  return out;
}

// Takes the leading run of letters as the name. "member timeSeconds holds -5" gives timeSeconds,
// and "requirementList[0].type names ..." gives requirementList because a bracket follows the
// word. ShapeProblem's messages have a space after column or row, so they fall through to the last
// tests.
std::string Level::MemberOf(const std::string& problem) {
  std::string_view rest = problem;
  const bool saysMember = rest.starts_with("member ");
  if (saysMember) rest.remove_prefix(7);
  size_t n = 0;
  while (n < rest.size() && std::isalpha(static_cast<unsigned char>(rest[n]))) ++n;
  const std::string word(rest.substr(0, n));
  // "member key ...", "key[2].type ...": a member by its own name.
  if (saysMember || (n < rest.size() && (rest[n] == '[' || rest[n] == '.'))) {
    // Built once, on first use. A word that is not a key of this object gives an empty answer.
    static const ojson members = Level().ToJson();
    return members.contains(word) ? word : std::string();
  }
  if (word == "column") return "columnHeights";
  if (word == "row") return "rowWidths";
  return {};
}

bool Level::Load(const std::string& path, Level& out) {
  auto j = Assets::LoadJson(path);
  if (!j) return false;
  std::string err;
  Level l;
  // A read error ends the load with a single warning, whereas the problems found further down are
  // logged together before the level is refused.
  if (!FromJson(*j, l, &err)) {
    Log::Warning("Level asset " + path + ": " + err);
    return false;
  }
  const std::vector<std::string> problems = l.Problems();
  for (const std::string& why : problems) Log::Warning("Level asset " + path + " (\"" + l.levelName + "\"): " + why);
  if (!problems.empty()) return false;
  out = std::move(l);
  return true;
}

bool Powerup::FromJson(const json& j, Powerup& out, std::string* error) {
  Reader r;
  Powerup p;
  int currency = 0;
  // For a non-object, Fail stores the reason and makes ok false, and the leading ok on the next
  // line then skips the reads.
  bool ok = j.is_object() || r.Fail("the powerup is not a JSON object");
  ok = ok && (!j.contains("icon") || r.Sprite(j["icon"], p.icon, "icon")) && r.String(j, "prefsKey", p.prefsKey) &&
       r.String(j, "description", p.description) && r.Number(j, "currency", currency) && r.Number(j, "price", p.price) &&
       r.Bool(j, "multiPurchase", p.multiPurchase) && r.Number(j, "data", p.data);
  // The range is checked before the cast, since Currency names only 0, 1 and 2.
  if (ok && (currency < 0 || currency > 2)) ok = r.Fail("member currency is not 0, 1 or 2");
  if (!ok) {
    if (error) *error = r.error;
    return false;
  }
  p.currency = static_cast<Currency>(currency);
  out = std::move(p);
  return true;
}

namespace {
// Shared by Load and LoadForEdit. Nothing removes an entry, so a pointer handed out stays valid
// while other paths are added.
std::map<std::string, std::unique_ptr<Powerup>>& PowerupCache() {
  static std::map<std::string, std::unique_ptr<Powerup>> c;
  return c;
}
}  // namespace

const Powerup* Powerup::Load(const std::string& path) {
  auto& cache = PowerupCache();
  // A hit returns the object in memory without reading the asset again, so later callers see
  // changes made through LoadForEdit.
  if (auto it = cache.find(path); it != cache.end()) return it->second.get();
  auto j = Assets::LoadJson(path);
  if (!j) return nullptr;
  auto p = std::make_unique<Powerup>();
  std::string err;
  // A failure stores nothing in the cache, so the next call for this path tries the asset again.
  if (!FromJson(*j, *p, &err)) {
    Log::Warning("Powerup asset " + path + ": " + err);
    return nullptr;
  }
  return (cache[path] = std::move(p)).get();
}

Powerup* Powerup::LoadForEdit(const std::string& path) {
  // Load has to succeed first. With an absent path, operator[] would insert a null entry, and
  // later calls to Load would return that null as a hit.
  if (!Load(path)) return nullptr;
  return PowerupCache()[path].get();
}

std::vector<const Powerup*> Powerup::LoadAll() {
  std::vector<const Powerup*> out;
  // Only the paths of this listing are used. Going through Load yields the shared objects, edits
  // included, and leaves out an asset that cannot be read.
  for (auto& [path, j] : Assets::LoadAllJson("Powerups")) {
    (void)j;
    if (const Powerup* p = Load(path)) out.push_back(p);
  }
  return out;
}

bool Reward::FromJson(const json& j, Reward& out, std::string* error) {
  Reader r;
  Reward w;
  int type = 0;
  bool ok = (j.is_object() || r.Fail("the reward is not a JSON object")) && r.Number(j, "amount", w.amount) &&
            r.Number(j, "type", type);
  if (ok && type != 0 && type != 1) ok = r.Fail("member type is not 0 or 1");
  if (!ok) {
    if (error) *error = r.error;
    return false;
  }
  w.type = static_cast<Type>(type);
  // Copies the whole object, including a name that is still empty, which is why Load sets the name
  // after this call and not before.
  out = w;
  return true;
}

const Reward* Reward::Load(const std::string& path) {
  static std::map<std::string, std::unique_ptr<Reward>> cache;
  if (auto it = cache.find(path); it != cache.end()) return it->second.get();
  auto j = Assets::LoadJson(path);
  if (!j) return nullptr;
  auto r = std::make_unique<Reward>();
  std::string err;
  if (!FromJson(*j, *r, &err)) {
    Log::Warning("Reward asset " + path + ": " + err);
    return nullptr;
  }
  // "Rewards/Day1" has its last slash at 7, so the name starts at 8: "Day1". Without a slash, npos
  // + 1 wraps to 0 and the whole path is the name.
  r->name = path.substr(path.find_last_of('/') + 1);
  return (cache[path] = std::move(r)).get();
}

}  // namespace velmora
