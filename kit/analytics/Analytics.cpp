/*
 * Keeps the SDK's settings and logged events in memory, in one SdkState guarded by one mutex. Each
 * public call locks it briefly, while a dependency check runs its continuation on its own thread
 * without the lock, so the continuation may call back into the SDK. Those threads are kept until
 * WaitForPendingChecks, Reset or the end of the program joins them.
 */
#include "kit/analytics/Analytics.h"

#include <mutex>
#include <thread>

namespace Tarnwick::Analytics {
namespace {

struct SdkState {
  std::mutex mutex;
  DependencyStatus checkResult = DependencyStatus::Available;
  bool collection = false;
  std::map<std::string, std::string, std::less<>> properties;
  std::string userId;
  std::chrono::seconds sessionTimeout{1800};
  std::vector<std::string> events;
  std::vector<std::thread> checks;
  // Destroying a thread that is still joinable would terminate the program. The members outlive
  // this body, so a continuation that is still running can use the mutex.
  ~SdkState() {
    for (auto& t : checks)
      if (t.joinable()) t.join();
  }
};

SdkState& S() {
  static SdkState s;
  return s;
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

void AnalyticsSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
  std::lock_guard lock(S().mutex);
  // Copied when the check starts, so a later SetCheckResultForTests affects only later checks.
  DependencyStatus result = S().checkResult;
  S().checks.emplace_back([result, continuation = std::move(continuation)] {
    if (continuation) continuation(result);
  });
}

void AnalyticsSdk::WaitForPendingChecks() {
  std::vector<std::thread> checks;
  {
    std::lock_guard lock(S().mutex);
    // Takes the threads out under the lock but joins them without it. A continuation that calls a
    // setter needs the mutex, so joining while holding it would deadlock.
    checks.swap(S().checks);
  }
  for (auto& t : checks) t.join();
}

void AnalyticsSdk::SetCheckResultForTests(DependencyStatus status) {
  std::lock_guard lock(S().mutex);
  S().checkResult = status;
}

void AnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) {
  std::lock_guard lock(S().mutex);
  S().collection = enabled;
}

bool AnalyticsSdk::CollectionEnabled() {
  std::lock_guard lock(S().mutex);
  return S().collection;
}

void AnalyticsSdk::SetUserProperty(std::string_view name, std::string_view value) {
  std::lock_guard lock(S().mutex);
  S().properties[std::string(name)] = std::string(value);
}

std::string AnalyticsSdk::UserProperty(std::string_view name) {
  std::lock_guard lock(S().mutex);
  // The map's std::less<> lets it be searched by string_view without building a string.
  auto it = S().properties.find(name);
  return it == S().properties.end() ? std::string() : it->second;
}

void AnalyticsSdk::SetUserId(std::string_view id) {
  std::lock_guard lock(S().mutex);
  S().userId = std::string(id);
}

std::string AnalyticsSdk::UserId() {
  std::lock_guard lock(S().mutex);
  return S().userId;
}

void AnalyticsSdk::SetSessionTimeoutDuration(std::chrono::seconds timeout) {
  std::lock_guard lock(S().mutex);
  S().sessionTimeout = timeout;
}

std::chrono::seconds AnalyticsSdk::SessionTimeout() {
  std::lock_guard lock(S().mutex);
  return S().sessionTimeout;
}

void AnalyticsSdk::LogEvent(std::string_view name) {
  std::lock_guard lock(S().mutex);
  // Events logged while collection is off are dropped, not kept for later.
  if (S().collection) S().events.emplace_back(name);
}

std::vector<std::string> AnalyticsSdk::LoggedEvents() {
  std::lock_guard lock(S().mutex);
  return S().events;
}

void AnalyticsSdk::Reset() {
  // Runs first, so a continuation already started cannot write its settings after they are
  // cleared, and without the lock, which the wait takes itself.
  WaitForPendingChecks();
  std::lock_guard lock(S().mutex);
  S().checkResult = DependencyStatus::Available;
  S().collection = false;
  S().properties.clear();
  S().userId.clear();
  S().sessionTimeout = std::chrono::seconds(1800);
  S().events.clear();
}

}  // namespace Tarnwick::Analytics
