/*
 * Collects an age from a slider value or typed text and hands it on when confirmed. Both inputs
 * write the same age field and clear the hint; zero or less means nothing usable was chosen, and
 * confirm then only shows the hint.
 */
#include "game/dialogs/AgeDialog.h"

#include <charconv>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "game/dialogs/DialogZoom.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(AgeDialog);

namespace {
// Nearest whole number, halves to the even neighbour.
int RoundHalfEven(float v) {
  if (!std::isfinite(v)) return 0;
  // Clamped before the cast, because converting a double outside the range of int is undefined.
  double x = std::clamp(static_cast<double>(v), -1e9, 1e9);
  double f = std::floor(x);
  double d = x - f;
  // A tie goes to the even side: 2.5 has floor 2 and stays 2, while 3.5 has floor 3 and becomes 4.
  double r = d > 0.5 ? f + 1 : d < 0.5 ? f : (std::fmod(f, 2.0) == 0 ? f : f + 1);
  return static_cast<int>(r);
}
}  // namespace

std::string AgeDialog::AgeLabel(int a) { return a <= lastShownAge ? std::to_string(a) : std::to_string(lastShownAge + 1) + "+"; }

void AgeDialog::OnEnable() {
  if (GameObject* h = hideWhileActive.Get()) h->SetActive(false);
}

void AgeDialog::setAgeText(float value) {
  age = RoundHalfEven(value);
  if (text) text->text = AgeLabel(age);
  if (hint) hint->text = "";
}

void AgeDialog::ageInputModified(const std::string& value) {
  size_t b = value.find_first_not_of(" \t");
  size_t e = value.find_last_not_of(" \t");
  std::string s = b == std::string::npos ? "" : value.substr(b, e - b + 1);
  int parsed = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
  // The whole trimmed text must be a number: "30" gives 30, while "30a" or a value too large for
  // int gives 0.
  age = (ec == std::errc() && end == s.data() + s.size() && !s.empty()) ? parsed : 0;
  if (text && age > 0) text->text = AgeLabel(age);
  if (hint) hint->text = "";
}

void AgeDialog::confirm() {
  if (age <= 0) {
    if (hint) hint->Localize(N_("Choose your age first"));
    return;
  }
  if (PlayerData* pd = PlayerData::Instance())
    pd->SetAge(age);
  else
    Log::Warning("AgeDialog: no profile to store the age in");
  AgeSelected.Raise(age);
  if (DialogZoom* zoom = gameObject()->GetComponentInChildren<DialogZoom>()) zoom->Close();
  gameObject()->SetActive(false);
  if (GameObject* h = hideWhileActive.Get()) h->SetActive(true);
}

}  // namespace velmora
