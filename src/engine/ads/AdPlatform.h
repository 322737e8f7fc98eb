#pragma once
// The advertising platform as the game sees it: a consent manager, a consent form and the ad
// calls. Every answer comes back later, on the main thread, as a call on a listener. One
// platform is current at a time; the local one (LocalAdPlatform) unless a test sets another.
//
// A listener must be forgotten (Forget) before it goes away; the platform then drops every
// call still due to it.
#include <memory>
#include <optional>
#include <string>

namespace velmora::ads {

// Ad types as the platform codes them; a type mask is their bitwise or.
inline constexpr int kInterstitial = 3;
inline constexpr int kRewardedVideo = 128;

enum class ConsentStatus { Unknown, NonPersonalized, PartlyPersonalized, Personalized };
enum class ConsentZone { Unknown, None, GDPR, CCPA };
const char* Name(ConsentStatus s);
const char* Name(ConsentZone z);

// One answer of the player to the consent question.
struct ConsentRecord {
  ConsentStatus status = ConsentStatus::Unknown;
  ConsentZone zone = ConsentZone::Unknown;
  // The IAB consent string; empty, since no IAB framework takes part here.
  std::string iabString;
  bool HasConsentForVendor(const std::string& vendorId) const;
};

struct ConsentError {
  enum Code { Unknown = 0, Internal = 1, Networking = 2, Inconsistent = 3 };
  int code = Unknown;
  std::string reason;
};

class ConsentInfoListener {
 public:
  virtual ~ConsentInfoListener() = default;
  virtual void OnConsentInfoUpdated(const ConsentRecord& consent) = 0;
  virtual void OnConsentInfoUpdateFailed(const ConsentError& error) = 0;
};

class ConsentFormListener {
 public:
  virtual ~ConsentFormListener() = default;
  virtual void OnConsentFormLoaded() = 0;
  virtual void OnConsentFormError(const std::string& reason) = 0;
  virtual void OnConsentFormOpened() = 0;
  virtual void OnConsentFormClosed(const ConsentRecord& consent) = 0;
};

class InterstitialListener {
 public:
  virtual ~InterstitialListener() = default;
  virtual void OnInterstitialLoaded(bool precache) = 0;
  virtual void OnInterstitialFailedToLoad() = 0;
  virtual void OnInterstitialShown() = 0;
  virtual void OnInterstitialShowFailed() = 0;
  virtual void OnInterstitialClosed() = 0;
  virtual void OnInterstitialClicked() = 0;
  virtual void OnInterstitialExpired() = 0;
};

class RewardedVideoListener {
 public:
  virtual ~RewardedVideoListener() = default;
  virtual void OnRewardedVideoLoaded(bool precache) = 0;
  virtual void OnRewardedVideoFailedToLoad() = 0;
  virtual void OnRewardedVideoShowFailed() = 0;
  virtual void OnRewardedVideoShown() = 0;
  virtual void OnRewardedVideoFinished(double amount, const std::string& name) = 0;
  virtual void OnRewardedVideoClosed(bool finished) = 0;
  virtual void OnRewardedVideoClicked() = 0;
  virtual void OnRewardedVideoExpired() = 0;
};

class ConsentManager {
 public:
  virtual ~ConsentManager() = default;
  virtual void RequestConsentInfoUpdate(const std::string& appKey, ConsentInfoListener* listener) = 0;
  virtual bool ShouldShowConsentDialog() = 0;
  virtual ConsentZone Zone() = 0;
  virtual ConsentStatus Status() = 0;
  virtual std::optional<ConsentRecord> Consent() = 0;
};

class ConsentForm {
 public:
  virtual ~ConsentForm() = default;
  virtual void Load() = 0;
  virtual bool IsLoaded() const = 0;
  virtual bool IsShowing() const = 0;
  virtual void ShowAsDialog() = 0;
  virtual void ShowAsActivity() = 0;
};

class AdPlatform {
 public:
  virtual ~AdPlatform() = default;

  virtual ConsentManager& Consent() = 0;
  virtual std::unique_ptr<ConsentForm> MakeConsentForm(ConsentFormListener* listener) = 0;

  // Settings taken before Initialize.
  virtual void SetTesting(bool on) = 0;
  virtual void SetUserId(const std::string& id) = 0;
  virtual void SetUserAge(int age) = 0;
  enum class Gender { Other, Female, Male };
  virtual void SetUserGender(Gender g) = 0;
  virtual void DisableLocationPermissionCheck() = 0;
  virtual void SetLoadedNotificationOnPrecache(int type, bool on) = 0;
  virtual void SetChildDirectedTreatment(bool on) = 0;
  virtual void MuteVideosIfCallsMuted(bool on) = 0;
  virtual void SetSharedAdsInstanceAcrossScreens(bool on) = 0;
  virtual void SetUseSafeArea(bool on) = 0;

  virtual void Initialize(const std::string& appKey, int typeMask, const ConsentRecord& consent) = 0;
  virtual void Initialize(const std::string& appKey, int typeMask, bool hasConsent) = 0;
  virtual void SetInterstitialListener(InterstitialListener* listener) = 0;
  virtual void SetRewardedVideoListener(RewardedVideoListener* listener) = 0;

  virtual double PredictedEcpm(int type) = 0;
  virtual bool IsLoaded(int type) = 0;
  // Answers false when nothing of the type could be shown (a show-failed call follows).
  virtual bool Show(int type) = 0;

  // Drops every listener slot and pending call that points at this object.
  virtual void Forget(const void* listener) = 0;
  // Once per frame, on the main thread: delivers what is due.
  virtual void Tick() {}
};

// The current platform (created on first use: the local one).
AdPlatform& Platform();
void SetPlatform(std::unique_ptr<AdPlatform> platform);
// A fresh local platform (a fresh engine).
void ResetPlatform();
// True when an application key has the form the platform wants: 48 lower-case hex digits.
bool ValidAppKey(const std::string& key);

}  // namespace velmora::ads
