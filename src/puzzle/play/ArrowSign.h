// An arrow sign: every 30 s the lower arrows may play; taps play the four top-arrow animations
// in turn (the first and the last need 2 s since the previous tap, the middle two 1 s).
#pragma once
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "src/puzzle/play/EnvironmentProp.h"

class ArrowSign : public engine::Component, public EnvironmentProp {
 public:
  static constexpr float kIdleEvery = 30.f;

  const int bottomArrowTriggerId = engine::Animator::StringToHash("Bottom Arrow Trigger");
  const int middleArrowTriggerId = engine::Animator::StringToHash("Middle Arrow Trigger");
  const int topArrowFirstTriggerId = engine::Animator::StringToHash("Top Arrow First Trigger");
  const int topArrowSecondTriggerId = engine::Animator::StringToHash("Top Arrow Second Trigger");
  const int topArrowThirdTriggerId = engine::Animator::StringToHash("Top Arrow Third Trigger");
  const int topArrowFourthTriggerId = engine::Animator::StringToHash("Top Arrow Fourth Trigger");
  int arrowState = 0;
  engine::Ref<engine::Animator> animator;
  float lastTime = 0;
  float lastTimeBottomArrows = 0;

  void Tap() override;

  const char* TypeName() const override { return "ArrowSign"; }
  void OnCreate() override;
  void OnUpdate() override;
};
