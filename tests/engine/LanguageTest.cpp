// The player's language: which one the environment asks for, catalogues and plural forms
// through gettext, numbers in each language's form, and texts that follow a change at once.
#include "engine/Language.h"

#include <filesystem>
#include <fstream>

#include "engine/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

// LC_ALL beats LC_MESSAGES, which beats LANG; the winner names the locale. LANGUAGE is a
// colon-separated list that replaces that answer, unless the locale is plain C or POSIX. An
// unusable entry is dropped from the list, and when none is left the locale itself is used: "../x"
// with de_DE.UTF-8 gives de_DE.UTF-8.
TEST(LanguageRules, TheEnvironmentIsReadAsGettextReadsIt) {
  using List = std::vector<std::string>;
  struct Case {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    List wanted;
  } cases[] = {
      {"", "", "", "", {}},
      {"", "", "", "de_DE.UTF-8", {"de_DE.UTF-8"}},
      {"", "", "fr_FR.UTF-8", "de_DE.UTF-8", {"fr_FR.UTF-8"}},
      {"", "es_ES.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", {"es_ES.UTF-8"}},
      {"fr:de", "", "", "en_GB.UTF-8", {"fr", "de"}},
      // Under "C" LANGUAGE counts for nothing; C.UTF-8 is a real locale.
      {"de", "", "", "C", {}},
      {"de", "C", "", "de_DE.UTF-8", {}},
      {"de", "", "", "POSIX", {}},
      {"de", "", "", "C.UTF-8", {"de"}},
      {"", "", "", "C.UTF-8", {}},
      // Nothing that could climb out of the catalogue folder.
      {"../../tmp:es", "", "", "de_DE.UTF-8", {"es"}},
      {"../x", "", "", "de_DE.UTF-8", {"de_DE.UTF-8"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Language::Wanted(c.language, c.lcAll, c.lcMessages, c.lang), c.wanted)
        << "LANGUAGE=" << c.language << " LC_ALL=" << c.lcAll << " LC_MESSAGES=" << c.lcMessages << " LANG=" << c.lang;
}

// Catalogues compiled from small .po files into a folder of the test's own.
class LanguageTest : public EngineTest {
 protected:
  // The catalogues must be on disk before Init is pointed at their folder.
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = DataDir() + "/locale";
    // The octal escape \4 is the byte gettext puts between a context and its text. Catalogue
    // splits there to write msgctxt and msgid.
    Catalogue("de", "nplurals=2; plural=(n != 1);",
              {{"Hello", "Hallo"}, {"ctx\4Close", "Schließen"}},
              {"%s stone", "%s stones", "%s Stein", "%s Steine"});
    Catalogue("fr", "nplurals=2; plural=(n > 1);", {{"Hello", "Bonjour"}},
              {"%s stone", "%s stones", "%s pierre", "%s pierres"});
    Catalogue("es", "nplurals=2; plural=(n != 1);", {{"Hello", "Hola"}},
              {"%s stone", "%s stones", "%s piedra", "%s piedras"});
    Language::Init(dir_);
  }
  // The language is set through static calls and would outlive this test, so the real catalogue
  // folder and English are put back before the base class tears down.
  void TearDown() override {
    Language::Init(Language::FindLocaleDir());
    Language::Choose("en");
    EngineTest::TearDown();
  }

  // Writes a .po file and has msgfmt, which must be on the PATH, compile it to
  // lang/LC_MESSAGES/velmora.mo. The four forms are the English singular and plural, then
  // msgstr[0] and msgstr[1]; the plural rule yields the index, so for German n = 1 makes (n != 1)
  // 0 and picks "%s Stein".
  void Catalogue(const std::string& lang, const std::string& plural,
                 std::vector<std::pair<std::string, std::string>> texts, std::array<const char*, 4> forms) {
    const std::string po = DataDir() + "/" + lang + ".po";
    std::ofstream out(po);
    out << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: " << plural
        << "\\n\"\n\n";
    for (auto& [id, str] : texts) {
      if (auto ctx = id.find('\4'); ctx != std::string::npos)
        out << "msgctxt \"" << id.substr(0, ctx) << "\"\nmsgid \"" << id.substr(ctx + 1) << "\"\n";
      else
        out << "msgid \"" << id << "\"\n";
      out << "msgstr \"" << str << "\"\n\n";
    }
    out << "#, c-format\nmsgid \"" << forms[0] << "\"\nmsgid_plural \"" << forms[1] << "\"\nmsgstr[0] \"" << forms[2]
        << "\"\nmsgstr[1] \"" << forms[3] << "\"\n";
    // msgfmt runs as a separate process and sees just what has reached the file, so the stream is
    // closed first.
    out.close();
    const std::string folder = dir_ + "/" + lang + "/LC_MESSAGES";
    std::filesystem::create_directories(folder);
    const std::string command = "msgfmt --check -o '" + folder + "/velmora.mo' '" + po + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  std::string dir_;
};

TEST_F(LanguageTest, AChosenLanguageTranslatesWithItsOwnPluralForms) {
  Language::Choose("de");
  EXPECT_EQ(Language::Current(), "de");
  EXPECT_STREQ(_("Hello"), "Hallo");
  EXPECT_STREQ(C_("ctx", "Close"), "Schließen");
  EXPECT_STREQ(C_("other", "Close"), "Close") << "a context the catalogue lacks gives the text back";
  EXPECT_STREQ(_("Not in the catalogue"), "Not in the catalogue");
  // In a .mo file the empty msgid holds the header, and plain gettext would return that block.
  EXPECT_STREQ(_(""), "") << "the empty text is not the catalogue's header";
  // French counts nought as one; German and Spanish do not.
  struct Case {
    const char* lang;
    unsigned long n;
    const char* form;
  } cases[] = {{"de", 0, "%s Steine"}, {"de", 1, "%s Stein"}, {"de", 2, "%s Steine"},
               {"fr", 0, "%s pierre"}, {"fr", 1, "%s pierre"}, {"fr", 2, "%s pierres"},
               {"es", 0, "%s piedras"}, {"es", 1, "%s piedra"}, {"es", 5, "%s piedras"}};
  for (const Case& c : cases) {
    Language::Choose(c.lang);
    EXPECT_STREQ(_n("%s stone", "%s stones", c.n), c.form) << c.lang << " " << c.n;
  }
  // English has no catalogue in this folder, so the source strings come back, the singular for 1
  // and the plural for 0.
  Language::Choose("en");
  EXPECT_STREQ(_n("%s stone", "%s stones", 1), "%s stone");
  EXPECT_STREQ(_n("%s stone", "%s stones", 0), "%s stones");
}

// A full locale name narrows to its language when only that has a catalogue, so fr_CA.UTF-8 ends
// at fr. pt_BR finds neither and ends at English.
TEST_F(LanguageTest, ALanguageWithoutACatalogueFallsBackAsGettextDoes) {
  const unsigned before = Language::Generation();
  Language::Choose("fr_CA.UTF-8");
  EXPECT_EQ(Language::Current(), "fr") << "fr_CA has no catalogue of its own: French serves";
  EXPECT_STREQ(_("Hello"), "Bonjour");
  EXPECT_NE(Language::Generation(), before);
  Language::Choose("pt_BR");
  EXPECT_EQ(Language::Current(), "en");
  EXPECT_STREQ(_("Hello"), "Hello");
  // The capture has to exist before Choose, which logs the refusal.
  LogCapture log;
  Language::Choose("../de");
  EXPECT_TRUE(log.ContainsPrefix("Ignoring the language '../de'"));
  // A refused name is not kept as the choice: Chosen is empty afterwards.
  EXPECT_EQ(Language::Chosen(), "");
  // English is listed first although it has no catalogue; the others follow by code, not in the
  // order SetUp made them.
  EXPECT_EQ(Language::Available(), (std::vector<std::string>{"en", "de", "es", "fr"}));
  EXPECT_EQ(Language::NativeName("fr"), "Français");
  EXPECT_EQ(Language::NativeName("xx"), "xx");
}

// Spanish leaves four digits ungrouped, so 1234 stays whole while 12345 becomes 12.345. French
// groups with U+202F, a narrow no-break space. The last English case is the smallest long long,
// whose magnitude does not fit the type, so simply negating it before grouping would overflow.
TEST_F(LanguageTest, NumbersAreWrittenInEachLanguagesForm) {
  struct Case {
    const char* lang;
    long long n;
    const char* shown;
  } cases[] = {
      {"en", 0, "0"},          {"en", 999, "999"},         {"en", 1234, "1,234"},     {"en", -1234567, "-1,234,567"},
      {"de", 1234, "1.234"},   {"de", 100000, "100.000"},  {"fr", 1234, "1\u202f234"}, {"fr", 12500, "12\u202f500"},
      {"es", 1234, "1234"},    {"es", 12345, "12.345"},    {"es", 1000000, "1.000.000"},
      {"en", -9223372036854775807LL - 1, "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) {
    Language::Choose(c.lang);
    EXPECT_EQ(Language::Number(c.n), c.shown) << c.lang << " " << c.n;
  }
}

TEST_F(LanguageTest, LocalisedTextsFollowAChangeUntilCodeWritesOverThem) {
  auto rs = std::make_unique<RenderSystem>(320, 180);
  World::Get().AddSystem(std::move(rs));
  UI::Reset();
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  auto label = [&](const char* name) {
    Text* t = UI::CreateElement(name, canvas)->AddComponent<Text>();
    t->gameObject()->GetComponent<UIRect>()->sizeDelta = {300, 60};
    return t;
  };
  Text* greeting = label("Greeting");
  // Localize fills the text straight away: the first checks below run before any Step.
  greeting->Localize(std::string("Hello"));
  Text* count = label("Count");
  int n = 3;
  // The callable is kept and run again after a language change. It holds n by reference, so the
  // change to 1234 shows up together with the German form.
  count->Localize([&n] { return Printf(_n("%s stone", "%s stones", static_cast<unsigned long>(n)), Language::Number(n).c_str()); });
  Text* written = label("Written");
  written->Localize(std::string("Hello"));
  written->text = "12";  // code took it over

  EXPECT_EQ(greeting->text, "Hello");
  EXPECT_EQ(count->text, "3 stones");
  Language::Choose("de");
  // The new language and the new count are both set before the Step, and the texts are checked
  // after that one frame.
  n = 1234;
  Step();
  EXPECT_EQ(greeting->text, "Hallo");
  EXPECT_EQ(count->text, "1.234 Steine");
  EXPECT_EQ(written->text, "12");
  Language::Choose("fr");
  Step();
  EXPECT_EQ(greeting->text, "Bonjour");
  EXPECT_EQ(count->text, "1\u202f234 pierres");
  UI::Reset();
}

}  // namespace
}  // namespace velmora::test
