/*
 * Plays keyframe clips on a tree of transforms by way of a state machine. The controller holds
 * states and transitions, which refer to each other by index; the animator holds the current
 * state, its running time and the pending triggers. On each late update Step takes at most one
 * trigger transition, advances the time, takes at most one exit transition, and has ApplyPose
 * write the sampled curves to the objects their paths find. Enabling and Play also enter a state
 * and pose it at once, without waiting for the next Step.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace engine {

// Needs keys in ascending time, which AnimationClip::Add ensures. Times outside the keys hold the
// nearest end value.
Vec3 AnimationCurve::Sample(float time) const {
  if (keys.empty()) return {};
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The returns above guarantee a key on both sides. With keys at 0, 1, 1 and 2, time 1 finds the
  // key at 2, so prev is the later of the twins and u is 0: the value jumps there.
  auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  auto prev = next - 1;
  // An on/off value holds until the next key instead of blending.
  if (property == AnimatedProperty::Active) return prev->value;
  float span = next->time - prev->time;
  float u = span > 0 ? (time - prev->time) / span : 1.f;
  return Lerp(prev->value, next->value, u);
}

AnimationClip& AnimationClip::Add(std::string path, AnimatedProperty property, std::vector<Keyframe> keys) {
  // Stable, so two keys at the same time keep their given order, and with it the direction of the
  // jump.
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  curves.push_back({std::move(path), property, std::move(keys)});
  return *this;
}

int AnimatorController::AddState(std::string name, std::shared_ptr<const AnimationClip> clip, float speed) {
  states_.push_back({std::move(name), std::move(clip), speed});
  return static_cast<int>(states_.size()) - 1;
}

void AnimatorController::AddTriggerTransition(int from, int to, std::string_view trigger) {
  transitions_.push_back({from, to, Animator::StringToHash(trigger), true});
}

void AnimatorController::AddTriggerTransitionFromAny(int to, std::string_view trigger) {
  // Step reads -1 as every state, the target included, so the trigger can restart the state
  // already playing.
  AddTriggerTransition(-1, to, trigger);
}

void AnimatorController::AddExitTransition(int from, int to) { transitions_.push_back({from, to, 0, false}); }

int AnimatorController::StateIndex(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Ids count up from 1 in order of first request, so names never collide, but a name's number can
// differ between runs.
int Animator::StringToHash(std::string_view name) {
  static std::map<std::string, int, std::less<>> ids;
  if (auto it = ids.find(name); it != ids.end()) return it->second;
  int id = static_cast<int>(ids.size()) + 1;
  ids.emplace(std::string(name), id);
  return id;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  // Step and ApplyPose do nothing at -1, so a disabled animator waits for OnEnable to enter a
  // state.
  current_ = -1;
  // Room for every trigger the controller answers: setting one during play takes nothing from
  // the heap.
  if (controller_) triggers_.reserve(controller_->Transitions().size());
  if (controller_ && IsActiveAndEnabled()) Enter(controller_->DefaultState());
}

void Animator::SetTrigger(int id) {
  if (!IsTriggerSet(id)) triggers_.push_back(id);
}

void Animator::ResetTrigger(int id) { std::erase(triggers_, id); }

bool Animator::IsTriggerSet(int id) const { return std::find(triggers_.begin(), triggers_.end(), id) != triggers_.end(); }

bool Animator::Play(std::string_view state) {
  int index = controller_ ? controller_->StateIndex(state) : -1;
  if (index < 0) {
    Log::Warning("Animator on " + GetObject().Name() + ": no state \"" + std::string(state) + "\"");
    return false;
  }
  Enter(index);
  ApplyPose();
  return true;
}

const std::string& Animator::CurrentStateName() const {
  static const std::string none;
  if (!controller_ || current_ < 0 || current_ >= static_cast<int>(controller_->States().size())) return none;
  return controller_->States()[static_cast<size_t>(current_)].name;
}

void Animator::OnEnable() {
  // A re-enabled animator starts over from its default state, as the content expects.
  if (controller_) {
    Enter(controller_->DefaultState());
    ApplyPose();
  }
}

void Animator::OnLateUpdate() { Step(Time::Delta()); }

void Animator::Enter(int state) {
  int count = controller_ ? static_cast<int>(controller_->States().size()) : 0;
  // An index out of range falls back to state 0, or to -1 when there are no states; Step indexes
  // the states relying on this.
  current_ = (state >= 0 && state < count) ? state : (count > 0 ? 0 : -1);
  time_ = 0;
}

void Animator::Step(float dt) {
  if (!controller_ || current_ < 0) return;
  // The first match in the order added wins, and only its trigger is used up; others stay pending
  // for later steps.
  for (const AnimatorTransition& t : controller_->Transitions()) {
    if (!t.onTrigger || (t.from != -1 && t.from != current_) || !IsTriggerSet(t.trigger)) continue;
    ResetTrigger(t.trigger);
    Enter(t.to);
    break;
  }
  const AnimatorState& state = controller_->States()[static_cast<size_t>(current_)];
  time_ += dt * speed_ * state.speed;
  float length = state.clip ? state.clip->length : 0.f;
  // A state without a clip has length 0, so it can exit in its first step. Enter drops the
  // overshoot: at 1.02 of a clip of length 1, the next state starts at 0, not 0.02.
  if (time_ >= length) {
    for (const AnimatorTransition& t : controller_->Transitions()) {
      if (t.onTrigger || t.from != current_) continue;
      ApplyPose();  // the clip's last pose, then the next state's first
      Enter(t.to);
      break;
    }
  }
  ApplyPose();
}

void Animator::ApplyPose() {
  if (!controller_ || current_ < 0) return;
  const AnimationClip* clip = controller_->States()[static_cast<size_t>(current_)].clip.get();
  if (!clip) return;
  float t = time_;
  // Only the local copy wraps (2.5 in a loop of length 1 samples 0.5); time_ keeps growing, so a
  // looping state can still reach its exit.
  if (clip->loop && clip->length > 0) t = std::fmod(t, clip->length);
  else t = std::min(t, clip->length);
  for (const AnimationCurve& curve : clip->curves) {
    Transform* target = curve.path.empty() ? &GetTransform() : GetTransform().Find(curve.path);
    if (!target) continue;
    Vec3 v = curve.Sample(t);
    switch (curve.property) {
      case AnimatedProperty::LocalPosition: target->SetLocalPosition(v); break;
      case AnimatedProperty::LocalEulerAngles: target->SetLocalEulerAngles(v); break;
      case AnimatedProperty::LocalScale: target->SetLocalScale(v); break;
      case AnimatedProperty::Active:
        // Switching the animated object itself off also stops this animator, for good.
        if (target->Object().ActiveSelf() != (v.x > 0.5f)) target->Object().SetActive(v.x > 0.5f);
        break;
    }
  }
}

}  // namespace engine
