#include "engine/Language.h"

#include <libintl.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"

// gettext reads LANGUAGE again only when this counter moves (the gettext manual's way of
// changing the language of a running program).
extern "C" int _nl_msg_cat_cntr;

namespace velmora {
namespace fs = std::filesystem;
namespace {
constexpr const char* kDomain = "velmora";

struct Env {
  bool taken = false;
  std::string language, lcAll, lcMessages, lang;
};

struct LanguageState {
  std::string dir;
  std::string chosen;
  std::string current = "en";
  unsigned generation = 1;
  // Our own lookups run under this locale, which lets gettext follow LANGUAGE; the process's
  // locale stays "C", so libc's and the libraries' messages (and so the log) stay English.
  locale_t messages = nullptr;
  // The environment as the game found it: LANGUAGE is ours to set afterwards.
  Env env;
};
LanguageState& S() {
  static LanguageState s;
  return s;
}

class UnderMessagesLocale {
 public:
  UnderMessagesLocale() : old_(S().messages ? uselocale(S().messages) : nullptr) {}
  ~UnderMessagesLocale() {
    if (old_) uselocale(old_);
  }

 private:
  locale_t old_;
};

std::string Get(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// "de_DE.UTF-8@euro" -> "de_DE.UTF-8", "de_DE", "de": the folders gettext tries, in its order.
std::vector<std::string> Fallbacks(std::string name) {
  std::vector<std::string> out;
  auto add = [&](const std::string& n) {
    if (!n.empty() && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  };
  add(name);
  if (auto at = name.find('@'); at != std::string::npos) add(name = name.substr(0, at));
  if (auto dot = name.find('.'); dot != std::string::npos) add(name = name.substr(0, dot));
  if (auto us = name.find('_'); us != std::string::npos) add(name.substr(0, us));
  return out;
}

std::string LanguagePart(const std::string& name) { return name.substr(0, name.find_first_of("_.@")); }

bool HasCatalogue(const std::string& folder) {
  std::error_code ec;
  return !S().dir.empty() && fs::exists(fs::path(S().dir) / folder / "LC_MESSAGES" / (std::string(kDomain) + ".mo"), ec);
}

// Letters, then optionally _TERRITORY, .codeset, @modifier: nothing that could walk out of the
// catalogue folder.
bool WellFormed(const std::string& code) {
  if (code.empty() || code.size() > 32 || !std::islower(static_cast<unsigned char>(code[0]))) return false;
  return std::all_of(code.begin(), code.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '.' || c == '@' || c == '-';
  }) && code.find("..") == std::string::npos;
}

void Apply() {
  auto& s = S();
  std::vector<std::string> wanted = s.chosen.empty() ? Language::FromEnvironment() : std::vector<std::string>{s.chosen};
  // English has no catalogue: gettext would pass over it to the next language in the list, so
  // the list ends where English comes.
  std::string list;
  s.current = "en";
  bool found = false;
  for (const auto& w : wanted) {
    if (LanguagePart(w) == "en") break;
    list += (list.empty() ? "" : ":") + w;
    if (!found)
      for (const auto& f : Fallbacks(w))
        if (HasCatalogue(f)) {
          s.current = f;
          found = true;
          break;
        }
  }
  setenv("LANGUAGE", list.c_str(), 1);
  ++_nl_msg_cat_cntr;
  ++s.generation;
}
}  // namespace

const char* _(const char* msgid) {
  // The empty text would answer the catalogue's header.
  if (!msgid || !*msgid) return msgid;
  UnderMessagesLocale under;
  return dgettext(kDomain, msgid);
}

std::string _(const std::string& msgid) { return _(msgid.c_str()); }

const char* C_(const char* context, const char* msgid) {
  // gettext keeps a context as "context\4text"; without a translation the text comes back.
  std::string key = std::string(context) + '\4' + msgid;
  UnderMessagesLocale under;
  const char* t = dgettext(kDomain, key.c_str());
  return t == key.c_str() ? msgid : t;
}

const char* _n(const char* singular, const char* plural, unsigned long n) {
  UnderMessagesLocale under;
  return dngettext(kDomain, singular, plural, n);
}

std::string Printf(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string out;
  if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
    out.assign(small, static_cast<size_t>(n));
  } else if (n > 0) {
    out.resize(static_cast<size_t>(n));
    std::vsnprintf(out.data(), out.size() + 1, format, again);
  }
  va_end(again);
  return out;
}

std::string Language::FindLocaleDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "locale";
  const fs::path bin = exe.parent_path();
  for (const fs::path& dir : {bin / VELMORA_LOCALE_FROM_BIN, bin / "locale"})
    if (fs::is_directory(dir, ec)) return fs::weakly_canonical(dir, ec).string();
  return (bin / "locale").string();
}

