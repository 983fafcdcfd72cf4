// The engine's object bookkeeping as scene objects, components, templates and scene loading use
// it: engine internals, not for game code.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace engine::internal {

// Every object, the live components in update order, and what waits for the end of a build,
// a start or the end of the frame.
struct EngineState {
  std::vector<std::unique_ptr<SceneObject>> objects;
  std::vector<Component*> live;
  bool liveHoles = false;
  std::vector<Ref<Component>> startQueue;
  std::vector<Ref<SceneObject>> destroyQueue;
  std::vector<Ref<Component>> componentDestroyQueue;
  int constructionDepth = 0;
  std::vector<SceneObject*> constructed;
  std::vector<EngineSystem*> systems;
  bool focus = true;
  float fixedAccumulator = 0;
};

struct EngineAccess {
  static EngineState& State() { return *Engine::Get().s_; }

  static SceneObject* NewObject(std::string name, Scene* scene);
  static void FreeObject(SceneObject* object);
  static void QueueDestroy(SceneObject* object);
  static void QueueDestroy(Component* component);
  static void RegisterLive(Component* c);
  static void UnregisterLive(Component* c);
  static void QueueStart(Component* c);
  // While a template or a scene is being built, new objects wait for the end of the build for
  // their activation callbacks.
  static void BeginConstruction();
  static void EndConstruction();
  static void NotifyDestroyed(SceneObject& object);
  static std::vector<std::unique_ptr<SceneObject>>& Objects() { return State().objects; }

  // Scene objects' own internals, for scene loading.
  static void DestroyNow(SceneObject& object) { object.DestroyNow(); }
  static void MoveToScene(SceneObject& object, Scene* scene) { object.scene_ = scene; }
};

}  // namespace engine::internal
