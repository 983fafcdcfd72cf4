/*
 * Runs timed value changes and deferred calls from one shared list. The factory functions fill a
 * TweenState and pass it to Add, which stamps it with the current frame and fixed step and returns
 * a weak handle; the list owns the state. Update advances the list once a frame and
 * RunFixedStepCalls serves the calls waiting for a fixed step. Ending a tween only marks it
 * finished, and the sweep at the end of Update removes it, so indices hold while callbacks run. A
 * tween with a target dies silently once that target is destroyed.
 */
#include "engine/Tween.h"

#include "internal/Tweens.h"

#include <algorithm>
#include <vector>

#include "engine/Contract.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {
namespace {

std::vector<std::shared_ptr<TweenState>>& Active() {
  static std::vector<std::shared_ptr<TweenState>> tweens;
  return tweens;
}

// Marked finished first, so a Kill from inside the callback returns at once. Moving the callback
// out means it runs at most once and can be replaced or cleared while it runs.
void Finish(TweenState& s) {
  s.finished = true;
  if (s.onComplete) {
    auto done = std::move(s.onComplete);
    done();
  }
}

void Advance(TweenState& s, float dt) {
  if (s.delay > 0) {
    s.delay -= dt;
    if (s.delay > 0) return;
    // Time left over from the delay counts towards the tween: delay 0.1 with a step of 0.25 leaves
    // 0.15 to advance by.
    dt = -s.delay;
    s.delay = 0;
  }
  // The start is read only after the delay, so changes made to the target while waiting are taken
  // into account.
  if (!s.begun) {
    s.begun = true;
    if (s.begin) s.begin();
  }
  s.elapsed += dt;
  if (s.kind == TweenState::Kind::Delayed) {
    if (s.elapsed >= s.duration) Finish(s);
    return;
  }
  // A duration of zero or less goes straight to the end value on the first advance.
  float t = s.duration > 0 ? std::min(s.elapsed / s.duration, 1.f) : 1.f;
  if (s.apply) s.apply(Ease::Evaluate(s.ease, t));
  if (t >= 1.f) Finish(s);
}

std::shared_ptr<TweenState> NewState(TweenState::Kind kind, Object* target) {
  auto s = std::allocate_shared<TweenState>(BlockPool::Allocator<TweenState>());
  s->kind = kind;
  if (target) {
    s->target = Ref<Object>(target);
    // A Ref reads as empty both when it was never set and when its object is gone; this flag tells
    // the two apart.
    s->hasTarget = true;
  }
  return s;
}

constexpr const char* kNeedsOwner =
    "pass the component or scene object the call belongs to as its owner (or Tween::kOutlivesScenes "
    "for a call that must survive scene loads)";

Object* OwnerOf(Transform& t) { return &t.Object(); }

}  // namespace

bool TweenHandle::IsActive() const {
  auto s = s_.lock();
  return s && !s->finished && (!s->hasTarget || s->target);
}

// With complete set, jumps to the end value and runs the callback now; a pending delayed or
// next-frame call is thus made early. Otherwise the callback is dropped unrun. The state stays in
// the list until the next sweep.
void TweenHandle::Kill(bool complete) {
  auto s = s_.lock();
  if (!s || s->finished) return;
  // A destroyed target cannot be driven to its end: the tween dies without completing.
  if (s->hasTarget && !s->target) complete = false;
  if (complete && s->kind == TweenState::Kind::Value) {
    // A tween still in its delay has not read its start value yet, and apply may depend on it.
    if (!s->begun && s->begin) s->begin();
    s->begun = true;
    if (s->apply) s->apply(Ease::Evaluate(s->ease, 1.f));
  }
  if (complete) {
    Finish(*s);
  } else {
    s->finished = true;
    s->onComplete = nullptr;
  }
}

