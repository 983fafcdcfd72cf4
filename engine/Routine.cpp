/*
 * Lets routines await one another and record what they wait for. A chain of nested routines shares
 * one RoutineTask, whose top points at the innermost: awaiting a child moves top down and jumps
 * into it, and finishing moves top back to the caller. An exception is logged and marks the task
 * stopped, so no caller goes on.
 */
#include "engine/Routine.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

bool RoutineHandle::Running() const { return id != 0 && Engine::Get().RoutineRunning(*this); }

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  // A routine stopped by an exception inside a nested one must not go on in its caller.
  if (p.parent && !(p.task && p.task->stopped)) {
    if (p.task) p.task->top = p.parent;
    return p.parent;
  }
  if (p.task) p.task->finished = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("A routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::Error("A routine ended by an exception");
  }
  if (task) task->stopped = true;
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept {
  promise_type& child = h_.promise();
  child.parent = awaiting;
  child.task = awaiting.promise().task;
  if (child.task) child.task->top = h_;
  return h_;
}

// Awaiting a routine that has already ended goes straight on without suspending; the other kinds
// always suspend.
bool Wait::await_ready() const noexcept { return kind == WaitKind::Routine && !other.Running(); }

void Wait::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
  RoutineTask* t = h.promise().task;
  if (!t) return;
  t->wait = kind;
  t->other = other;
  t->frame = Time::FrameCount();
  if (kind == WaitKind::Seconds) t->until = Time::Now() + seconds;
  if (kind == WaitKind::RealSeconds) t->until = Time::RealNow() + seconds;
}

}  // namespace engine
