// The engine: owns every scene object, orders the frame, and hosts the pluggable systems
// (physics, interface events, rendering, audio). Routines and delayed calls are run by
// engine/Routine.cpp, scene loads by engine/Scene.cpp, each at its place in the frame.
//
// Frame order: input events -> fixed steps (component fixed updates, next-physics-step calls,
// physics step with its contact and trigger callbacks, routines waiting for the step) ->
// per-frame updates -> routines and delayed calls -> tweens -> late updates -> deferred destroys
// and scene loads -> render.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace engine {

class Component;
class SceneObject;
namespace internal {
struct EngineAccess;
struct EngineState;
}

// A backend or service that takes part in the frame.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void OnInputPhase() {}
  // One fixed step of `dt` seconds; contact and trigger callbacks are delivered from here.
  virtual void OnPhysicsStep(float /*dt*/) {}
  virtual void OnEndOfFrame() {}
  virtual void OnRender() {}
  // An object is about to be freed: drop anything that points at it.
  virtual void OnObjectDestroyed(SceneObject& /*object*/) {}
  virtual void OnReset() {}
};

class Engine {
 public:
  static Engine& Get();
  // Destroys every object and clears the clock, routines, tweens, delayed calls, log, prefs in
  // memory and every registered class-wide state: each test starts from here.
  static void Reset();

  // Runs one frame of `realDelta` seconds.
  void Frame(float realDelta = 1.f / 60.f);
  void RunFrames(int count, float realDelta = 1.f / 60.f);
  void RunSeconds(float seconds, float realDelta = 1.f / 60.f);

  void AddSystem(EngineSystem* system);
  void RemoveSystem(EngineSystem* system);

  void SetFocus(bool hasFocus);
  bool HasFocus() const;

  size_t ObjectCount() const;
  size_t LiveComponentCount() const;
  int RunningRoutineCount() const;

 private:
  // Scene objects, components, templates and scene loading reach the object bookkeeping
  // through internal::EngineAccess.
  friend struct internal::EngineAccess;
  Engine();
  ~Engine();
  void FixedStep();
  void EndOfFrame();
  void RunPendingStarts();
  void CompactLive();
  void ResetState();
  template <class F>
  void ForEachLive(F&& f);

  std::unique_ptr<internal::EngineState> s_;
};

}  // namespace engine
