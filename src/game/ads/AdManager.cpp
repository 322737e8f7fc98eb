/*
 * Carries consent and advertisements between the game and the ad platform, registering one
 * component as listener for all four kinds of platform answer. Start requests the consent
 * information and then initialises the ads; later steps run from callbacks, where an update may
 * load a form and a loaded form is shown once the player's age allows it. The callbacks store
 * currentConsent and lastAdShown, and the latter spaces out interstitials. OnDestroy withdraws the
 * listeners, so the platform holds none to a destroyed component.
 */
#include "game/ads/AdManager.h"

#include <sstream>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/BuildSettings.h"
#include "engine/SingleInstance.h"
#include "engine/Time.h"
#include "engine/os/OS.h"
#include "game/dialogs/AgeDialog.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(AdManager);

Ref<AdManager> AdManager::_instance;

namespace {
// Numbers as the log has always shown them: "300", "400.5".
std::string Num(double v) {
  // Default stream formatting keeps six significant digits and drops trailing zeros, so 12345.678
  // is logged as "12345.7".
  std::ostringstream s;
  s << v;
  return s.str();
}
const char* Flag(bool b) { return b ? "True" : "False"; }
int ProfileAge() {
  PlayerData* pd = PlayerData::Instance();
  // Without a PlayerData instance the age is the default of a fresh profile.
  return pd ? pd->Age() : PlayerData::Data{}.age;
}
}  // namespace

AdManager* AdManager::Instance() { return _instance.Get(); }

// ─── Lifecycle ──────────────────────────────────────────────────────────────────────────────

void AdManager::Awake() {
  if (!ClaimSingleInstance(_instance, this)) {
    Log::Info("Duplicated AdManager, destroying!");
    // Makes Start and OnDestroy return at once, so a duplicate neither subscribes nor makes the
    // platform forget anything.
    duplicate_ = true;
    Destroy(this);
    return;
  }
  appKey = BuildSettings::Get("ad_app_key");
}

void AdManager::Start() {
  if (duplicate_) return;
  started_ = true;
  AgeDialog::AgeSelected.Subscribe(this, &AdManager::SetUserAge);
  // Borrowed from the platform, not owned; the consent methods check it for null because it is
  // unset until Start.
  consentManager = &ads::Platform().Consent();
  // Sent before InitializeAds, so an answer that arrives during this call is already in
  // currentConsent when the ads are initialised.
  consentManager->RequestConsentInfoUpdate(appKey, this);
  InitializeAds();
  Log::Info("PREDICTED ECPM for Interstitials: " + Num(ads::Platform().PredictedEcpm(ads::kInterstitial)));
  Log::Info("PREDICTED ECPM for RewardedVideo: " + Num(ads::Platform().PredictedEcpm(ads::kRewardedVideo)));
  // The callback captures nothing, so it does not matter whether this component still exists when
  // the answer comes.
  OS::RequestAdvertisingIdentifier([](const std::string& id, bool tracking, const std::string& error) {
    Log::Info("advertisingId " + id + " " + Flag(tracking) + " " + error);
  });
}

void AdManager::InitializeAds() {
  ads::AdPlatform& p = ads::Platform();
  p.SetTesting(false);
  p.SetUserId("1");
  p.SetUserAge(ProfileAge());
  p.SetUserGender(ads::AdPlatform::Gender::Other);
  p.DisableLocationPermissionCheck();
  p.SetLoadedNotificationOnPrecache(ads::kInterstitial, true);
  p.SetChildDirectedTreatment(false);
  p.MuteVideosIfCallsMuted(true);
  p.SetSharedAdsInstanceAcrossScreens(true);
  p.SetUseSafeArea(true);
  // With a consent record the platform gets the whole record; without one it is initialised with
  // consent given as false.
  if (currentConsent)
    p.Initialize(appKey, typeMask, *currentConsent);
  else
    p.Initialize(appKey, typeMask, false);
  p.SetInterstitialListener(this);
  p.SetRewardedVideoListener(this);
}