// Deferred calls keep their function in this same slot, so setting it on such a handle replaces
// the call itself.
TweenHandle& TweenHandle::OnComplete(Callback<void()> fn) {
  if (auto s = s_.lock()) s->onComplete = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::SetEase(Ease::Type ease) { return SetEase(static_cast<int>(ease)); }
TweenHandle& TweenHandle::SetEase(int easeId) {
  if (auto s = s_.lock()) s->ease = easeId;
  return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (auto s = s_.lock()) s->delay = seconds;
  return *this;
}
TweenHandle& TweenHandle::SetRealTime(bool realTime) {
  if (auto s = s_.lock()) s->realTime = realTime;
  return *this;
}
// Leaves out the delay, can run past the duration on the last step, and falls back to 0 once the
// state is gone.
float TweenHandle::Elapsed() const {
  auto s = s_.lock();
  return s ? s->elapsed : 0.f;
}

namespace internal::Tweens {

TweenHandle Add(std::shared_ptr<TweenState> s) {
  // Update skips tweens stamped with the current frame, and RunFixedStepCalls those stamped with
  // the current step, so nothing runs in the frame or step that created it.
  s->createdFrame = Time::FrameCount();
  s->createdFixedStep = Time::FixedStepCount();
  TweenHandle h{std::weak_ptr<TweenState>(s)};
  Active().push_back(std::move(s));
  return h;
}

}  // namespace internal::Tweens

namespace Tween {

using internal::Tweens::Add;

TweenHandle Custom(Object* target, Callback<void()> begin, Callback<void(float)> apply, float duration,
                   Ease::Type ease) {
  auto s = NewState(TweenState::Kind::Value, target);
  s->begin = std::move(begin);
  s->apply = std::move(apply);
  s->duration = duration;
  s->ease = static_cast<int>(ease);
  return Add(std::move(s));
}

namespace {
TweenHandle FloatTween(float from, float to, float duration, Callback<void(float)> step, Ease::Type ease,
                       Object* owner) {
  auto s = NewState(TweenState::Kind::Value, owner);
  s->duration = duration;
  s->ease = static_cast<int>(ease);
  // At progress 0.5, from 10 to 20 gives 15.
  s->apply = [from, to, step = std::move(step)](float e) mutable { step(from + (to - from) * e); };
  return Add(std::move(s));
}
TweenHandle Call(TweenState::Kind kind, float seconds, Callback<void()> fn, Object* owner) {
  auto s = NewState(kind, owner);
  s->duration = seconds;
  s->onComplete = std::move(fn);
  return Add(std::move(s));
}
}  // namespace

TweenHandle Float(float from, float to, float duration, Callback<void(float)> step, Ease::Type ease,
                  Object* owner) {
  if (!ENGINE_EXPECT(owner != nullptr, kNeedsOwner)) return {};
  return FloatTween(from, to, duration, std::move(step), ease, owner);
}
TweenHandle Float(float from, float to, float duration, Callback<void(float)> step, Object* owner) {
  return Float(from, to, duration, std::move(step), kDefaultEase, owner);
}
// Without a target no destroyed object can end the tween; it runs until it finishes, is killed by
// handle, or the list is cleared.
TweenHandle Float(float from, float to, float duration, Callback<void(float)> step, Ease::Type ease,
                  OutlivesScenes) {
  return FloatTween(from, to, duration, std::move(step), ease, nullptr);
}

// The lambdas hold the transform by reference, so the tween is tied to the transform's object as
// its target: Update drops it before calling them once that object is gone.
TweenHandle Position(Transform& t, Vec3 to, float duration, Ease::Type ease) {
  return To<Vec3>(OwnerOf(t), [&t] { return t.Position(); }, [&t](const Vec3& v) { t.SetPosition(v); }, to,
                  duration, ease);
}
TweenHandle LocalPosition(Transform& t, Vec3 to, float duration, Ease::Type ease) {
  return To<Vec3>(OwnerOf(t), [&t] { return t.LocalPosition(); }, [&t](const Vec3& v) { t.SetLocalPosition(v); },
                  to, duration, ease);
}
TweenHandle Scale(Transform& t, Vec3 to, float duration, Ease::Type ease) {
  return To<Vec3>(OwnerOf(t), [&t] { return t.LocalScale(); }, [&t](const Vec3& v) { t.SetLocalScale(v); }, to,
                  duration, ease);
}
TweenHandle Scale(Transform& t, float to, float duration, Ease::Type ease) {
  return Scale(t, Vec3{to, to, to}, duration, ease);
}

namespace {
// Euler tween along the shortest way of each angle, from the value read at the start.
TweenHandle EulerTween(Transform& t, Vec3 toEuler, float duration, Ease::Type ease, bool local) {
  auto s = NewState(TweenState::Kind::Value, OwnerOf(t));
  // Shared by both lambdas: begin writes the starting angles and apply reads them on each step.
  // From 350 to 10 degrees the angle moves 20 forward, not 340 back.
  auto from = std::allocate_shared<Vec3>(BlockPool::Allocator<Vec3>());
  s->duration = duration;
  s->ease = static_cast<int>(ease);
  s->begin = [&t, from, local] { *from = local ? t.LocalEulerAngles() : t.EulerAngles(); };
  s->apply = [&t, from, toEuler, local](float e) {
    Vec3 f = *from;
    Vec3 v{LerpAngle(f.x, toEuler.x, e), LerpAngle(f.y, toEuler.y, e), LerpAngle(f.z, toEuler.z, e)};
    if (local)
      t.SetLocalEulerAngles(v);
    else
      t.SetEulerAngles(v);
  };
  return Add(std::move(s));
}
}  // namespace

TweenHandle Rotation(Transform& t, Vec3 toEuler, float duration, Ease::Type ease) {
  return EulerTween(t, toEuler, duration, ease, false);
}
TweenHandle LocalRotation(Transform& t, Vec3 toEuler, float duration, Ease::Type ease) {
  return EulerTween(t, toEuler, duration, ease, true);
}

TweenHandle DelayedCall(float seconds, Callback<void()> fn, Object* owner) {
  // With no owner the function is never called and the caller gets an empty handle, on which the
  // setters do nothing.
  if (!ENGINE_EXPECT(owner != nullptr, kNeedsOwner)) return {};
  return Call(TweenState::Kind::Delayed, seconds, std::move(fn), owner);
}
TweenHandle DelayedCall(float seconds, Callback<void()> fn, OutlivesScenes) {
  return Call(TweenState::Kind::Delayed, seconds, std::move(fn), nullptr);
}

TweenHandle NextFrame(Callback<void()> fn, Object* owner) {
  if (!ENGINE_EXPECT(owner != nullptr, kNeedsOwner)) return {};
  return Call(TweenState::Kind::NextFrame, 0, std::move(fn), owner);
}
TweenHandle NextFrame(Callback<void()> fn, OutlivesScenes) {
  return Call(TweenState::Kind::NextFrame, 0, std::move(fn), nullptr);
}

TweenHandle NextFixedStep(Callback<void()> fn, Object* owner) {
  if (!ENGINE_EXPECT(owner != nullptr, kNeedsOwner)) return {};
  return Call(TweenState::Kind::NextFixedStep, 0, std::move(fn), owner);
}
TweenHandle NextFixedStep(Callback<void()> fn, OutlivesScenes) {
  return Call(TweenState::Kind::NextFixedStep, 0, std::move(fn), nullptr);
}

int KillAll(Object* target, bool complete) {
  int n = 0;
  // Completion callbacks may start new tweens: those join the list behind the ones looked at.
  auto& list = Active();
  const size_t count = list.size();
  // The second bound covers a callback that shortens the list, and the copied pointer keeps the
  // state alive while its own callback runs.
  for (size_t i = 0; i < count && i < list.size(); ++i) {
    std::shared_ptr<TweenState> s = list[i];
    if (!s->finished && s->hasTarget && s->target.Get() == target) {
      TweenHandle(std::weak_ptr<TweenState>(s)).Kill(complete);
      ++n;
    }
  }
  return n;
}

// Still counts a tween whose target has been destroyed until Update next passes over it.
int ActiveCount() {
  int n = 0;
  for (auto& s : Active())
    if (!s->finished) ++n;
  return n;
}

}  // namespace Tween

namespace internal::Tweens {

void Update(float scaledDelta, float realDelta) {
  auto& list = Active();
  uint64_t frame = Time::FrameCount();
  // Tweens added by callbacks join the list and run from the next frame.
  size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    // The reference survives a callback that adds tweens: growing the list moves the pointers, not
    // the states they own.
    TweenState& s = *list[i];
    if (s.finished) continue;
    if (s.hasTarget && !s.target) {
      s.finished = true;
      continue;
    }
    // This is what makes a NextFrame call wait: made in frame 7, it is skipped there and finished
    // in frame 8.
    if (s.createdFrame == frame) continue;
    switch (s.kind) {
      case TweenState::Kind::NextFrame: Finish(s); break;
      // Left for RunFixedStepCalls; here such a call is only dropped when its target is gone.
      case TweenState::Kind::NextFixedStep: break;
      default: Advance(s, s.realTime ? realDelta : scaledDelta);
    }
  }
  // Also sweeps what Kill and RunFixedStepCalls marked finished since the last frame.
  std::erase_if(list, [](const std::shared_ptr<TweenState>& s) { return s->finished; });
}

void RunFixedStepCalls() {
  auto& list = Active();
  uint64_t step = Time::FixedStepCount();
  size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    TweenState& s = *list[i];
    // A call stamped at step 7 runs once the count reads 8, so one that queues itself again runs
    // once per step instead of looping.
    if (s.finished || s.kind != TweenState::Kind::NextFixedStep || s.createdFixedStep >= step) continue;
    if (s.hasTarget && !s.target) {
      s.finished = true;
      continue;
    }
    Finish(s);
  }
}

// Drops everything without running completion callbacks; handles left over then report inactive.
void Clear() { Active().clear(); }

}  // namespace internal::Tweens
}  // namespace engine