void Language::Init(const std::string& dir) {
  auto& s = S();
  if (!s.env.taken) s.env = {true, Get("LANGUAGE"), Get("LC_ALL"), Get("LC_MESSAGES"), Get("LANG")};
  if (!s.messages) s.messages = newlocale(LC_MESSAGES_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (!s.messages) Log::Warning("No C.UTF-8 locale: the game's texts stay English");
  s.dir = dir;
  bindtextdomain(kDomain, dir.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
  s.chosen.clear();
  Apply();
}

void Language::Choose(const std::string& code) {
  if (!code.empty() && !WellFormed(code)) {
    Log::Warning("Ignoring the language '" + code + "': not a language code");
    S().chosen.clear();
  } else {
    S().chosen = code;
  }
  Apply();
}

const std::string& Language::Chosen() { return S().chosen; }
const std::string& Language::Current() { return S().current; }
unsigned Language::Generation() { return S().generation; }

std::vector<std::string> Language::FromEnvironment() {
  const Env& e = S().env.taken ? S().env : Env{true, Get("LANGUAGE"), Get("LC_ALL"), Get("LC_MESSAGES"), Get("LANG")};
  return Wanted(e.language, e.lcAll, e.lcMessages, e.lang);
}

std::vector<std::string> Language::Wanted(const std::string& language, const std::string& lcAll,
                                          const std::string& lcMessages, const std::string& lang) {
  // gettext passes LANGUAGE over under "C", whose programs must print what POSIX says.
  const std::string locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= language.size()) {
    size_t end = language.find(':', start);
    if (end == std::string::npos) end = language.size();
    if (std::string part = language.substr(start, end - start); WellFormed(part)) out.push_back(part);
    start = end + 1;
  }
  if (out.empty() && WellFormed(locale)) out.push_back(locale);
  return out;
}

std::vector<std::string> Language::Available() {
  std::vector<std::string> out;
  std::error_code ec;
  if (!S().dir.empty())
    for (const auto& entry : fs::directory_iterator(S().dir, ec)) {
      std::string name = entry.path().filename().string();
      if (WellFormed(name) && LanguagePart(name) != "en" && HasCatalogue(name)) out.push_back(name);
    }
  std::sort(out.begin(), out.end());
  out.insert(out.begin(), "en");
  return out;
}

std::string Language::NativeName(const std::string& code) {
  static const std::pair<const char*, const char*> names[] = {
      {"en", "English"}, {"de", "Deutsch"}, {"fr", "Français"}, {"es", "Español"},
      {"it", "Italiano"}, {"nl", "Nederlands"}, {"pt", "Português"}, {"pl", "Polski"},
  };
  for (const auto& [c, name] : names)
    if (code == c) return name;
  return code;
}

std::string Language::Number(long long n) {
  // The grouping mark, and how many digits a number needs before it is grouped at all: Spanish
  // leaves 1234 whole, and French groups with a narrow no-break space.
  struct Form {
    const char* language;
    const char* mark;
    int minDigits;
  };
  static const Form forms[] = {{"en", ",", 4}, {"de", ".", 4}, {"fr", "\u202f", 4}, {"es", ".", 5}};
  const std::string lang = LanguagePart(S().current);
  Form form = forms[0];
  for (const Form& f : forms)
    if (lang == f.language) form = f;
  const unsigned long long magnitude = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  const std::string digits = std::to_string(magnitude);
  const size_t len = digits.size();
  std::string out = n < 0 ? "-" : "";
  for (size_t i = 0; i < len; ++i) {
    out += digits[i];
    const size_t left = len - 1 - i;
    if (static_cast<int>(len) >= form.minDigits && left > 0 && left % 3 == 0) out += form.mark;
  }
  return out;
}

void LocalText::Set(std::function<std::string()> make, std::string& text) {
  make_ = std::move(make);
  made_ = make_ ? make_() : std::string();
  text = made_;
  generation_ = Language::Generation();
}

void LocalText::Refresh(std::string& text) {
  if (!make_) return;
  if (text != made_) {
    make_ = nullptr;
    made_.clear();
    return;
  }
  if (generation_ == Language::Generation()) return;
  generation_ = Language::Generation();
  made_ = make_();
  text = made_;
}

}  // namespace velmora
