// Components: behaviour attached to a scene object. The engine calls, in this order of life:
// OnCreate (once, when its object is first active), OnEnable / OnDisable (activation changes),
// OnStart (once, before its first update), then every frame OnUpdate and OnLateUpdate, every
// fixed step OnFixedStep, and OnDestroy when it goes away.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class SceneObject;
class Transform;
namespace internal {
struct ComponentAccess;
struct EngineAccess;
}
class Collider;
struct Contact;

// Table of methods a class exposes to delayed calls by name.
struct InvokeEntry {
  std::string_view name;
  std::function<void(class Component&)> call;
};
using InvokeTable = std::vector<InvokeEntry>;

template <class T>
InvokeTable MakeInvokeTable(std::initializer_list<std::pair<std::string_view, void (T::*)()>> methods) {
  InvokeTable table;
  for (auto& [name, method] : methods)
    table.push_back({name, [m = method](Component& c) { (static_cast<T&>(c).*m)(); }});
  return table;
}

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& GetObject() const { return *object_; }
  Transform& GetTransform() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return live_; }
  // Schedules this component alone for removal at the end of the frame.
  static void Destroy(Component* component);

  // Timed routines; they end when the object is deactivated or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Delayed calls by name, in scaled seconds. An unknown name is logged and ignored.
  void Invoke(std::string_view method, float delaySeconds);
  void CancelInvoke(std::string_view method);
  void CancelInvoke();
  bool IsInvoking(std::string_view method) const;
  virtual const InvokeTable* Invokables() const { return nullptr; }
  virtual const char* TypeName() const { return "Component"; }

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnFixedStep() {}
  virtual void OnLateUpdate() {}
  virtual void OnDestroy() {}
  virtual void OnFocusChange(bool /*hasFocus*/) {}
  virtual void OnContactEnter(const Contact& /*contact*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}


 private:
  friend class SceneObject;
  friend class Engine;
  friend struct internal::ComponentAccess;
  friend struct internal::EngineAccess;
  void SetLive(bool live);
  bool Created() const { return created_; }
  bool Started() const { return started_; }
  void RunStart();

  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool live_ = false;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyed_ = false;
  int liveIndex_ = -1;
};

}  // namespace engine
