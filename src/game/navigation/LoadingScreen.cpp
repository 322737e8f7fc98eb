/*
 * Runs a scene load as a coroutine that each frame moves a slider and adds up the time, with a
 * hint picture and caption on a canvas shown only meanwhile. Awake claims the single instance,
 * reads the stored statistic and finds the child objects by path. Each finished load updates that
 * statistic in memory, which decides the next load's hint and whether it is held; OnDestroy writes
 * it back to the preferences.
 */
#include "game/navigation/LoadingScreen.h"

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/SingleInstance.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(LoadingScreen);

Ref<LoadingScreen> LoadingScreen::_instance;

LoadingScreen* LoadingScreen::Instance() { return _instance.Get(); }

// Each member is judged by itself, so a bad one falls back to 0 while the other keeps its stored
// value.
LoadingScreen::HintsData LoadingScreen::ParseHints(const std::string& text) {
  HintsData d;
  if (text.empty()) return d;
  std::string why;
  auto j = JsonText::Parse(text, &why);
  if (!j || !j->is_object()) {
    Log::Warning("Loading hints statistic " + (j ? std::string("is not a JSON object") : why) + "; starting it afresh");
    return d;
  }
  auto refuse = [](const char* member, const nlohmann::json& v, const char* wanted) {
    Log::Warning(std::string("Loading hints statistic: member ") + member + " holds " + JsonText::Shown(v) + ", not " +
                 wanted + "; it starts from 0");
  };
  // Both are counts of what happened, so neither can be below 0.
  if (auto it = j->find("totalLoadingTime"); it != j->end()) {
    // The float serves only for the range check; the total itself is read as a double and keeps
    // its precision.
    float f = 0;
    if (it->is_number() && JsonText::ToFloat(*it, f) && f >= 0)
      d.totalLoadingTime = it->get<double>();
    else
      refuse("totalLoadingTime", *it, "seconds from 0");
  }
  if (auto it = j->find("hintsShown"); it != j->end()) {
    // ToInt writes straight into the result, so a refused value such as -3 must be set back to 0.
    if (!(it->is_number_integer() && JsonText::ToInt(*it, d.hintsShown) && d.hintsShown >= 0)) {
      d.hintsShown = 0;
      refuse("hintsShown", *it, "a whole number from 0");
    }
  }
  return d;
}

std::string LoadingScreen::HintsJson(const HintsData& d) {
  // Member order is part of the stored form: nlohmann's object type sorts its keys.
  nlohmann::ordered_json j;
  j["totalLoadingTime"] = d.totalLoadingTime;
  j["hintsShown"] = d.hintsShown;
  return j.dump();
}

void LoadingScreen::Awake() {
  if (!ClaimSingleInstance(_instance, this)) {
    Log::Info("LoadingScreen Destroy");
    // Keeps OnDestroy from saving: a duplicate never read the statistic and would overwrite it
    // with zeros.
    duplicate_ = true;
    Destroy(this);
    return;
  }
  hintsData = ParseHints(Prefs::GetString(prefs, ""));
  Transform* c = transform().Find("LoadingScreen");
  Transform* s = transform().Find("LoadingScreen/Slider");
  if (c) canvas = c->gameObject();
  if (s) slider = s->gameObject()->GetComponent<Slider>();
  if (!canvas || !slider) {
    Log::Warning("No canvas or slider found!");
    return;
  }
  if (Transform* h = transform().Find("LoadingScreen/HintImage")) hintImage_ = h->gameObject()->GetComponent<Image>();
  if (Transform* c = transform().Find("LoadingScreen/HintImage/Caption")) hintCaption_ = c->gameObject()->GetComponent<Text>();
  canvas->SetActive(false);
}

void LoadingScreen::OnDestroy() {
  if (duplicate_ || _instance.Get() != this) return;
  Prefs::SetString(prefs, HintsJson(hintsData));
  Prefs::Save();
}

void LoadingScreen::LoadScene(const std::string& sceneName) { StartRoutine(StartLoad(sceneName)); }

// The name is taken by value because the coroutine outlives the caller's string.
Routine LoadingScreen::StartLoad(std::string sceneName) {
  Log::Info("LoadingScreen, loading " + sceneName);
  const int count = static_cast<int>(hints.size());
  // In order until each was seen, then at random; never outside the list.
  int h = hintsData.hintsShown;
  if (h < 0 || h >= count) h = count > 0 ? Random::Range(0, count) : 0;
  bool holdHint = true;
  // The first load is not held. With 5 hints, 5 shown and 12 seconds in total, the hint is still
  // held; at 21 seconds it no longer is.
  if (hintsData.totalLoadingTime == 0 ||
      (hintsData.hintsShown >= count && hintsData.totalLoadingTime > mandatoryHintTime))
    holdHint = false;

  float elapsed = 0;
  if (canvas) canvas->SetActive(true);
  std::shared_ptr<AsyncLoad> op = SceneManager::LoadSceneAsync(sceneName);
  if (hintImage_ && count > 0) hintImage_->sprite = hints[static_cast<size_t>(h)];
  if (hintCaption_) hintCaption_->Localize(h < static_cast<int>(hintCaptions.size()) ? hintCaptions[static_cast<size_t>(h)] : "");
  if (!op) {
    // Unknown scene: logged by the scene manager; nothing to wait for.
    if (canvas) canvas->SetActive(false);
    // Leaves before the counters, so a failed load changes neither Loading() nor the statistic.
    co_return;
  }
  ++loads_;
  while (!op->isDone || (holdHint && elapsed < hintDurationSec)) {
    // Progress 0.45 shows as half, and 0.9 or more as full.
    const float shown = std::clamp(op->progress / 0.9f, 0.0f, 1.0f);
    if (slider) slider->SetValue(shown);
    elapsed += Time::unscaledDeltaTime;
    std::ostringstream line;
    line << "Loading, progress: " << op->progress << " done: " << (op->isDone ? "True" : "False");
    Log::Info(line.str());
    co_await NextFrame();
  }
  --loads_;
  Log::Info("Loading finished");
  if (canvas) canvas->SetActive(false);
  // Saturates, since a count wrapped below 0 would be refused by ParseHints.
  hintsData.hintsShown = AddSaturating(hintsData.hintsShown, 1);
  // Includes the time a hint was held after the scene was ready.
  hintsData.totalLoadingTime += elapsed;
}

}  // namespace velmora
