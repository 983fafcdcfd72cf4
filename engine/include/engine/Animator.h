// Animation state machines fired by named triggers. Content authors keyframed clips (local
// position, rotation, scale and activation of the animated object or of a child found by
// path), states that play them, and transitions taken when a trigger is set or a clip ends.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class AnimatedProperty { LocalPosition, LocalEulerAngles, LocalScale, Active };

struct Keyframe {
  float time = 0;
  Vec3 value;  // Active reads x > 0.5
};

struct AnimationCurve {
  std::string path;  // child path from the animated object, "" for the object itself
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  std::vector<Keyframe> keys;  // sorted by time

  // Linear between keys, held before the first and after the last; Active steps.
  Vec3 Sample(float time) const;
};

struct AnimationClip {
  std::string name;
  float length = 1.f;
  bool loop = false;
  std::vector<AnimationCurve> curves;

  AnimationClip& Add(std::string path, AnimatedProperty property, std::vector<Keyframe> keys);
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // may be empty: the state holds the pose
  float speed = 1.f;
};

struct AnimatorTransition {
  int from = -1;     // state index; -1 means from any state
  int to = 0;
  int trigger = 0;   // trigger identifier, when `onTrigger`
  bool onTrigger = true;
  // Without a trigger: taken once the source state's clip has played to its end.
};

// A state machine asset, shared by every animator that plays it.
class AnimatorController {
 public:
  int AddState(std::string name, std::shared_ptr<const AnimationClip> clip = nullptr, float speed = 1.f);
  void AddTriggerTransition(int from, int to, std::string_view trigger);
  void AddTriggerTransitionFromAny(int to, std::string_view trigger);
  void AddExitTransition(int from, int to);
  void SetDefaultState(int index) { default_ = index; }
  int DefaultState() const { return default_; }
  int StateIndex(std::string_view name) const;
  const std::vector<AnimatorState>& States() const { return states_; }
  const std::vector<AnimatorTransition>& Transitions() const { return transitions_; }

 private:
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
  int default_ = 0;
};

class Animator : public Component {
 public:
  const char* TypeName() const override { return "Animator"; }

  // Same identifier for the same name for the whole process.
  static int StringToHash(std::string_view name);

  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* Controller() const { return controller_.get(); }

  // A trigger stays set until a transition uses it (or it is reset).
  void SetTrigger(int id);
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(int id);
  bool IsTriggerSet(int id) const;

  float Speed() const { return speed_; }
  void SetSpeed(float s) { speed_ = s; }
  // Jumps to a state by name and plays it from the start; false when there is no such state.
  bool Play(std::string_view state);

  int CurrentState() const { return current_; }
  const std::string& CurrentStateName() const;
  // Seconds into the current state's clip (not wrapped for looping clips).
  float StateTime() const { return time_; }

  void OnEnable() override;
  void OnLateUpdate() override;
  // Advances by `dt` seconds: transitions first, then the pose of the current clip.
  void Step(float dt);

 private:
  void Enter(int state);
  void ApplyPose();

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<int> triggers_;
  int current_ = -1;
  float time_ = 0, speed_ = 1.f;
};

}  // namespace engine
