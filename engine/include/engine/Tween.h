// Tweens: running animations of one value with a duration, an easing identifier, an optional
// completion callback and a kill operation. Delayed calls, next-frame and next-physics-step
// calls are tweens too. Tweens run on scaled time (time scale 0 stops them) unless set to real
// time.
//
// Every tween has an owner, the component or scene object it works for, and dies with it
// without completing: when the owner is destroyed, or its scene is unloaded. Scheduling without
// an owner is a contract breach. A call meant to outlive every scene says so by passing
// `Tween::kOutlivesScenes` in the owner's place; it is cleared only by an engine reset.
#pragma once
#include <memory>

#include "engine/BlockPool.h"
#include "engine/Callback.h"
#include "engine/Ease.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Transform;
struct TweenState;

// Easing of tweens that do not name one.
constexpr Ease::Type kDefaultEase = Ease::Type::QuadOut;

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::weak_ptr<TweenState> s) : s_(std::move(s)) {}
  bool IsActive() const;
  // Stops the tween; with `complete` it first jumps to the end and runs the completion callback.
  void Kill(bool complete = false);
  TweenHandle& OnComplete(Callback<void()> fn);
  TweenHandle& SetEase(Ease::Type ease);
  TweenHandle& SetEase(int easeId);
  TweenHandle& SetDelay(float seconds);
  TweenHandle& SetRealTime(bool realTime = true);
  float Elapsed() const;

 private:
  std::weak_ptr<TweenState> s_;
};

namespace Tween {

// Stands in the owner's place for a call that must survive scene loads (a fade across a load,
// a service's timer).
struct OutlivesScenes {};
inline constexpr OutlivesScenes kOutlivesScenes{};

// A float from `from` to `to`; `step` receives every value.
TweenHandle Float(float from, float to, float duration, Callback<void(float)> step, Ease::Type ease,
                  Object* owner);
TweenHandle Float(float from, float to, float duration, Callback<void(float)> step, Object* owner);
TweenHandle Float(float from, float to, float duration, Callback<void(float)> step, Ease::Type ease,
                  OutlivesScenes);
// A value read from `get` when the tween begins and driven to `to` through `set`.
template <class T>
TweenHandle To(Object* target, Callback<T()> get, Callback<void(const T&)> set, T to, float duration,
               Ease::Type ease = kDefaultEase);

TweenHandle Position(Transform& t, Vec3 to, float duration, Ease::Type ease = kDefaultEase);
TweenHandle LocalPosition(Transform& t, Vec3 to, float duration, Ease::Type ease = kDefaultEase);
TweenHandle Scale(Transform& t, Vec3 to, float duration, Ease::Type ease = kDefaultEase);
TweenHandle Scale(Transform& t, float to, float duration, Ease::Type ease = kDefaultEase);
// World rotation to Euler angles, along the shortest way of each angle.
TweenHandle Rotation(Transform& t, Vec3 toEuler, float duration, Ease::Type ease = kDefaultEase);
TweenHandle LocalRotation(Transform& t, Vec3 toEuler, float duration, Ease::Type ease = kDefaultEase);

// `fn` runs once after `seconds` of (scaled) time, unless its owner is gone by then.
TweenHandle DelayedCall(float seconds, Callback<void()> fn, Object* owner);
TweenHandle DelayedCall(float seconds, Callback<void()> fn, OutlivesScenes);
// `fn` runs in the tween phase of the next frame.
TweenHandle NextFrame(Callback<void()> fn, Object* owner);
TweenHandle NextFrame(Callback<void()> fn, OutlivesScenes);
// `fn` runs at the start of the next fixed step, before physics.
TweenHandle NextFixedStep(Callback<void()> fn, Object* owner);
TweenHandle NextFixedStep(Callback<void()> fn, OutlivesScenes);

// Kills every tween of a target object; returns how many.
int KillAll(Object* target, bool complete = false);
int ActiveCount();

// The general form behind To: `begin` runs when the tween starts (after any delay), `apply`
// receives the eased progress 0..1 every frame. A null target tweens without an owner.
TweenHandle Custom(Object* target, Callback<void()> begin, Callback<void(float)> apply, float duration,
                   Ease::Type ease = kDefaultEase);

}  // namespace Tween

template <class T>
TweenHandle Tween::To(Object* target, Callback<T()> get, Callback<void(const T&)> set, T to,
                      float duration, Ease::Type ease) {
  auto from = std::allocate_shared<T>(BlockPool::Allocator<T>());
  return Custom(
      target, [get = std::move(get), from]() mutable { *from = get(); },
      [set = std::move(set), from, to](float e) mutable { set(*from + (to - *from) * e); }, duration, ease);
}

}  // namespace engine
