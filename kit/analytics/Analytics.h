// The kit's mobile analytics SDK: a dependency check that completes asynchronously (its
// continuation runs on a worker thread), the collection switch, user properties, the user
// identifier and the session time-out. Events are logged by name, with no parameters.
// Every call is safe from any thread.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Tarnwick::Analytics {

enum class DependencyStatus {
  Available = 0,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

// The predefined user property that names how the user signed up.
constexpr const char* kUserPropertySignUpMethod = "sign_up_method";

class AnalyticsSdk {
 public:
  // Checks (and repairs) what the SDK needs; `continuation` receives the result on a worker
  // thread once the check completes. Returns at once.
  static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation);
  // Waits until every continuation started so far has finished (tests, shutdown).
  static void WaitForPendingChecks();
  // What the check reports; Available unless a test says otherwise.
  static void SetCheckResultForTests(DependencyStatus status);

  static void SetAnalyticsCollectionEnabled(bool enabled);
  static bool CollectionEnabled();
  static void SetUserProperty(std::string_view name, std::string_view value);
  static std::string UserProperty(std::string_view name);
  static void SetUserId(std::string_view id);
  static std::string UserId();
  static void SetSessionTimeoutDuration(std::chrono::seconds timeout);
  static std::chrono::seconds SessionTimeout();
  // Logged while collection is enabled.
  static void LogEvent(std::string_view name);
  static std::vector<std::string> LoggedEvents();

  static void Reset();
};

}  // namespace Tarnwick::Analytics