void AdManager::OnDestroy() {
  if (duplicate_) return;
  // The subscription is made in Start, so a component destroyed before then has none to remove.
  if (started_) AgeDialog::AgeSelected.Unsubscribe(this, &AdManager::SetUserAge);
  // Answers still on their way must not reach a component that is gone.
  consentForm.reset();
  // The casts choose which listener base is handed over, since this one object is registered in
  // four roles.
  ads::Platform().Forget(static_cast<ads::ConsentInfoListener*>(this));
  ads::Platform().Forget(static_cast<ads::ConsentFormListener*>(this));
  ads::Platform().Forget(static_cast<ads::InterstitialListener*>(this));
  ads::Platform().Forget(static_cast<ads::RewardedVideoListener*>(this));
}

// ─── Showing ────────────────────────────────────────────────────────────────────────────────

bool AdManager::ShowInterstitial() {
  const double now = Time::time;
  const double diff = now - lastAdShown;
  Log::Info("AdManager: Show interstitial, last ad shown: " + Num(lastAdShown) + " time now is: " + Num(now) +
            " diff: " + Num(diff));
  // lastAdShown starts at 0, so the wait also applies from the beginning of game time: with the
  // default 300, a call at 250 is refused and one at 300 goes through. After an ad at 400, the
  // next is possible from 700.
  if (diff < showAdAfterSeconds) {
    Log::Info("Have to wait " + Num(showAdAfterSeconds) + " seconds before showing ad, skipping");
    return false;
  }
  Log::Info(std::string("IsLoaded: ") + Flag(ads::Platform().IsLoaded(ads::kInterstitial)));
  ads::Platform().Show(ads::kInterstitial);
  // True means that the show was requested. The loaded state above is only logged, and the outcome
  // arrives through the interstitial callbacks.
  return true;
}

// Not subject to the interstitial wait, and returns true without testing the loaded state;
// CanShowRewarded gives that answer beforehand.
bool AdManager::ShowRewarded() {
  Log::Info("AdManager: Show rewarded video");
  Log::Info(std::string("IsLoaded: ") + Flag(ads::Platform().IsLoaded(ads::kRewardedVideo)));
  ads::Platform().Show(ads::kRewardedVideo);
  return true;
}

bool AdManager::CanShowRewarded() { return ads::Platform().IsLoaded(ads::kRewardedVideo); }

// ─── Consent ────────────────────────────────────────────────────────────────────────────────

void AdManager::OnConsentInfoUpdated(const ads::ConsentRecord& consent) {
  // Stored first, so the latest record is in place before a form is loaded.
  currentConsent = consent;
  Log::Info("Consent info updated");
  GetConsentStatus();
  if (consentManager && consentManager->ShouldShowConsentDialog()) LoadConsentForm();
}

void AdManager::OnConsentInfoUpdateFailed(const ads::ConsentError& error) {
  Log::Info("Failed to update consent info: " + error.reason);
  switch (error.code) {
    case ads::ConsentError::Unknown: Log::Info("Consent error of no stated kind"); break;
    case ads::ConsentError::Internal:
      Log::Info("Internal consent error: on the SDK side, including bridge or encoding and decoding errors");
      break;
    case ads::ConsentError::Networking:
      Log::Info("Networking consent error: HTTP errors and request or response parsing");
      break;
    case ads::ConsentError::Inconsistent: Log::Info("Inconsistent consent error: incorrect use of the SDK"); break;
    default: break;
  }
}

void AdManager::LoadConsentForm() {
  Log::Info("Loading consent form");
  // Replaces any form held from an earlier load. The answer comes back to this component as
  // OnConsentFormLoaded or OnConsentFormError.
  consentForm = ads::Platform().MakeConsentForm(this);
  consentForm->Load();
}

void AdManager::OnConsentFormLoaded() {
  Log::Info("Consent form loaded");
  // For a player of 15 or younger the loaded form stays in consentForm unshown, and SetUserAge can
  // come back to it later.
  if (ProfileAge() > 15) ShowFormAsDialog();
}

void AdManager::OnConsentFormError(const std::string& reason) { Log::Info("Consent form error: " + reason); }

void AdManager::OnConsentFormOpened() { Log::Info("Consent form opened"); }

void AdManager::OnConsentFormClosed(const ads::ConsentRecord& consent) {
  // The player's answer replaces the record from the consent update, so the print methods report
  // the newer one.
  currentConsent = consent;
  Log::Info(std::string("Consent form closed, status: ") + ads::Name(consent.status));
}

void AdManager::SetUserAge(int age) {
  Log::Info("Setting user age to " + std::to_string(age));
  ads::Platform().SetUserAge(age);
  // Shows a form that was loaded while the player's age was still too low. OnConsentFormLoaded
  // reads the age from the profile again, not from this argument, so the profile must already hold
  // the new age when AgeSelected is raised.
  if (age >= 16 && consentForm && consentForm->IsLoaded()) OnConsentFormLoaded();
}

