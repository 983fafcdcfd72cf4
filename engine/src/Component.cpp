/*
 * Moves a component between enabled, live and started, and hands its routines and delayed calls to
 * internal::Routines. SetEnabled records what is wanted, and SetLive makes it effective by
 * registering the component with the engine and queueing its start. The engine later drains that
 * queue through RunStart, so OnStart follows OnEnable rather than running inside it.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "internal/EngineAccess.h"
#include "internal/Routines.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return object_->GetTransform(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!object_ || !object_->ActiveInHierarchy() || destroyed_) return;
  // created_ is set before OnCreate so that a toggle from inside the callback cannot create twice.
  // OnCreate may also change enabled_, which is why the field, not the argument, is compared with
  // live_ afterwards.
  if (enabled && !created_) {
    created_ = true;
    OnCreate();
  }
  // Disabling a component keeps its routines; only deactivating its object ends them.
  if (enabled_ != live_) SetLive(enabled_);
}

void Component::SetLive(bool live) {
  if (live_ == live) return;
  live_ = live;
  if (live) {
    internal::EngineAccess::RegisterLive(this);
    // Switching off and on again before the start has run must not queue the component twice.
    if (!started_ && !startQueued_) {
      startQueued_ = true;
      internal::EngineAccess::QueueStart(this);
    }
    OnEnable();
  } else {
    internal::EngineAccess::UnregisterLive(this);
    OnDisable();
  }
}

void Component::RunStart() {
  // Cleared even when the start is skipped, so a component disabled while waiting is queued again
  // by its next SetLive(true).
  startQueued_ = false;
  if (started_ || !live_) return;
  started_ = true;
  OnStart();
}

void Component::Destroy(Component* component) {
  if (component && !component->destroyed_) internal::EngineAccess::QueueDestroy(component);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!object_ || !object_->ActiveInHierarchy()) {
    Log::Warning(std::string("A routine cannot start on an inactive object: ") +
                 (object_ ? object_->Name() : std::string("(none)")));
    return {};
  }
  return internal::Routines::Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { internal::Routines::Stop(handle); }
void Component::StopAllRoutines() { internal::Routines::StopAll(*this); }

void Component::Invoke(std::string_view method, float delaySeconds) {
  if (const InvokeTable* table = Invokables())
    for (const InvokeEntry& e : *table)
      if (e.name == method) {
        internal::Routines::AddInvoke(*this, &e, delaySeconds);
        return;
      }
  Log::Error(std::string("Trying to Invoke method: ") + TypeName() + "." + std::string(method) +
             " couldn't be called.");
}

void Component::CancelInvoke(std::string_view method) { internal::Routines::CancelInvokes(*this, method, false); }
void Component::CancelInvoke() { internal::Routines::CancelInvokes(*this, {}, true); }
bool Component::IsInvoking(std::string_view method) const { return internal::Routines::IsInvoking(*this, method); }

}  // namespace engine
