/*
 * Keeps scene builders by name and an ordered build list, and turns load requests into engine
 * calls. An index is first looked up in the build list, then the name must have a builder; either
 * failure logs an error and asks nothing of the engine. Load and LoadAsync hand over a request,
 * LoadAsync with a shared state the caller can watch, while LoadNow has the engine load at once.
 * BuildRegisteredScene runs the builder on the scene it is given.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <map>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {
namespace {

struct Registry {
  // The transparent comparison lets a string_view be looked up without building a string.
  std::map<std::string, Scenes::Builder, std::less<>> builders;
  std::vector<std::string> buildList;
};

Registry& R() {
  static Registry r;
  return r;
}

}  // namespace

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
  // NameAt gives an empty string for an index out of range, so an empty entry in the list is
  // refused as well.
  if (!Scenes::NameAt(buildIndex).empty()) return true;
  Log::Error("Cannot load scene: invalid build index " + std::to_string(buildIndex));
  return false;
}
}  // namespace

void Scenes::Load(std::string_view name) {
  if (CheckLoadable(name)) Engine::Get().RequestLoad(std::string(name), nullptr, false);
}

void Scenes::Load(int buildIndex) {
  if (CheckIndex(buildIndex)) Load(NameAt(buildIndex));
}

namespace {
AsyncLoad FailedLoad() {
  auto state = std::make_shared<AsyncLoadState>();
  // Done is set as well as failed, so a caller waiting for done is released at once.
  state->done = state->failed = true;
  return AsyncLoad(state);
}
}  // namespace

AsyncLoad Scenes::LoadAsync(std::string_view name) {
  if (!CheckLoadable(name)) return FailedLoad();
  auto state = std::make_shared<AsyncLoadState>();
  Engine::Get().RequestLoad(std::string(name), state, true);
  return AsyncLoad(state);
}

AsyncLoad Scenes::LoadAsync(int buildIndex) {
  if (!CheckIndex(buildIndex)) return FailedLoad();
  return LoadAsync(NameAt(buildIndex));
}

void Scenes::LoadNow(std::string_view name) {
  if (CheckLoadable(name)) Engine::Get().LoadSceneNow(std::string(name));
}

const Scene& Scenes::Active() { return *Engine::Get().ActiveScene(); }

// Used by the engine to build a scene.
bool BuildRegisteredScene(Scene& scene) {
  auto it = R().builders.find(scene.name);
  if (it == R().builders.end()) return false;
  it->second(scene);
  return true;
}

}  // namespace engine
