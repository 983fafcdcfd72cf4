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
#include <functional>
#include <memory>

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
  TweenHandle& OnComplete(std::function<void()> fn);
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
TweenHandle Float(float from, float to, float duration, std::function<void(float)> step, Ease::Type ease,
                  Object* owner);
TweenHandle Float(float from, float to, float duration, std::function<void(float)> step, Object* owner);
TweenHandle Float(float from, float to, float duration, std::function<void(float)> step, Ease::Type ease,
                  OutlivesScenes);
// A value read from `get` when the tween begins and driven to `to` through `set`.
template <class T>
TweenHandle To(Object* target, std::function<T()> get, std::function<void(const T&)> set, T to, float duration,
               Ease::Type ease = kDefaultEase);

TweenHandle Position(Transform& t, Vec3 to, float duration, Ease::Type ease = kDefaultEase);
TweenHandle LocalPosition(Transform& t, Vec3 to, float duration, Ease::Type ease = kDefaultEase);
TweenHandle Scale(Transform& t, Vec3 to, float duration, Ease::Type ease = kDefaultEase);
TweenHandle Scale(Transform& t, float to, float duration, Ease::Type ease = kDefaultEase);
// World rotation to Euler angles, along the shortest way of each angle.
TweenHandle Rotation(Transform& t, Vec3 toEuler, float duration, Ease::Type ease = kDefaultEase);
TweenHandle LocalRotation(Transform& t, Vec3 toEuler, float duration, Ease::Type ease = kDefaultEase);

// `fn` runs once after `seconds` of (scaled) time, unless its owner is gone by then.
TweenHandle DelayedCall(float seconds, std::function<void()> fn, Object* owner);
TweenHandle DelayedCall(float seconds, std::function<void()> fn, OutlivesScenes);
// `fn` runs in the tween phase of the next frame.
TweenHandle NextFrame(std::function<void()> fn, Object* owner);
TweenHandle NextFrame(std::function<void()> fn, OutlivesScenes);
// `fn` runs at the start of the next fixed step, before physics.
TweenHandle NextFixedStep(std::function<void()> fn, Object* owner);
TweenHandle NextFixedStep(std::function<void()> fn, OutlivesScenes);

// Kills every tween of a target object; returns how many.
int KillAll(Object* target, bool complete = false);
int ActiveCount();

// Engine internals.
TweenHandle Add(std::shared_ptr<TweenState> s);
void Update(float scaledDelta, float realDelta);
void RunFixedStepCalls();
void Clear();

}  // namespace Tween

struct TweenState {
  enum class Kind { Value, Delayed, NextFrame, NextFixedStep };
  Kind kind = Kind::Value;
  Ref<Object> target;
  bool hasTarget = false;
  float duration = 0, elapsed = 0, delay = 0;
  int ease = static_cast<int>(kDefaultEase);
  bool realTime = false, begun = false, finished = false;
  uint64_t createdFrame = 0, createdFixedStep = 0;
  std::function<void()> begin;
  std::function<void(float)> apply;  // receives the eased 0..1 progress
  std::function<void()> onComplete;
};

template <class T>
TweenHandle Tween::To(Object* target, std::function<T()> get, std::function<void(const T&)> set, T to,
                      float duration, Ease::Type ease) {
  auto s = std::make_shared<TweenState>();
  auto from = std::make_shared<T>();
  s->begin = [get = std::move(get), from] { *from = get(); };
  s->apply = [set = std::move(set), from, to](float e) { set(*from + (to - *from) * e); };
  s->duration = duration;
  s->ease = static_cast<int>(ease);
  if (target) {
    s->target = Ref<Object>(target);
    s->hasTarget = true;
  }
  return Add(std::move(s));
}

}  // namespace engine
