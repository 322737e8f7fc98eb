// The loading screen through its real template: hint order, hold time, the statistic, the
// slider and the duplicate instance.
#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/Language.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/navigation/LoadingScreen.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

class LoadingScreenTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fixed seed makes the random hints, shown once all have been seen, the same on every run.
    Random::Seed(5);
    SceneManager::Register("NavTestA", [] { GameObject::Create("A"); });
    SceneManager::Register("NavTestB", [] { GameObject::Create("B"); });
    SceneManager::LoadSceneImmediate("NavTestA");
    for (int i = 0; i < 4; ++i) hintSprites[i] = Assets::RegisterSprite("test-hint-" + std::to_string(i));
  }
  // Four sprites of known order replace the template's hints, so a shown picture can be traced
  // back to its index. The stored statistic has already been read by the time this returns,
  // without a step.
  LoadingScreen* Make() {
    GameObject* g = Assets::Instantiate("LoadingScreen");
    LoadingScreen* l = g->GetComponent<LoadingScreen>();
    l->hints.assign(hintSprites, hintSprites + 4);
    return l;
  }
  // Runs one load to its end; answers the hint shown and how long the screen was up.
  struct Shown {
    // Stays -1 when the picture is none of the four test sprites, which is what the checks for a
    // hint of at least 0 rule out.
    int hint = -1;
    double seconds = 0;
  };
  // The picture is read right after LoadScene, before any step. The wait ends after 30 seconds at
  // the latest, so a screen that never closes fails the caller's time limit instead of hanging the
  // test.
  Shown Load(LoadingScreen* l, const char* scene) {
    const double start = Time::unscaledTime;
    l->LoadScene(scene);
    Shown s;
    const Sprite* sprite = l->canvas->transform().Find("HintImage")->gameObject()->GetComponent<Image>()->sprite;
    for (int i = 0; i < 4; ++i)
      if (sprite == hintSprites[i]) s.hint = i;
    EXPECT_TRUE(l->canvas->ActiveSelf());
    while (l->canvas->ActiveSelf() && Time::unscaledTime - start < 30) Step();
    s.seconds = Time::unscaledTime - start;
    return s;
  }
  const Sprite* hintSprites[4] = {};
};

TEST_F(LoadingScreenTest, FirstLoadEverShowsTheFirstHintOnlyWhileLoading) {
  LoadingScreen* l = Make();
  EXPECT_FALSE(l->canvas->ActiveSelf()) << "hidden until a load";
  Shown s = Load(l, "NavTestB");
  EXPECT_EQ(s.hint, 0);
  EXPECT_LT(s.seconds, 0.5) << "nothing measured yet, so no hint is held";
  EXPECT_EQ(SceneManager::ActiveScene(), "NavTestB");
  EXPECT_EQ(l->hintsData.hintsShown, 1);
  EXPECT_GT(l->hintsData.totalLoadingTime, 0);
  // The statistic must agree with the time measured from outside to within a thirtieth of a
  // second.
  EXPECT_NEAR(l->hintsData.totalLoadingTime, s.seconds, 1.0 / 30);
}

// The pictures leave their captions to the screen, which writes them in the player's language.
TEST_F(LoadingScreenTest, EachHintPictureHasItsCaptionInThePlayersLanguage) {
  // Not made with Make, which would swap the hints for test sprites: here the template's own
  // pictures are matched with its captions. The first load shows the first hint, so the first
  // caption is expected.
  LoadingScreen* l = Assets::Instantiate("LoadingScreen")->GetComponent<LoadingScreen>();
  ASSERT_EQ(l->hintCaptions.size(), l->hints.size());
  Language::Choose("de");
  l->LoadScene("NavTestB");
  Text* caption = l->canvas->transform().Find("HintImage/Caption")->gameObject()->GetComponent<Text>();
  EXPECT_EQ(caption->text, "Fahre über Steine einer Sorte, die sich berühren, und lass dann los.");
  Language::Choose("en");
}

TEST_F(LoadingScreenTest, HintsComeInOrderHeldTheMinimumThenRandomUntilEnoughTime) {
  LoadingScreen* l = Make();
  Load(l, "NavTestB");
  // The fixture starts in scene A and the load above went to B, so odd rounds go to A and even
  // ones to B, and each of them is a real change of scene.
  for (int n = 1; n < 4; ++n) {
    Shown s = Load(l, n % 2 ? "NavTestA" : "NavTestB");
    EXPECT_EQ(s.hint, n);
    EXPECT_GE(s.seconds, l->hintDurationSec);
    EXPECT_LT(s.seconds, l->hintDurationSec + 0.2) << "held, not extended";
  }
  // Every hint seen, but not yet 20 s of loading in all: a random hint, still held.
  ASSERT_LT(l->hintsData.totalLoadingTime, l->mandatoryHintTime);
  Shown fifth = Load(l, "NavTestA");
  EXPECT_GE(fifth.hint, 0);
  EXPECT_GE(fifth.seconds, l->hintDurationSec);
  while (l->hintsData.totalLoadingTime <= l->mandatoryHintTime) Load(l, "NavTestB");
  Shown late = Load(l, "NavTestA");
  EXPECT_GE(late.hint, 0);
  EXPECT_LT(late.seconds, 0.5) << "past 20 s in all, a hint stays only as long as loading";
}

