/*
 * Maps scene names to builder functions and swaps the active scene. Load and LoadAsync check the
 * name and queue a request; RunDue later takes the due ones and passes each to LoadNow, which
 * destroys the outgoing objects, installs a fresh Scene and runs its builder. Objects in the
 * persistent scene are passed over. Loading by index first turns the index into a name through the
 * build list.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <map>

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "internal/EngineAccess.h"
#include "internal/SceneLoading.h"

namespace engine {
namespace {

// The two tables are independent: builders decides whether a name can be loaded, buildList only
// gives names their index.
struct Registry {
  std::map<std::string, Scenes::Builder, std::less<>> builders;
  std::vector<std::string> buildList;
};

Registry& R() {
  static Registry r;
  return r;
}

}  // namespace

// Registering a name again replaces its builder.
void Scenes::Register(std::string name, Builder builder) { R().builders[std::move(name)] = std::move(builder); }

bool Scenes::IsRegistered(std::string_view name) { return R().builders.find(name) != R().builders.end(); }

void Scenes::SetBuildList(std::vector<std::string> names) { R().buildList = std::move(names); }

int Scenes::BuildCount() { return static_cast<int>(R().buildList.size()); }

std::string Scenes::NameAt(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= BuildCount()) return {};
  return R().buildList[static_cast<size_t>(buildIndex)];
}

int Scenes::IndexOf(std::string_view name) {
  auto& l = R().buildList;
  auto it = std::find(l.begin(), l.end(), name);
  return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

namespace {
bool CheckLoadable(std::string_view name) {
  if (Scenes::IsRegistered(name)) return true;
  Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the build list");
  return false;
}
bool CheckIndex(int buildIndex) {
  // NameAt returns an empty string when out of range, so an empty entry in the list counts as
  // invalid too.
  if (!Scenes::NameAt(buildIndex).empty()) return true;
  Log::Error("Cannot load scene: invalid build index " + std::to_string(buildIndex));
  return false;
}
}  // namespace

void Scenes::Load(std::string_view name) {
  if (CheckLoadable(name)) internal::SceneLoading::Request(std::string(name), nullptr, false);
}

void Scenes::Load(int buildIndex) {
  if (CheckIndex(buildIndex)) Load(NameAt(buildIndex));
}

namespace {
AsyncLoad FailedLoad() {
  auto state = std::make_shared<AsyncLoadState>();
  // Also marked done, so that a caller waiting for the end of the load doesn't wait forever.
  state->done = state->failed = true;
  return AsyncLoad(state);
}
}  // namespace

AsyncLoad Scenes::LoadAsync(std::string_view name) {
  if (!CheckLoadable(name)) return FailedLoad();
  // Shared by the queued request and the returned object, which is how the caller sees the
  // progress RunDue writes.
  auto state = std::make_shared<AsyncLoadState>();
  internal::SceneLoading::Request(std::string(name), state, true);
  return AsyncLoad(state);
}

AsyncLoad Scenes::LoadAsync(int buildIndex) {
  if (!CheckIndex(buildIndex)) return FailedLoad();
  return LoadAsync(NameAt(buildIndex));
}

void Scenes::LoadNow(std::string_view name) {
  // Skips the queue: objects outside the persistent scene, the caller's own included, are
  // destroyed before this returns.
  if (CheckLoadable(name)) internal::SceneLoading::LoadNow(std::string(name));
}

// The reference holds only until the next load or Reset, which replace the Scene object.
const Scene& Scenes::Active() { return *internal::SceneLoading::Active(); }

namespace {

bool BuildRegisteredScene(Scene& scene) {
  auto it = R().builders.find(scene.name);
  if (it == R().builders.end()) return false;
  it->second(scene);
  return true;
}

struct PendingLoad {
  std::string name;
  std::shared_ptr<AsyncLoadState> async;
  int frameEndsToSkip = 0;  // async loads let at least one frame end pass first
};

struct Loading {
  std::unique_ptr<Scene> active = std::make_unique<Scene>();
  Scene persistent;
  uint32_t serial = 0;
  std::vector<PendingLoad> loads;
  Loading() {
    persistent.name = "KeepAcrossLoads";
    persistent.persistent = true;
  }
};

Loading& L() {
  static Loading* l = new Loading();  // never freed: objects keep pointers to its scenes
  return *l;
}

}  // namespace

namespace internal::SceneLoading {

Scene* Active() { return L().active.get(); }
Scene* Persistent() { return &L().persistent; }


void Request(std::string name, std::shared_ptr<AsyncLoadState> async, bool nextFrame) {
  L().loads.push_back({std::move(name), std::move(async), nextFrame ? 1 : 0});
}

void LoadNow(const std::string& name) {
  Loading& l = L();
  // Everything of the outgoing scene goes, except what is kept across loads. Destruction
  // callbacks may make new objects in the outgoing scene: they go too, in a further pass.
  std::vector<Ref<SceneObject>> doomed;
  // A plain unload takes two passes: the first destroys the roots, the second finds none and
  // leaves the loop.
  constexpr int kMaxPasses = 16;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    // Only roots are gathered, as children go with their parents. They are held by Ref because
    // destroying one root may also destroy another on the list.
    doomed.clear();
    for (auto& o : EngineAccess::Objects())
      if (o->GetScene() != &l.persistent && !o->GetTransform().Parent()) doomed.emplace_back(o.get());
    if (doomed.empty()) break;
    for (auto& r : doomed)
      if (SceneObject* o = r.Get()) EngineAccess::DestroyNow(*o);
  }
  // Kept alive to the end of the function: leftover objects are recognised by its address, and the
  // error message uses its name.
  auto outgoing = std::move(l.active);
  l.active = std::make_unique<Scene>();
  // Only an endless chain of objects made on destruction gets here; they must not keep
  // pointing at the outgoing scene.
  bool moved = false;
  for (auto& o : EngineAccess::Objects())
    if (o->GetScene() == outgoing.get()) {
      EngineAccess::MoveToScene(*o, l.active.get());
      moved = true;
    }
  if (moved) Log::Error("Objects made while the scene " + outgoing->name + " unloaded were moved into " + name);
  l.active->name = name;
  l.active->buildIndex = Scenes::IndexOf(name);
  // Rises with every load, so two loads of the same scene can be told apart.
  l.active->serial = ++l.serial;
  {
    // Objects under construction stay inactive, so the builder can finish the scene before
    // creation callbacks run.
    EngineAccess::BeginConstruction();
    BuildRegisteredScene(*l.active);
    EngineAccess::EndConstruction();
  }
  Log::Info("Loaded scene " + name);
}

void RunDue() {
  // Due loads run in the order they were asked for; async ones wait for one more frame end.
  Loading& l = L();
  // Due loads leave the queue before any of them runs, since builders and destruction callbacks
  // may request more loads. Those wait for the next RunDue.
  std::vector<PendingLoad> due;
  for (auto& load : l.loads) {
    // An async load starts at 1: the first call finds 1 > 0, lowers it to 0 and reports 0.9; the
    // second finds 0 and runs it. Other loads start at 0 and run on the first call.
    if (load.frameEndsToSkip-- > 0) {
      if (load.async) load.async->progress = 0.9f;
    } else {
      due.push_back(std::move(load));
    }
  }
  std::erase_if(l.loads, [](const PendingLoad& l) { return l.name.empty(); });
  // If several loads are due they all run, and the last one stays active.
  for (auto& load : due) {
    LoadNow(load.name);
    if (load.async) {
      load.async->progress = 1.f;
      load.async->done = true;
    }
  }
}

void Reset() {
  // Registered builders, the build list and the persistent scene are kept.
  L().loads.clear();
  L().active = std::make_unique<Scene>();
  L().serial = 0;
}

}  // namespace internal::SceneLoading

// Counts waiting requests only; those RunDue is carrying out have already left the queue.
bool Scenes::IsLoading() { return !L().loads.empty(); }

}  // namespace engine
