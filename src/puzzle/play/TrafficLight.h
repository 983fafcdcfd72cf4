// A traffic light beside the road: now and then a lamp flickers off for a second or the light
// sways a little; a tap sets it swinging (at most once per 2 s, and no idle sway for 2 s after).
#pragma once
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "src/puzzle/play/EnvironmentProp.h"

class TrafficLight : public engine::Component, public EnvironmentProp {
 public:
  static constexpr float kFlickerEvery = 5.f;
  static constexpr float kFlickerLength = 1.f;
  static constexpr float kSwayEvery = 10.f;
  static constexpr float kTapWindow = 2.f;

  const int slightRotationTriggerId = engine::Animator::StringToHash("Slight Rotation Trigger");
  const int tapRotationTriggerId = engine::Animator::StringToHash("Tap Rotation Trigger");
  engine::Ref<engine::SceneObject> topColoredLight, middleColoredLight, bottomColoredLight;
  engine::Ref<engine::SceneObject> topGrayLight, middleGrayLight, bottomGrayLight;
  float lastTimeLightFlicked = 0;
  float lastTimeSlightRotation = 0;
  float lastTimeTap = 0;
  engine::Ref<engine::Animator> animator;

  void Tap() override;

  const char* TypeName() const override { return "TrafficLight"; }
  void OnCreate() override;
  void OnUpdate() override;

 private:
  void Flicker();
  void Sway();
};
