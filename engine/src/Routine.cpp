/*
 * Runs coroutines and delayed calls on behalf of components. Start wraps a coroutine in a
 * RoutineTask and runs it to its first suspension; a Wait then writes into the task what it waits
 * for, and Run resumes it once that holds. Nested routines share one task, whose top is the
 * innermost frame, the one to resume. Stopping and cancelling only set flags, and the entries are
 * removed at the end of Run and RunInvokes, so callbacks can do either while the lists are being
 * walked.
 */
#include "engine/Routine.h"

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/BlockPool.h"
#include "internal/Routines.h"

namespace engine {

bool RoutineHandle::Running() const { return id != 0 && internal::Routines::Running(*this); }

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  // A routine stopped by an exception inside a nested one must not go on in its caller.
  if (p.parent && !(p.task && p.task->stopped)) {
    // The next Run must resume the caller, not the child frame that has just ended.
    if (p.task) p.task->top = p.parent;
    return p.parent;
  }
  if (p.task) p.task->finished = true;
  // With no caller to go on with, control returns to whoever called resume: Start or Run.
  return std::noop_coroutine();
}

void* Routine::promise_type::operator new(std::size_t bytes) { return BlockPool::Take(bytes); }
void Routine::promise_type::operator delete(void* frame, std::size_t bytes) noexcept {
  BlockPool::Give(frame, bytes);
}

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrown only to learn its type. The exception ends here, so Run can go on with the other
    // routines.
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
  // Awaiting a routine starts it: the child remembers its caller, joins the caller's task and runs
  // at once, in the same step, because its handle is returned.
  child.parent = awaiting;
  child.task = awaiting.promise().task;
  if (child.task) child.task->top = h_;
  return h_;
}

bool Timed::Step::await_resume() const noexcept {
  // Done is asked before this frame's time is added, so the step that uses up the time still
  // returns true.
  if (timed.Done()) return false;
  timed.elapsed_ += Time::Delta();
  timed.stepped_ = true;
  return true;
}

// Waiting for a routine that is already over doesn't suspend. The other kinds do, even for zero
// seconds.
bool Wait::await_ready() const noexcept { return kind == WaitKind::Routine && !other.Running(); }

void Wait::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
  RoutineTask* t = h.promise().task;
  if (!t) return;
  t->wait = kind;
  t->other = other;
  // A Frame wait needs a higher count than this: begun in frame 10, it goes on in frame 11 at the
  // earliest, however often Run is called in between.
  t->frame = Time::FrameCount();
  // Stored as a deadline: 2 seconds asked for at time 5 end at 7.
  if (kind == WaitKind::Seconds) t->until = Time::Now() + seconds;
  if (kind == WaitKind::RealSeconds) t->until = Time::RealNow() + seconds;
}

// ---- scheduling ----

namespace {

struct InvokeTask {
  Ref<Component> owner;
  // Only compared, never followed, so it can still identify an owner that is gone; calls go
  // through the Ref.
  const Component* ownerRaw = nullptr;
  const InvokeEntry* entry = nullptr;
  float due = 0;
  bool cancelled = false;
};

struct Schedule {
  std::vector<std::unique_ptr<RoutineTask>> routines;
  std::vector<std::unique_ptr<RoutineTask>> freeRoutines;
  uint32_t nextId = 1;
  std::vector<InvokeTask> invokes;
  Schedule() {
    routines.reserve(256);
    invokes.reserve(64);
  }
};

Schedule& S() {
  static Schedule* s = new Schedule();  // never freed: routines may outlive static destructors
  return *s;
}

}  // namespace