TEST_F(LoadingScreenTest, SliderShowsLoadProgressOverNinetyPercent) {
  LoadingScreen* l = Make();
  l->hintsData.totalLoadingTime = 1;  // hold the hint, so the slider is seen after the switch
  l->LoadScene("NavTestB");
  // Only changes are recorded, starting from 0, so a slider still at 0 adds no entry and values[0]
  // is the first progress shown.
  float seen = 0;
  std::vector<float> values;
  while (l->canvas->ActiveSelf()) {
    Step();
    if (l->slider->value() != seen) values.push_back(seen = l->slider->value());
  }
  // The scene manager reports 0.5 and then 0.9 while the scene's data loads.
  ASSERT_GE(values.size(), 2u);
  // Progress is scaled so that 0.9 fills the slider: 0.5 shows as about 0.556, and 0.9 as 1.
  EXPECT_NEAR(values[0], 0.5f / 0.9f, 1e-5);
  EXPECT_FLOAT_EQ(values.back(), 1);
}

TEST_F(LoadingScreenTest, StatisticIsStoredInOrderAndReadBackAndADuplicateStandsDown) {
  // Stored before the screen is made, since it is read on creation. With 2 hints already shown,
  // the next load takes index 2, the third picture.
  Prefs::SetString(LoadingScreen::prefs, R"({"totalLoadingTime":12.5,"hintsShown":2})");
  LoadingScreen* l = Make();
  EXPECT_EQ(l->hintsData.hintsShown, 2);
  EXPECT_DOUBLE_EQ(l->hintsData.totalLoadingTime, 12.5);
  EXPECT_EQ(Load(l, "NavTestB").hint, 2);

  LogCapture log;
  GameObject* second = Assets::Instantiate("LoadingScreen");
  EXPECT_TRUE(log.Contains("LoadingScreen Destroy"));
  // The duplicate drops its component while being instantiated, but its game object remains and is
  // destroyed separately below.
  EXPECT_EQ(second->GetComponent<LoadingScreen>(), nullptr);
  EXPECT_EQ(LoadingScreen::Instance(), l);
  // With the key deleted, anything written while the duplicate is removed would bring it back. The
  // real screen holds its numbers in memory and writes them when it is destroyed itself.
  Prefs::DeleteKey(LoadingScreen::prefs);
  Destroy(second);
  Step();
  EXPECT_FALSE(Prefs::HasKey(LoadingScreen::prefs)) << "a removed duplicate writes nothing";

  Destroy(l->gameObject());
  Step();
  const std::string stored = Prefs::GetString(LoadingScreen::prefs);
  EXPECT_LT(stored.find("totalLoadingTime"), stored.find("hintsShown"));
  auto j = nlohmann::json::parse(stored);
  EXPECT_EQ(j["hintsShown"], 3);
  // The time a hint is held counts as loading time too: one held load adds at least 2.9 seconds to
  // the stored 12.5.
  EXPECT_GT(j["totalLoadingTime"].get<double>(), 12.5 + 2.9);
  EXPECT_EQ(LoadingScreen::Instance(), nullptr);
}

// A damaged statistic starts the member afresh with a warning naming it; every load still shows
// a hint of the list, and the count stops at the int maximum.
TEST_F(LoadingScreenTest, DamagedHintCountsAreRefusedByNameAndTheHintStaysInTheList) {
  // The number 4294967293 is 2^32 - 3 and would turn into -3 if cut to 32 bits. A bad member
  // resets only itself, so hintsShown stays 1 beside a refused time of -4, while 70 nested
  // brackets lose both.
  struct Case {
    std::string stored;
    int hintsShown;
    const char* warned;  // the member named, or empty
  } cases[] = {
      {R"({"totalLoadingTime":1,"hintsShown":-3})", 0, "member hintsShown holds -3"},
      {R"({"totalLoadingTime":1,"hintsShown":4294967293})", 0, "member hintsShown holds 4294967293"},
      {R"({"totalLoadingTime":1,"hintsShown":2.5})", 0, "member hintsShown holds 2.5"},
      {R"({"totalLoadingTime":-4,"hintsShown":1})", 1, "member totalLoadingTime holds -4"},
      {R"({"totalLoadingTime":1,"hintsShown":2147483647})", 2147483647, ""},
      {std::string(70, '[') + std::string(70, ']'), 0, "nested deeper than 64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Prefs::SetString(LoadingScreen::prefs, c.stored);
    LogCapture log;
    LoadingScreen* l = Make();
    EXPECT_EQ(l->hintsData.hintsShown, c.hintsShown);
    bool warned = false;
    // An empty text is found in every line, so for the row without a warned member any warning at
    // all sets the flag, and the check below then demands that there was none.
    for (auto& line : log.Lines()) warned |= line.level == LogLevel::Warning && line.text.find(c.warned) != std::string::npos;
    EXPECT_EQ(warned, *c.warned != '\0') << testing::PrintToString(log.Texts());
    Shown s = Load(l, "NavTestB");
    EXPECT_GE(s.hint, 0) << "a hint of the list is shown";
    // One more than 2147483647 does not fit an int, so the count stays there; the other rows go up
    // by one.
    EXPECT_EQ(l->hintsData.hintsShown, c.hintsShown == 2147483647 ? 2147483647 : c.hintsShown + 1);
    // The screen has to be gone before the next round, or the next Make would create a duplicate,
    // which loses its component. Its destruction also writes the statistic, which the next round
    // then overwrites.
    Destroy(l->gameObject());
    Step();
  }
}

}  // namespace
}  // namespace velmora::test
