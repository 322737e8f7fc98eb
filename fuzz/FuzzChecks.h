#pragma once
// What must hold for any input to the loaders. The fuzz targets run these on generated input
// and abort on a failure; the unit tests run them on the seed corpus and on every input a
// fuzzer ever broke (fuzz/regressions/), so a mended fault stays mended.
#include <string>
#include <string_view>

namespace velmora::fuzz {

// Each answers "" when everything holds, otherwise what went wrong.

// The bytes of a save file: a record that decodes re-encodes to the same bytes.
std::string CheckSaveFile(std::string_view bytes);
// The same behind a valid header (magic, version, length, checksum), so the record parser
// itself is reached.
std::string CheckSaveRecord(std::string_view payload);
// The text of "prefs.json": each entry is kept exactly or refused with a warning naming it; a
// refused file is set aside; load, save, load is stable and the reload warns of nothing.
std::string CheckPrefs(std::string_view fileText);
// A level's JSON as the level controller reads it: what the reader accepts comes back equal
// from its own JSON form, every member read keeps its value, and the controller's acceptance
// check answers without failing.
std::string CheckLevel(std::string_view text);
// A data asset file read through the asset loader as a powerup, a reward and a chapter's
// level list: each member read keeps its value.
std::string CheckAsset(std::string_view text);

// A replay file as a playback reads it (or, for input that is not one, a body behind a valid
// header, so the record parser is reached): what is refused says why; what is read writes back
// to bytes that read the same, and plays through the session to its end without a fault.
std::string CheckReplay(std::string_view bytes);

// A headless engine for the checks, with data and asset folders of its own (on a memory file
// system when the machine has one). Safe to call more than once.
void Init();

}  // namespace velmora::fuzz
