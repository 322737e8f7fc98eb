/*
 * Plays the advertising service inside the game: it shows the game's own cards as interstitial and
 * reward ads and asks the player about consent, keeping the answer in a small JSON file. Impl
 * holds the shared state: the two ad slots, the card on screen, the consent answer and a queue of
 * timed calls. The consent manager, consent forms and Show add to that queue through Later. Tick
 * first finishes loads, then updates the open card, then delivers the due calls. Each showing uses
 * up its slot's card, and closing or finishing that card starts the next load. Initialize has to
 * come first, since it starts the first loads.
 */
#include "engine/ads/LocalAdPlatform.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/BuildSettings.h"
#include "engine/Time.h"
#include "engine/replay/Session.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"

namespace velmora::ads {

// ─── Platform-wide pieces ───────────────────────────────────────────────────────────────────

namespace {
// A function-local static, so the pointer is ready whenever the first caller comes, even during
// static initialisation. It may hold null; Platform() fills it then.
std::unique_ptr<AdPlatform>& Current() {
  static std::unique_ptr<AdPlatform> p;
  return p;
}
// Kept outside the platform object, like the look below, so both survive ResetPlatform and need to
// be set just once. An unset source counts as a game without cards (PickCard).
LocalAdPlatform::CardSource& Source() {
  static LocalAdPlatform::CardSource s;
  return s;
}
LocalAdPlatform::Look& CardLook() {
  static LocalAdPlatform::Look l;
  return l;
}
constexpr const char* kConsentFile = "ad_consent.json";
// As for the other data files: a consent answer is a few dozen bytes.
constexpr size_t kMaxConsentBytes = 1 << 20;
// Sorting order of an ad card. The consent form takes the next one, 1001, so it lies over a card
// that is open at the same time.
constexpr int kTopOrder = 1000;
}  // namespace

const char* Name(ConsentStatus s) {
  switch (s) {
    case ConsentStatus::Unknown: return "UNKNOWN";
    case ConsentStatus::NonPersonalized: return "NON_PERSONALIZED";
    case ConsentStatus::PartlyPersonalized: return "PARTLY_PERSONALIZED";
    case ConsentStatus::Personalized: return "PERSONALIZED";
  }
  return "UNKNOWN";
}

const char* Name(ConsentZone z) {
  switch (z) {
    case ConsentZone::Unknown: return "UNKNOWN";
    case ConsentZone::None: return "NONE";
    case ConsentZone::GDPR: return "GDPR";
    case ConsentZone::CCPA: return "CCPA";
  }
  return "UNKNOWN";
}

// There is no list of vendors: each non-empty id gets the same answer, yes under full consent.
// PartlyPersonalized counts as no here.
bool ConsentRecord::HasConsentForVendor(const std::string& vendorId) const {
  return !vendorId.empty() && status == ConsentStatus::Personalized;
}

// Length first, then each character. Upper-case A to F is refused, so a key pasted in capitals
// turns advertising off in Initialize.
bool ValidAppKey(const std::string& key) {
  if (key.size() != 48) return false;
  for (char c : key)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

AdPlatform& Platform() {
  if (!Current()) Current() = std::make_unique<LocalAdPlatform>();
  return *Current();
}

// The previous platform is destroyed by the assignment, so consent forms made by it must be gone
// before. With null, the next call of Platform() makes a local one.
void SetPlatform(std::unique_ptr<AdPlatform> platform) { Current() = std::move(platform); }

void ResetPlatform() { Current() = std::make_unique<LocalAdPlatform>(); }

// Null while a platform of another class is set. It goes through Platform(), so it creates the
// local one if there is none yet.
LocalAdPlatform* Local() { return dynamic_cast<LocalAdPlatform*>(&Platform()); }

void LocalAdPlatform::SetCardSource(CardSource source) { Source() = std::move(source); }
void LocalAdPlatform::SetLook(Look look) { CardLook() = std::move(look); }

// ─── State ──────────────────────────────────────────────────────────────────────────────────

namespace {

// The zone follows the machine's time zone: European zones ask under the GDPR.
ConsentZone LocalZone() {
  std::string tz;
  if (const char* e = std::getenv("TZ"); e && *e) tz = e;
  if (tz.empty())
    if (auto t = Files::ReadAll("/etc/timezone")) tz = *t;
  if (tz.empty()) {
    char buf[256];
    // readlink writes no terminating zero, so the text is taken by the returned length; -1, when
    // the path is not a link, leaves tz empty.
    ssize_t n = readlink("/etc/localtime", buf, sizeof buf - 1);
    if (n > 0) tz.assign(buf, static_cast<size_t>(n));
  }
  if (tz.empty()) return ConsentZone::Unknown;
  return tz.find("Europe/") != std::string::npos ? ConsentZone::GDPR : ConsentZone::None;
}

bool KnownZone(const std::string& s) {
  for (ConsentZone z : {ConsentZone::Unknown, ConsentZone::None, ConsentZone::GDPR, ConsentZone::CCPA})
    if (s == Name(z)) return true;
  return false;
}

// The inverse of Name for real answers. "UNKNOWN" and text that is no status both come out as
// Unknown, which ReadStored treats as no answer at all.
ConsentStatus StatusFrom(const std::string& s) {
  for (ConsentStatus c : {ConsentStatus::NonPersonalized, ConsentStatus::PartlyPersonalized, ConsentStatus::Personalized})
    if (s == Name(c)) return c;
  return ConsentStatus::Unknown;
}

GameObject* Element(const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
  GameObject* g = UI::CreateElement(name, parent);
  UIRect* r = g->GetComponent<UIRect>();
  r->anchorMin = r->anchorMax = anchor;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return g;
}

// The fallback colour is used just when there is no sprite, because the name is empty or the
// lookup gave none; a sprite keeps the image's own colour and is drawn sliced.
Image* Backing(GameObject* g, const std::string& sprite, Color fallback) {
  Image* img = g->AddComponent<Image>();
  if (!sprite.empty()) img->sprite = Assets::GetSprite(sprite);
  if (img->sprite)
    img->type = Image::Type::Sliced;
  else
    img->color = fallback;
  return img;
}

// Shown in the player's language (a literal marked with N_, or a text the game made).
Text* Label(GameObject* g, const std::string& s, int size, Color c = Color::White()) {
  Text* t = g->AddComponent<Text>();
  t->Localize(s);
  t->fontSize = size;
  t->color = c;
  return t;
}

// A top overlay that dims and blocks everything under it.
GameObject* Overlay(const char* name, int order) {
  GameObject* root = GameObject::Create(name);
  // The overlay outlives scene loads, so whoever opens one must destroy it: the platform for the
  // ad card, the form for its own view.
  GameObject::DontDestroyOnLoad(root);
  Canvas* canvas = root->AddComponent<Canvas>();
  canvas->referenceResolution = {1280, 720};
  canvas->sortingOrder = order;
  GameObject* dim = UI::CreateElement("Dim", root);
  dim->GetComponent<UIRect>()->Stretch();
  dim->AddComponent<Image>()->color = Color{0.02f, 0.02f, 0.06f, 0.88f};
  return root;
}

// The optional label hands back the button's text for callers that change it later, as Tick does
// with the countdown on the close button.
Button* MakeButton(GameObject* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, const std::string& text,
                   Ref<Text>* label = nullptr) {
  GameObject* g = Element(name, parent, anchor, pos, size);
  Backing(g, CardLook().button, Color{0.25f, 0.5f, 0.85f, 1});
  Button* b = g->AddComponent<Button>();
  GameObject* l = UI::CreateElement("Label", g);
  l->GetComponent<UIRect>()->Stretch();
  Text* t = Label(l, text, 30);
  if (label) *label = t;
  return b;
}

}  // namespace

// State shared by the platform, its consent manager and its consent forms. The latter two hold a
// plain pointer to it, and a form uses that pointer in its destructor, so a form has to go before
// the platform that made it.
struct LocalAdPlatform::Impl {
  struct Call {
    double at;
    const void* listener;
    const void* owner;  // a consent form, dropped with it
    // Only the pointer is stored, so the name must outlive the call; the callers pass string
    // literals.
    const char* what;   // its name, for a replay to check
    std::function<void()> fn;
  };
  // One ad type's card on its way: idle, loading until readyAt, then loaded or failed. Tick ends
  // the loading state and Show the loaded one.
  struct Slot {
    bool wanted = false;
    bool loading = false;
    bool loaded = false;
    double readyAt = 0;
    HouseCard card;
  };

  std::vector<Call> calls;
  bool initialized = false;
  bool enabled = false;
  Slot interstitial, rewarded;
  size_t nextCard = 0;

  Ref<GameObject> card;
  Ref<Button> close;
  Ref<Text> closeLabel;
  Ref<Text> countdown;
  int cardType = 0;
  double cardOpenedAt = 0;

  std::unique_ptr<ConsentManager> consent;
  // Forgotten while calls are being delivered: their remaining calls of that frame are dropped.
  bool delivering = false;
  std::vector<const void*> forgotten;

  // Queues fn for the first Tick at or after the delay, measured in unscaled time. Even with a
  // delay of 0 the listener is not called from inside the caller's own call. The listener and
  // owner are keys for Drop and are not used to make the call.
  void Later(double delay, const void* listener, const char* what, std::function<void()> fn,
             const void* owner = nullptr) {
    calls.push_back({Time::unscaledTime + delay, listener, owner, what, std::move(fn)});
  }
  // Removes the waiting calls of a listener or a consent form. During delivery the due calls have
  // already been moved out of the queue, where erasing cannot reach them, so the key is also noted
  // for Tick to check before each call.
  void Drop(const void* key) {
    std::erase_if(calls, [key](const Call& c) { return c.listener == key || c.owner == key; });
    if (delivering) forgotten.push_back(key);
  }
  // Any type other than rewarded video gives the interstitial slot, so callers must rule out
  // unknown types first.
  Slot& SlotOf(int type) { return type == kRewardedVideo ? rewarded : interstitial; }
  // Also discards a card that was loaded already: after a second Initialize a wanted type is not
  // available again until the delay has passed.
  void StartLoading(Slot& s, double delay) {
    s.loading = true;
    s.loaded = false;
    s.readyAt = Time::unscaledTime + delay;
  }
  // A card to show, or false when the game has none.
  bool PickCard(HouseCard& out) {
    std::vector<HouseCard> cards = Source() ? Source()() : std::vector<HouseCard>{};
    if (cards.empty()) return false;
    // Goes round the list: with 3 cards the picks are 0, 1, 2, 0. Both slots draw from the same
    // counter, so an interstitial and a reward card loaded one after the other differ if the list
    // holds more than one. The source is asked on each pick, so its list may change in between.
    out = cards[nextCard++ % cards.size()];
    return true;
  }
  // The kept answer, read from the file once: every consent query asks for it.
  std::optional<std::optional<ConsentRecord>> kept;
  // The outer optional tells whether the file has been read, the inner one whether it held an
  // answer. A missing or broken file is therefore remembered too, and its warning is logged once
  // rather than at each query.
  std::optional<ConsentRecord> Stored() {
    if (!kept) kept = ReadStored();
    return *kept;
  }
  // A missing file is the normal first run and passes silently; any other way to fail logs its
  // reason and counts as no answer, so the player is asked again. {"status":"PERSONALIZED"} is
  // accepted, while "UNKNOWN" or a number as the status is not.
  static std::optional<ConsentRecord> ReadStored() {
    const std::string path = Files::DataPath(kConsentFile);
    if (!Files::Exists(path)) return std::nullopt;
    auto askAgain = [&](const std::string& why) {
      Log::Warning("Consent file " + path + " " + why + "; the consent form asks again");
      return std::nullopt;
    };
    std::string reason;
    auto text = Files::ReadAll(path, kMaxConsentBytes, &reason);
    if (!text) return askAgain(reason);
    auto j = JsonText::Parse(*text, &reason);
    if (!j) return askAgain(reason);
    if (!j->is_object()) return askAgain("is not a JSON object");
    if (!j->contains("status")) return askAgain("has no member status");
    const nlohmann::json& v = (*j)["status"];
    ConsentRecord r;
    // Worked out anew rather than read from the file, so a player who moves to another time zone
    // gets the zone that fits.
    r.zone = LocalZone();
    r.status = v.is_string() ? StatusFrom(v.get<std::string>()) : ConsentStatus::Unknown;
    if (r.status == ConsentStatus::Unknown)
      return askAgain("has the member status " + JsonText::Shown(v) + ", not an answer of the form");
    // The zone is taken from the time zone each run; a stored one is only a note.
    if (j->contains("zone") && !((*j)["zone"].is_string() && KnownZone((*j)["zone"].get<std::string>())))
      Log::Warning("Consent file " + path + " has the member zone " + JsonText::Shown((*j)["zone"]) +
                   ", not a zone; the zone follows the time zone");
    return r;
  }
  void Store(const ConsentRecord& r) {
    nlohmann::json j = {{"status", Name(r.status)}, {"zone", Name(r.zone)}};
    // Set before the write, so the answer holds for the rest of this run even if the file cannot
    // be written; the next run then depends on what is on disk.
    kept = r;
    if (!Files::WriteAtomic(Files::DataPath(kConsentFile), j.dump() + "\n"))
      Log::Warning("The consent answer could not be kept");
  }
  // The kept answer, or, before there is one, a record of Unknown status that still carries the
  // zone.
  ConsentRecord Current() {
    if (auto s = Stored()) return *s;
    ConsentRecord r;
    r.zone = LocalZone();
    return r;
  }
};

// ─── Consent ────────────────────────────────────────────────────────────────────────────────

namespace {

class LocalConsentManager : public ConsentManager {
 public:
  explicit LocalConsentManager(LocalAdPlatform::Impl* impl) : impl_(impl) {}
  // The key and the setting are checked when the request is made, the record is read when the
  // answer is delivered, so a choice made during the wait is included. With a bad key and
  // advertising off, the key error is the one reported.
  void RequestConsentInfoUpdate(const std::string& appKey, ConsentInfoListener* listener) override {
    if (!listener) return;
    const bool keyOk = ValidAppKey(appKey);
    const bool off = BuildSettings::Get("ad_platform") == "off";
    impl_->Later(LocalAdPlatform::consentSeconds, listener, "ConsentInfo", [this, listener, keyOk, off] {
      if (!keyOk)
        listener->OnConsentInfoUpdateFailed({ConsentError::Inconsistent, "the application key is not 48 lower-case hexadecimal characters"});
      else if (off)
        listener->OnConsentInfoUpdateFailed({ConsentError::Networking, "advertising is off (the ad_platform setting)"});
      else
        listener->OnConsentInfoUpdated(impl_->Current());
    });
  }
  // Asks until there is a usable answer, whichever it is: a refusal is stored as NonPersonalized
  // and ends the asking too. With advertising off there is nothing to ask for.
  bool ShouldShowConsentDialog() override { return BuildSettings::Get("ad_platform") != "off" && !impl_->Stored(); }
  ConsentZone Zone() override { return LocalZone(); }
  ConsentStatus Status() override { return impl_->Current().status; }
  // Has a value even before the player has answered, then with Unknown status;
  // ShouldShowConsentDialog tells whether an answer exists.
  std::optional<ConsentRecord> Consent() override { return impl_->Current(); }

 private:
  LocalAdPlatform::Impl* impl_;
};

// One consent question. Its queued calls capture this and name the form as their owner, so that
// the destructor can drop them. Load must have been delivered before a Show works, and the answer
// is stored before the listener hears that the form closed.
class LocalConsentForm : public ConsentForm {
 public:
  LocalConsentForm(LocalAdPlatform::Impl* impl, ConsentFormListener* listener) : impl_(impl), listener_(listener) {}
  // Dropping the calls keeps a later Tick from running one on a form that is gone. The view goes
  // too, since its buttons call Answer on this form.
  ~LocalConsentForm() override {
    impl_->Drop(this);
    if (GameObject* g = view_.Get()) Destroy(g);
  }
  void Load() override {
    // loaded_ changes when the call is delivered, not when Load returns, so IsLoaded stays false
    // for the wait. The listener is tested inside, so a form without one still becomes loaded.
    impl_->Later(LocalAdPlatform::consentSeconds, listener_, "ConsentFormLoaded", [this] {
      loaded_ = true;
      if (listener_) listener_->OnConsentFormLoaded();
    }, this);
  }
  bool IsLoaded() const override { return loaded_; }
  bool IsShowing() const override { return static_cast<bool>(view_); }
  void ShowAsDialog() override { Show(false); }
  void ShowAsActivity() override { Show(true); }

 private:
  void Show(bool fullScreen) {
    // Too early a Show is answered by a queued error and opens nothing. A Show while the form is
    // already open does nothing and sends no call.
    if (!loaded_) {
      impl_->Later(0, listener_, "ConsentFormError", [this] {
        if (listener_) listener_->OnConsentFormError("the consent form is not loaded");
      }, this);
      return;
    }
    if (view_) return;
    GameObject* root = Overlay("ConsentForm", kTopOrder + 1);
    view_ = root;
    // Both sizes fit the overlay's 1280 by 720 reference area; everything on the panel is laid out
    // from this width.
    const Vec2 size = fullScreen ? Vec2{1200, 680} : Vec2{860, 520};
    GameObject* panel = Element("Panel", root, {0.5f, 0.5f}, {0, 0}, size);
    Backing(panel, CardLook().panel, Color{0.16f, 0.17f, 0.26f, 1});
    Label(Element("Title", panel, {0.5f, 1}, {0, -60}, {size.x - 80, 70}), N_("Your privacy"), 48, Color{1, 0.86f, 0.35f, 1});
    Label(Element("Text", panel, {0.5f, 0.5f}, {0, 40}, {size.x - 100, 220}),
          N_("Between levels Velmora shows cards of its own, and a card you choose to watch can earn you "
             "extras. May we pick them from how you play (personalised), or use only what is necessary?"),
          28);
    // The two buttons keep a gap of 40 at either size. At width 860 the centres are at -205 and
    // 205 and each button is 370 wide; at 1200 they are at -290 and 290 with 540.
    Button* yes = MakeButton(panel, "Personalised", {0.5f, 0}, {-size.x / 4 + 10, 80}, {size.x / 2 - 60, 84},
                             N_("Personalised"));
    Button* no = MakeButton(panel, "OnlyNecessary", {0.5f, 0}, {size.x / 4 - 10, 80}, {size.x / 2 - 60, 84},
                            N_("Only necessary"));
    yes->onClick.Subscribe(root, [this] { Answer(ConsentStatus::Personalized); });
    no->onClick.Subscribe(root, [this] { Answer(ConsentStatus::NonPersonalized); });
    impl_->Later(0, listener_, "ConsentFormOpened", [this] {
      if (listener_) listener_->OnConsentFormOpened();
    }, this);
  }
  // Stores first, so a listener that queries the consent manager from its closed call already sees
  // the new status. The record is copied into the call and arrives at a coming Tick.
  void Answer(ConsentStatus status) {
    ConsentRecord r;
    r.status = status;
    r.zone = LocalZone();
    impl_->Store(r);
    if (GameObject* g = view_.Get()) Destroy(g);
    impl_->Later(0, listener_, "ConsentFormClosed", [this, r] {
      if (listener_) listener_->OnConsentFormClosed(r);
    }, this);
  }

  LocalAdPlatform::Impl* impl_;
  ConsentFormListener* listener_;
  bool loaded_ = false;
  Ref<GameObject> view_;
};

}  // namespace

// ─── The platform ───────────────────────────────────────────────────────────────────────────

LocalAdPlatform::LocalAdPlatform() : impl_(std::make_unique<Impl>()) {
  // Made after Impl because the manager needs its address; Impl owns the manager, so the two go
  // together.
  impl_->consent = std::make_unique<LocalConsentManager>(impl_.get());
}

LocalAdPlatform::~LocalAdPlatform() {
  // The card is kept across scene loads and its buttons call back into this platform, so it must
  // not outlive it.
  if (GameObject* g = impl_->card.Get()) Destroy(g);
}

ConsentManager& LocalAdPlatform::Consent() { return *impl_->consent; }

std::unique_ptr<ConsentForm> LocalAdPlatform::MakeConsentForm(ConsentFormListener* listener) {
  return std::make_unique<LocalConsentForm>(impl_.get(), listener);
}

void LocalAdPlatform::Initialize(const std::string& appKey, int typeMask, const ConsentRecord&) {
  Initialize(appKey, typeMask, true);
}

// Decides whether cards may load, then starts the loads. The consent argument of either overload
// has no effect here. When advertising is off the wanted slots still start loading, so the
// listener gets its failed-to-load call from Tick instead of silence.
void LocalAdPlatform::Initialize(const std::string& appKey, int typeMask, bool) {
  Impl& s = *impl_;
  s.initialized = true;
  // The key itself is never written to the log.
  if (!ValidAppKey(appKey)) {
    Log::Warning("Advertising is off: the ad_app_key setting is not 48 lower-case hexadecimal characters");
    s.enabled = false;
  } else if (BuildSettings::Get("ad_platform") == "off") {
    Log::Info("Advertising is off: the ad_platform setting is off");
    s.enabled = false;
  } else {
    s.enabled = true;
  }
  // All bits of a type must be set, since the interstitial code 3 has two: a mask of 1 asks for
  // nothing, 3 for interstitials, 131 (3 | 128) for both.
  s.interstitial.wanted = (typeMask & kInterstitial) == kInterstitial;
  s.rewarded.wanted = (typeMask & kRewardedVideo) == kRewardedVideo;
  for (Impl::Slot* slot : {&s.interstitial, &s.rewarded})
    if (slot->wanted) s.StartLoading(*slot, loadSeconds);
}

double LocalAdPlatform::PredictedEcpm(int) { return 0; }  // the game's own cards earn nothing

bool LocalAdPlatform::IsLoaded(int type) {
  if (type != kInterstitial && type != kRewardedVideo) return false;
  return impl_->SlotOf(type).loaded;
}

// Opens the loaded card as an overlay and queues the shown call. The listener is taken at the time
// of the event and used as the key of the queued call, so Forget can still drop it. Tick runs the
// card from here on, and CloseCard or the end of the reward time takes it down.
bool LocalAdPlatform::Show(int type) {
  Impl& s = *impl_;
  const bool rewardedType = type == kRewardedVideo;
  auto failed = [&] {
    if (rewardedType) {
      RewardedVideoListener* l = rewardedListener_;
      s.Later(0, l, "RewardedVideoShowFailed", [l] {
        if (l) l->OnRewardedVideoShowFailed();
      });
    } else {
      InterstitialListener* l = interstitialListener_;
      s.Later(0, l, "InterstitialShowFailed", [l] {
        if (l) l->OnInterstitialShowFailed();
      });
    }
    return false;
  };
  if (type != kInterstitial && type != kRewardedVideo) return false;
  Impl::Slot& slot = s.SlotOf(type);
  // One card at a time, whatever its type: a reward card is refused while an interstitial is open,
  // and its slot stays loaded for a later try.
  if (!slot.loaded || s.card) return failed();
  // The slot is now neither loaded nor loading, so Tick leaves slot.card alone while it is read
  // below. The next load starts when this card goes.
  slot.loaded = false;

  GameObject* root = Overlay("AdCard", kTopOrder);
  s.card = root;
  s.cardType = type;
  s.cardOpenedAt = Time::unscaledTime;
  GameObject* panel = Element("Panel", root, {0.5f, 0.5f}, {0, 0}, {900, 560});
  Backing(panel, CardLook().panel, Color{0.16f, 0.17f, 0.26f, 1});
  Button* body = panel->AddComponent<Button>();
  Label(Element("Kind", panel, {0.5f, 1}, {0, -34}, {800, 36}), rewardedType ? N_("Reward card") : N_("Velmora card"), 24,
        Color{0.75f, 0.78f, 0.9f, 1});
  Label(Element("Title", panel, {0.5f, 1}, {0, -92}, {800, 70}), slot.card.title, 46, Color{1, 0.86f, 0.35f, 1});
  if (!slot.card.image.empty())
    if (const Sprite* sp = Assets::GetSprite(slot.card.image)) {
      GameObject* pic = Element("Picture", panel, {0.5f, 0.5f}, {0, 40}, {180, 180});
      Image* img = pic->AddComponent<Image>();
      img->sprite = sp;
      img->preserveAspect = true;
      // The picture lies on the panel, which is itself the button for clicks on the card; left out
      // of raycasts, it does not take those presses.
      img->raycastTarget = false;
    }
  Label(Element("Text", panel, {0.5f, 0.5f}, {0, -110}, {800, 100}), slot.card.text, 30);
  Ref<Text> closeLabel;
  Button* close = MakeButton(panel, "Close", {0.5f, 0}, {0, 60}, {300, 76}, rewardedType ? N_("Skip") : N_("Close"), &closeLabel);
  s.close = close;
  s.closeLabel = closeLabel;
  if (rewardedType) {
    GameObject* c = Element("Countdown", panel, {1, 1}, {-90, -40}, {160, 50});
    s.countdown = Label(c, "", 30, Color{0.6f, 1, 0.6f, 1});
  } else {
    // An interstitial starts with its button locked, and Tick unlocks it after closableAfter
    // seconds. The reward card's button is not locked here: it can be skipped, at the cost of the
    // reward.
    close->interactable = false;
  }
  close->onClick.Subscribe(root, [this] { CloseCard(); });
  body->onClick.Subscribe(root, [this, rewardedType] {
    if (rewardedType) {
      RewardedVideoListener* l = rewardedListener_;
      impl_->Later(0, l, "RewardedVideoClicked", [l] {
        if (l) l->OnRewardedVideoClicked();
      });
    } else {
      InterstitialListener* l = interstitialListener_;
      impl_->Later(0, l, "InterstitialClicked", [l] {
        if (l) l->OnInterstitialClicked();
      });
    }
  });

  if (rewardedType) {
    RewardedVideoListener* l = rewardedListener_;
    s.Later(0, l, "RewardedVideoShown", [l] {
      if (l) l->OnRewardedVideoShown();
    });
  } else {
    InterstitialListener* l = interstitialListener_;
    s.Later(0, l, "InterstitialShown", [l] {
      if (l) l->OnInterstitialShown();
    });
  }
  return true;
}

GameObject* LocalAdPlatform::Card() const { return impl_->card.Get(); }
GameObject* LocalAdPlatform::CloseControl() const { return impl_->close ? impl_->close->gameObject() : nullptr; }

// For an interstitial this follows the button state set by Tick, so it turns true with the first
// Tick after the waiting time, not at the exact moment.
bool LocalAdPlatform::CardClosable() const {
  return impl_->card && impl_->close && impl_->close->interactable;
}

bool LocalAdPlatform::CardRewarded() const { return impl_->card && impl_->cardType == kRewardedVideo; }

// Closing by hand. A reward card closed this way reports closed with false and no finished call;
// the full reward is reported by Tick when the time runs out. Returns false, changing nothing, if
// no card is open or its button is still locked.
bool LocalAdPlatform::CloseCard() {
  Impl& s = *impl_;
  if (!CardClosable()) return false;
  Destroy(s.card.Get());
  // Cleared at once, so a second close in the same frame finds no card and queues no second call.
  // cardType is left as it was, because the lines below still need it.
  s.card = nullptr;
  if (s.cardType == kRewardedVideo) {
    RewardedVideoListener* l = rewardedListener_;
    s.Later(0, l, "RewardedVideoClosed", [l] {
      if (l) l->OnRewardedVideoClosed(false);
    });
  } else {
    InterstitialListener* l = interstitialListener_;
    s.Later(0, l, "InterstitialClosed", [l] {
      if (l) l->OnInterstitialClosed();
    });
  }
  s.StartLoading(s.SlotOf(s.cardType), loadSeconds);
  return true;
}

// Drops the queued calls and empties the slots, so that neither a waiting call nor a later event
// reaches the listener.
void LocalAdPlatform::Forget(const void* listener) {
  impl_->Drop(listener);
  if (interstitialListener_ == listener) interstitialListener_ = nullptr;
  if (rewardedListener_ == listener) rewardedListener_ = nullptr;
}

// The order matters: a card opened by a loaded call below, or a reward that runs out, queues its
// calls before the due ones are gathered, so they go out in this same Tick.
void LocalAdPlatform::Tick() {
  Impl& s = *impl_;
  const double now = Time::unscaledTime;

  for (Impl::Slot* slot : {&s.interstitial, &s.rewarded}) {
    if (!slot->loading || now < slot->readyAt) continue;
    // Cleared before the listener is called, so each load reports once. Loaded calls go to the
    // listener directly, not through the queue.
    slot->loading = false;
    const bool interstitial = slot == &s.interstitial;
    // With advertising off no card is picked, so the rotation does not move and the load counts as
    // failed.
    const bool ok = s.enabled && s.PickCard(slot->card);
    slot->loaded = ok;
    if (interstitial) {
      InterstitialListener* l = interstitialListener_;
      if (l) replay::Note(replay::Channel::Ad, ok ? "InterstitialLoaded" : "InterstitialFailedToLoad");
      if (l) ok ? l->OnInterstitialLoaded(false) : l->OnInterstitialFailedToLoad();
    } else {
      RewardedVideoListener* l = rewardedListener_;
      if (l) replay::Note(replay::Channel::Ad, ok ? "RewardedVideoLoaded" : "RewardedVideoFailedToLoad");
      if (l) ok ? l->OnRewardedVideoLoaded(false) : l->OnRewardedVideoFailedToLoad();
    }
    // Switched off, nothing ever loads; otherwise the game may have a card later.
    if (!ok && s.enabled) s.StartLoading(*slot, retrySeconds);
  }

  if (s.card) {
    const double shown = now - s.cardOpenedAt;
    if (s.cardType == kInterstitial) {
      // The seconds left are rounded up: with 2.3 s to go the button reads 3. Before it unlocks
      // the rest is above 0, so the countdown does not show 0.
      const bool closable = shown >= closableAfter;
      if (s.close) s.close->interactable = closable;
      if (s.closeLabel)
        s.closeLabel->text = closable ? _("Close")
                                      // TRANSLATORS: a card's close button, before it can be pressed.
                                      : Printf(_("Close in %d"), static_cast<int>(std::ceil(closableAfter - shown)));
    } else {
      // A reward card ends by itself once its time is up, without a press on its button; the next
      // reward card then starts loading just as after CloseCard.
      const double left = rewardSeconds - shown;
      if (s.countdown) s.countdown->text = left > 0 ? std::to_string(static_cast<int>(std::ceil(left))) + " s" : "";
      if (left <= 0) {
        Destroy(s.card.Get());
        s.card = nullptr;
        RewardedVideoListener* l = rewardedListener_;
        s.Later(0, l, "RewardedVideoFinished", [l] {
          if (l) {
            l->OnRewardedVideoFinished(1, "reward");
            l->OnRewardedVideoClosed(true);
          }
        });
        s.StartLoading(s.rewarded, loadSeconds);
      }
    }
  }

  // Calls made while delivering wait for the next frame.
  std::vector<Impl::Call> due;
  for (auto it = s.calls.begin(); it != s.calls.end();) {
    if (it->at <= now) {
      due.push_back(std::move(*it));
      it = s.calls.erase(it);
    } else {
      ++it;
    }
  }
  s.delivering = true;
  for (auto& c : due) {
    bool dropped = false;
    // Checked anew before each call, as the one before may have forgotten a listener or destroyed
    // a form. If two calls are due to one listener and the first makes it forgotten, the second is
    // skipped and leaves no replay note.
    for (const void* f : s.forgotten) dropped = dropped || f == c.listener || f == c.owner;
    if (dropped) continue;
    replay::Note(replay::Channel::Ad, c.what);
    c.fn();
  }
  s.delivering = false;
  // The keys are plain addresses, which a new object may get again, so they must not last beyond
  // this delivery.
  s.forgotten.clear();
}

}  // namespace velmora::ads
