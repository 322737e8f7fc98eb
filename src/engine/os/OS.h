#pragma once
// Operating-system services: external addresses, background and quit, device identifiers.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class OS {
 public:
  // Hands an http, https, mailto, appstream or market address to the desktop's opener (xdg-open), as one
  // argument and without a shell, and returns at once; the game keeps running. Any other
  // scheme, an empty address or one with control characters is refused with a warning and
  // false. A failure to start the opener is a warning and false; one that starts but fails
  // (exec error, non-zero exit) is a warning when it is reaped, by a later call of
  // OpenURL or ReapChildren (the system's frame calls it).
  static bool OpenURL(std::string_view address);
  // The same, and once the opener has ended: done(true) when it opened the address, done(false)
  // when it failed. Not called when OpenURL answers false.
  static bool OpenURL(std::string_view address, std::function<void(bool opened)> done);
  // Why OpenURL would refuse the address, or empty when it would hand it over.
  static std::string AddressProblem(std::string_view address);
  // Collects finished openers without waiting; logs failed ones.
  static void ReapChildren();
  // The program OpenURL starts ("xdg-open", looked up in PATH). Tests point it elsewhere.
  static void SetUrlOpener(std::string program);

  // App::MoveToBackground: minimises the game window (headless: only the log line
  // "Moving to the background").
  static void MoveTaskToBack();
  // Ends the app after the current frame.
  static void Quit();

  // A stable id for this install's machine, app-scoped: SHA-256 of "velmora:" + the
  // machine id (/etc/machine-id, else /var/lib/dbus/machine-id) as 64 lowercase hex digits.
  // The raw machine id never leaves this call. Without a machine id: a random id kept in the
  // data folder ("device_id"), hashed the same way.
  static std::string DeviceUniqueIdentifier();
  // A random UUID v4, created once and kept in the data folder ("advertising_id").
  static std::string AdvertisingIdentifier();
  // The advertising id as the ad code asks for it: answered on the main thread in a later
  // frame with (id, trackingEnabled, error text); error is empty on success.
  using AdvertisingIdCallback = std::function<void(const std::string& id, bool trackingEnabled,
                                                   const std::string& error)>;
  static void RequestAdvertisingIdentifier(AdvertisingIdCallback callback);
  // Answers the pending requests (OSSystem's frame call).
  static void AnswerPendingRequests();

  // Tests: waits until every started opener has ended and reaps it.
  static void WaitForChildrenForTests();
  // Tests: where machine ids are read from (default the two system paths).
  static void SetMachineIdPathsForTests(std::vector<std::string> paths);
  // Forgets the opener override and pending requests (a fresh engine).
  static void Reset();
};

}  // namespace velmora