void AdManager::GetConsentZone() {
  Log::Info(std::string("Consent zone: ") + (consentManager ? ads::Name(consentManager->Zone()) : "none"));
}

// Writes the status to the log and returns nothing, with "none" before Start has set the manager.
void AdManager::GetConsentStatus() {
  Log::Info(std::string("Consent status: ") + (consentManager ? ads::Name(consentManager->Status()) : "none"));
}

bool AdManager::IsLoadedConsentForm() {
  const bool loaded = consentForm && consentForm->IsLoaded();
  Log::Info(std::string("isLoadedConsentForm:  ") + Flag(loaded));
  return loaded;
}

void AdManager::ShowFormAsActivity() {
  // Nothing to show until LoadConsentForm has made a form.
  if (!consentForm) {
    Log::Info("showForm - false");
    return;
  }
  consentForm->ShowAsActivity();
}

void AdManager::ShowFormAsDialog() {
  if (!consentForm) {
    Log::Info("showForm - false");
    return;
  }
  consentForm->ShowAsDialog();
}

void AdManager::PrintIABString() {
  // An empty string is logged when no consent record has arrived.
  Log::Info("Consent IAB String is: " + (currentConsent ? currentConsent->iabString : std::string()));
}

void AdManager::PrintCurrentConsent() {
  if (!currentConsent) return;
  const std::string vendor = BuildSettings::Get("ad_test_vendor");
  Log::Info("Consent IAB String: " + currentConsent->iabString);
  Log::Info("Consent for vendor " + vendor + ": " + Flag(currentConsent->HasConsentForVendor(vendor)));
  Log::Info(std::string("Consent status: ") + ads::Name(currentConsent->status));
  Log::Info(std::string("Consent zone: ") + ads::Name(currentConsent->zone));
}

// ─── Ad notifications ───────────────────────────────────────────────────────────────────────

void AdManager::OnInterstitialLoaded(bool) { Log::Info("Interstitial loaded"); }
void AdManager::OnInterstitialFailedToLoad() { Log::Info("Interstitial failed"); }
void AdManager::OnInterstitialShown() {
  // The wait starts when the ad really opens, not when it is requested.
  lastAdShown = Time::time;
  Log::Info("Interstitial opened");
}
// lastAdShown is left alone, so a failed show does not start a new wait and ShowInterstitial may
// try again at once.
void AdManager::OnInterstitialShowFailed() { Log::Info("Interstitial show failed"); }
void AdManager::OnInterstitialClosed() { Log::Info("Interstitial closed"); }
void AdManager::OnInterstitialClicked() { Log::Info("Interstitial clicked"); }
void AdManager::OnInterstitialExpired() { Log::Info("Interstitial expired"); }

void AdManager::OnRewardedVideoClosed(bool finished) {
  // Any closed rewarded video restarts the interstitial wait, even one that was not finished:
  // closed at 500, it holds interstitials back until 800.
  lastAdShown = Time::time;
  Log::Info(std::string("REWARDED video closed, finished: ") + Flag(finished));
  // The reward is announced here, on closing, and not in OnRewardedVideoFinished, which only logs.
  if (finished) RewardSuccess.Raise();
}

void AdManager::OnRewardedVideoFinished(double amount, const std::string& name) {
  Log::Info("REWARDED video finished, reward: " + Num(amount) + " x " + name);
}

void AdManager::OnRewardedVideoLoaded(bool) {
  Log::Info("Rewarded video loaded");
  RewardFailed.Raise();
}
void AdManager::OnRewardedVideoFailedToLoad() {
  Log::Info("Video failed to load");
  RewardFailed.Raise();
}
void AdManager::OnRewardedVideoShowFailed() {
  Log::Info("Video show failed");
  RewardFailed.Raise();
}
void AdManager::OnRewardedVideoShown() {
  Log::Info("Video shown");
  RewardFailed.Raise();
}
void AdManager::OnRewardedVideoClicked() {
  Log::Info("Video clicked");
  RewardFailed.Raise();
}
void AdManager::OnRewardedVideoExpired() {
  Log::Info("Video expired");
  RewardFailed.Raise();
}

}  // namespace velmora
