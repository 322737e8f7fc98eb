#pragma once
// The one component that talks to the advertising platform: the consent steps at start (the
// form only for players of 16 and up), interstitials when the map opens at most once per
// showAdAfterSeconds of game time, and rewarded advertisements on request, announcing one
// watched to the end with RewardSuccess. One instance lives across scenes; a later duplicate
// destroys itself.
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/ads/AdPlatform.h"

namespace velmora {

class AdManager : public Component,
                  public ads::ConsentInfoListener,
                  public ads::ConsentFormListener,
                  public ads::InterstitialListener,
                  public ads::RewardedVideoListener {
 public:
  static constexpr int typeMask = 647;

  float showAdAfterSeconds = 300;
  Event<> RewardSuccess;
  Event<> RewardFailed;
  // The "ad_app_key" setting, read at creation.
  std::string appKey;
  std::unique_ptr<ads::ConsentForm> consentForm;
  ads::ConsentManager* consentManager = nullptr;
  std::optional<ads::ConsentRecord> currentConsent;
  // Game time of the last interstitial shown or rewarded advertisement closed.
  double lastAdShown = 0;

  static AdManager* Instance();

  bool ShowInterstitial();
  bool ShowRewarded();
  bool CanShowRewarded();

  void GetConsentZone();
  void GetConsentStatus();
  void LoadConsentForm();
  bool IsLoadedConsentForm();
  void ShowFormAsActivity();
  void ShowFormAsDialog();
  void PrintIABString();
  void PrintCurrentConsent();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Consent answers.
  void OnConsentInfoUpdated(const ads::ConsentRecord& consent) override;
  void OnConsentInfoUpdateFailed(const ads::ConsentError& error) override;
  void OnConsentFormLoaded() override;
  void OnConsentFormError(const std::string& reason) override;
  void OnConsentFormOpened() override;
  void OnConsentFormClosed(const ads::ConsentRecord& consent) override;
  // Interstitials.
  void OnInterstitialLoaded(bool precache) override;
  void OnInterstitialFailedToLoad() override;
  void OnInterstitialShown() override;
  void OnInterstitialShowFailed() override;
  void OnInterstitialClosed() override;
  void OnInterstitialClicked() override;
  void OnInterstitialExpired() override;
  // Rewarded videos.
  void OnRewardedVideoLoaded(bool precache) override;
  void OnRewardedVideoFailedToLoad() override;
  void OnRewardedVideoShowFailed() override;
  void OnRewardedVideoShown() override;
  void OnRewardedVideoFinished(double amount, const std::string& name) override;
  void OnRewardedVideoClosed(bool finished) override;
  void OnRewardedVideoClicked() override;
  void OnRewardedVideoExpired() override;

 private:
  void SetUserAge(int age);
  void InitializeAds();
  static Ref<AdManager> _instance;
  bool duplicate_ = false;
  bool started_ = false;
};

}  // namespace velmora
