#pragma once
// The advertising platform of this desktop build. No ad network exists for it, so its
// advertisements are the game's own cards (a chapter still locked, an achievement still open),
// drawn on a top overlay:
// - an interstitial is a full-screen card that can be closed after closableAfter seconds;
// - a rewarded video is a card with a visible countdown: closing it early reports closed with
//   finished false; waiting it out reports finished, then closed with finished true.
// Loading takes loadSeconds and fails when there is no card to show, when the application key
// is not 48 lower-case hex digits, or when the "ad_platform" setting is "off" (then nothing
// ever loads). The consent form is a dialog of its own (personalised, or only what is
// necessary); the answer is kept in "ad_consent.json" in the data folder with its zone.
// All timing is unscaled time.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/ads/AdPlatform.h"

namespace velmora {
class GameObject;
}

namespace velmora::ads {

struct HouseCard {
  std::string title;
  std::string text;
  std::string image;  // sprite name, may be empty
};

class LocalAdPlatform : public AdPlatform {
 public:
  static inline float loadSeconds = 1.5f;
  static inline float retrySeconds = 30;
  static inline float closableAfter = 3;
  static inline float rewardSeconds = 5;
  static inline float consentSeconds = 0.5f;

  // Where the cards come from (the game fills it); none, or an empty list, and loads fail.
  using CardSource = std::function<std::vector<HouseCard>()>;
  static void SetCardSource(CardSource source);
  // Sprite names of the card's panel and buttons; empty: plain colour.
  struct Look {
    std::string panel;
    std::string button;
    std::string font;
  };
  static void SetLook(Look look);

  LocalAdPlatform();
  ~LocalAdPlatform() override;

  ConsentManager& Consent() override;
  std::unique_ptr<ConsentForm> MakeConsentForm(ConsentFormListener* listener) override;

  void SetTesting(bool on) override { testing_ = on; }
  void SetUserId(const std::string& id) override { userId_ = id; }
  void SetUserAge(int age) override { age_ = age; }
  void SetUserGender(Gender g) override { gender_ = g; }
  void DisableLocationPermissionCheck() override {}
  void SetLoadedNotificationOnPrecache(int, bool) override {}
  void SetChildDirectedTreatment(bool on) override { childDirected_ = on; }
  void MuteVideosIfCallsMuted(bool) override {}
  void SetSharedAdsInstanceAcrossScreens(bool) override {}
  void SetUseSafeArea(bool) override {}

  void Initialize(const std::string& appKey, int typeMask, const ConsentRecord& consent) override;
  void Initialize(const std::string& appKey, int typeMask, bool hasConsent) override;
  void SetInterstitialListener(InterstitialListener* listener) override { interstitialListener_ = listener; }
  void SetRewardedVideoListener(RewardedVideoListener* listener) override { rewardedListener_ = listener; }

  double PredictedEcpm(int type) override;
  bool IsLoaded(int type) override;
  bool Show(int type) override;
  void Forget(const void* listener) override;
  void Tick() override;

  // The card on screen, or null; and its close control (tests, the automatic player).
  GameObject* Card() const;
  GameObject* CloseControl() const;
  bool CardClosable() const;
  bool CardRewarded() const;
  // Presses the card's close control as the player would.
  bool CloseCard();

  // The platform's own state, for the consent pieces.
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  bool testing_ = false;
  std::string userId_;
  int age_ = 0;
  Gender gender_ = Gender::Other;
  bool childDirected_ = false;
  InterstitialListener* interstitialListener_ = nullptr;
  RewardedVideoListener* rewardedListener_ = nullptr;
};

// The local platform when it is the current one, else null.
LocalAdPlatform* Local();

}  // namespace velmora::ads
