// Routines and delayed calls by name, as the frame runs them: engine internals, not for game code.
#pragma once
#include <coroutine>
#include <cstdint>
#include <string_view>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class Component;
struct InvokeEntry;

// A running routine: the outermost coroutine, the innermost one now running, and what it waits for.
struct RoutineTask {
  uint32_t id = 0;
  Component* owner = nullptr;
  Ref<Component> ownerRef;
  std::coroutine_handle<Routine::promise_type> root, top;
  WaitKind wait = WaitKind::None;
  float until = 0;
  uint64_t frame = 0;
  RoutineHandle other{};
  bool finished = false, stopped = false, running = false;
};

namespace internal::Routines {

RoutineHandle Start(Component& owner, Routine routine);
void Stop(RoutineHandle h);
void StopAll(Component& owner);
bool Running(RoutineHandle h);
int RunningCount();
// Resumes every routine whose wait is over: in a fixed step those waiting for one, else the rest.
void Run(bool fixedStep);

void AddInvoke(Component& owner, const InvokeEntry* entry, float delay);
void CancelInvokes(const Component& owner, std::string_view name, bool all);
bool IsInvoking(const Component& owner, std::string_view name);
// Calls what is due.
void RunInvokes();

// Destroys every routine and forgets every delayed call.
void Reset();

}  // namespace internal::Routines
}  // namespace engine
