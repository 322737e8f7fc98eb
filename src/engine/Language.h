#pragma once
// The player's language. Texts go through gettext (the catalogues are
// <locale folder>/<language>/LC_MESSAGES/velmora.mo); the language comes from the environment as
// gettext takes it (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) unless the player chose one, and a
// choice takes effect at once: texts made through Localize (Text, TextLabel) are made again.
// Log lines never go through here: they stay English.
#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

// Marks a text for the catalogue without translating it where it stands (tables, data that
// is translated where it is shown).
constexpr const char* N_(const char* msgid) { return msgid; }
// The text in the player's language; the text itself when the catalogue has none.
const char* _(const char* msgid);
std::string _(const std::string& msgid);
// The same, for a word that reads differently in two places: C_("button", "Close").
const char* C_(const char* context, const char* msgid);
// The singular or plural form for n, as the language counts ("%s coin", "%s coins").
const char* _n(const char* singular, const char* plural, unsigned long n);
// printf into a string: Printf(_("%s more needed"), Language::Number(n).c_str()).
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Language {
 public:
  // The preferences key of the player's choice ("" or missing: the environment's).
  static constexpr const char* prefsKey = "language";
  // Where the catalogues are looked for: VELMORA_LOCALEDIR, else the installed folder beside the
  // binary, else "locale" beside it (a build folder).
  static std::string FindLocaleDir();
  // Binds the catalogues in dir and follows the environment. Call before other threads start:
  // it sets LANGUAGE in the process's environment, which gettext reads.
  static void Init(const std::string& dir);
  // "" follows the environment; else a language code ("de", "pt_BR"). An unknown or malformed
  // code follows the environment too, with a warning.
  static void Choose(const std::string& code);
  // What was chosen ("" for the environment's).
  static const std::string& Chosen();
  // The language texts are shown in: the first wanted one that has a catalogue, else "en".
  static const std::string& Current();
  // The languages there are catalogues for, "en" first, then sorted.
  static std::vector<std::string> Available();
  // A language's name in that language ("Deutsch"); the code itself for one not known here.
  static std::string NativeName(const std::string& code);
  // Changes with every change of language.
  static unsigned Generation();
  // A whole number as the current language writes it: 12,500 / 12.500 / 12 500 / 12.500.
  static std::string Number(long long n);

  // The languages the environment asks for, in order (empty: English): Wanted() of the
  // variables as the game found them.
  static std::vector<std::string> FromEnvironment();
  // gettext's rules: the locale is the first of LC_ALL, LC_MESSAGES and LANG that is set;
  // under none, "C" or "POSIX" English; else LANGUAGE's list, or the locale when it has none.
  static std::vector<std::string> Wanted(const std::string& language, const std::string& lcAll,
                                         const std::string& lcMessages, const std::string& lang);
};

// A text made in the player's language, and made again after each change of language for as
// long as nobody else has written over it. Text and TextLabel keep one.
class LocalText {
 public:
  // Makes the text now.
  void Set(std::function<std::string()> make, std::string& text);
  // Makes it again when the language changed since; forgets how once text holds something else.
  void Refresh(std::string& text);
  bool active() const { return static_cast<bool>(make_); }

 private:
  std::function<std::string()> make_;
  std::string made_;
  unsigned generation_ = 0;
};

}  // namespace velmora
