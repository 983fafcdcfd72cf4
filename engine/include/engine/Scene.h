// Scenes built by registered builder functions, a build list with indices, and loading.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Scene {
  std::string name;
  int buildIndex = -1;
  uint32_t serial = 0;      // grows with every load, so a reloaded scene is a new scene
  bool persistent = false;  // the bucket of objects kept across loads
};

struct AsyncLoadState {
  bool done = false;
  bool failed = false;  // the scene could not be loaded; done at once, nothing changed
  float progress = 0;
};

// Reports on an asynchronous load; the load finishes on a later frame.
class AsyncLoad {
 public:
  AsyncLoad() = default;
  explicit AsyncLoad(std::shared_ptr<AsyncLoadState> s) : s_(std::move(s)) {}
  bool IsDone() const { return s_ && s_->done; }
  float Progress() const { return s_ ? s_->progress : 0.f; }
  // A load that cannot happen (unknown scene) is done at once and failed, so nobody waits for it.
  bool Failed() const { return s_ && s_->failed; }

 private:
  std::shared_ptr<AsyncLoadState> s_;
};

class Scenes {
 public:
  using Builder = std::function<void(Scene&)>;

  static void Register(std::string name, Builder builder);
  static bool IsRegistered(std::string_view name);
  static void SetBuildList(std::vector<std::string> names);
  static int BuildCount();
  // Name at a build index, or "" when out of range.
  static std::string NameAt(int buildIndex);
  static int IndexOf(std::string_view name);

  // Loads replace the active scene at the end of the current frame.
  static void Load(std::string_view name);
  static void Load(int buildIndex);
  static AsyncLoad LoadAsync(std::string_view name);
  static AsyncLoad LoadAsync(int buildIndex);
  // Replaces the active scene right now (start-up, tests).
  static void LoadNow(std::string_view name);

  static const Scene& Active();
  // Whether a load has been asked for and has not happened yet.
  static bool IsLoading();
};

}  // namespace engine
