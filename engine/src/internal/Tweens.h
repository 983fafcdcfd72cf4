// The tween list the frame runs: engine internals, not for game code.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine {

struct TweenState {
  enum class Kind { Value, Delayed, NextFrame, NextFixedStep };
  Kind kind = Kind::Value;
  Ref<Object> target;
  bool hasTarget = false;
  float duration = 0, elapsed = 0, delay = 0;
  int ease = static_cast<int>(kDefaultEase);
  bool realTime = false, begun = false, finished = false;
  uint64_t createdFrame = 0, createdFixedStep = 0;
  Callback<void()> begin;
  Callback<void(float)> apply;  // receives the eased 0..1 progress
  Callback<void()> onComplete;
};

namespace internal::Tweens {

TweenHandle Add(std::shared_ptr<TweenState> s);
// The tween phase of a frame.
void Update(float scaledDelta, float realDelta);
// Next-fixed-step calls, at the start of a fixed step.
void RunFixedStepCalls();
void Clear();

}  // namespace internal::Tweens
}  // namespace engine