namespace internal::Routines {


RoutineHandle Start(Component& owner, Routine routine) {
  if (!routine) return {};
  std::unique_ptr<RoutineTask> task;
  if (!S().freeRoutines.empty()) {
    // A reused task is set back to its defaults, or its old finished or stopped flag would keep
    // the new routine from running.
    task = std::move(S().freeRoutines.back());
    S().freeRoutines.pop_back();
    *task = RoutineTask{};
  } else {
    task = std::make_unique<RoutineTask>();
  }
  task->id = S().nextId++;
  // Zero means "no routine" in a handle, so the counter skips it when it wraps.
  if (S().nextId == 0) S().nextId = 1;
  task->owner = &owner;
  task->ownerRef = Ref<Component>(&owner);
  task->root = task->top = routine.Release();
  // Set before the first resume, because waits and nested routines find their task through the
  // promise.
  task->root.promise().task = task.get();
  // The first step may start more routines and make the vector reallocate. The task itself stays
  // where it is on the heap, so this pointer holds.
  RoutineTask* t = task.get();
  S().routines.push_back(std::move(task));
  RoutineHandle h{t->id};
  // Its first step runs at once.
  t->running = true;
  t->top.resume();
  t->running = false;
  return h;
}

void Stop(RoutineHandle h) {
  for (auto& t : S().routines)
    if (t && t->id == h.id) t->stopped = true;
}

void StopAll(Component& owner) {
  for (auto& t : S().routines)
    if (t && t->owner == &owner) t->stopped = true;
}

bool Running(RoutineHandle h) {
  for (auto& t : S().routines)
    if (t && t->id == h.id) return !t->finished && !t->stopped;
  return false;
}

int RunningCount() {
  int n = 0;
  for (auto& t : S().routines)
    if (t && !t->finished && !t->stopped) ++n;
  return n;
}

void Run(bool fixedStep) {
  // Routines started during this pass lie beyond n. They have already had their first step and
  // wait for the next Run.
  size_t n = S().routines.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineTask* t = S().routines[i].get();
    if (!t || t->finished || t->stopped) continue;
    if (!t->ownerRef) {
      t->stopped = true;
      continue;
    }
    bool ready = false;
    switch (t->wait) {
      // Only FixedStep waits go on in a fixed step; all other kinds go on only outside one.
      case WaitKind::FixedStep: ready = fixedStep; break;
      case WaitKind::Seconds: ready = !fixedStep && Time::Now() >= t->until; break;
      case WaitKind::RealSeconds: ready = !fixedStep && Time::RealNow() >= t->until; break;
      case WaitKind::Frame: ready = !fixedStep && Time::FrameCount() > t->frame; break;
      case WaitKind::Routine: ready = !fixedStep && !Running(t->other); break;
      case WaitKind::None: ready = !fixedStep; break;
    }
    if (!ready) continue;
    // Cleared before resuming, since the routine's next Wait writes the field again.
    t->wait = WaitKind::None;
    t->running = true;
    t->top.resume();
    t->running = false;
  }
  // Free what ended; a routine that is executing right now (it stopped itself) is freed later.
  for (auto& t : S().routines) {
    if (!t || t->running || !(t->finished || t->stopped)) continue;
    t->root.destroy();
    t->root = t->top = {};
    S().freeRoutines.push_back(std::move(t));
  }
  std::erase_if(S().routines, [](const std::unique_ptr<RoutineTask>& t) { return !t; });
}

void AddInvoke(Component& owner, const InvokeEntry* entry, float delay) {
  S().invokes.push_back({Ref<Component>(&owner), &owner, entry, Time::Now() + delay, false});
}

void CancelInvokes(const Component& owner, std::string_view name, bool all) {
  for (auto& i : S().invokes)
    if (i.ownerRaw == &owner && (all || i.entry->name == name)) i.cancelled = true;
}

bool IsInvoking(const Component& owner, std::string_view name) {
  for (auto& i : S().invokes)
    if (!i.cancelled && i.ownerRaw == &owner && i.entry->name == name) return true;
  return false;
}

void RunInvokes() {
  float now = Time::Now();
  // Calls added by a callback wait for the next run, even with no delay. Due calls run in the
  // order they were added, not by due time: at time 2, one due at 1.5 runs before a later added
  // one due at 1.
  size_t n = S().invokes.size();
  for (size_t i = 0; i < n; ++i) {
    if (S().invokes[i].cancelled || S().invokes[i].due > now) continue;
    // Marked before the call, so IsInvoking no longer counts this entry inside its own callback.
    S().invokes[i].cancelled = true;
    Component* c = S().invokes[i].owner.Get();
    const InvokeEntry* entry = S().invokes[i].entry;
    if (c) entry->call(*c);  // may add invokes: index again after
  }
  std::erase_if(S().invokes, [](const InvokeTask& i) { return i.cancelled; });
}

void Reset() {
  // A coroutine handle doesn't own its frame, so frames are destroyed by hand before the tasks go.
  // nextId runs on, which keeps old handles from matching new routines.
  for (auto& t : S().routines)
    if (t && t->root) t->root.destroy();
  S().routines.clear();
  S().freeRoutines.clear();
  S().invokes.clear();
}

}  // namespace internal::Routines
}  // namespace engine
