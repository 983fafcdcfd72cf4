// The engine's object bookkeeping as scene objects, components, templates and scene loading use
// it: engine internals, not for game code.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace engine::internal {

struct EngineAccess {
  static Engine& E() { return Engine::Get(); }

  static SceneObject* NewObject(std::string name, Scene* scene) { return E().NewObject(std::move(name), scene); }
  static void FreeObject(SceneObject* object) { E().FreeObject(object); }
  static void QueueDestroy(SceneObject* object) { E().QueueDestroy(object); }
  static void QueueDestroy(Component* component) { E().QueueDestroy(component); }
  static void RegisterLive(Component* c) { E().RegisterLive(c); }
  static void UnregisterLive(Component* c) { E().UnregisterLive(c); }
  static void QueueStart(Component* c) { E().QueueStart(c); }
  // While a template or a scene is being built, new objects wait for the end of the build for
  // their activation callbacks.
  static void BeginConstruction() { E().BeginConstruction(); }
  static void EndConstruction() { E().EndConstruction(); }
  static void NotifyDestroyed(SceneObject& object) { E().NotifyDestroyed(object); }
  static std::vector<std::unique_ptr<SceneObject>>& Objects() { return E().objects_; }

  // Scene objects' own internals, for scene loading.
  static void DestroyNow(SceneObject& object) { object.DestroyNow(); }
  static void MoveToScene(SceneObject& object, Scene* scene) { object.scene_ = scene; }
};

}  // namespace engine::internal
