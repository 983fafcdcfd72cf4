/*
 * Runs the light's idle flicker and sway from per-frame checks against timestamps, while a tap
 * holds the sway back. Flicker and sway stamp their time before the random draw, so a draw that
 * comes to nothing still uses up its interval. The stamps start at creation time, which delays the
 * first flicker, sway and tap alike.
 */
#include "src/puzzle/play/TrafficLight.h"

#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Tween.h"

using engine::Time;

void TrafficLight::OnCreate() {
  animator = GetObject().GetComponent<engine::Animator>();
  lastTimeSlightRotation = lastTimeLightFlicked = lastTimeTap = Time::Now();
}

void TrafficLight::OnUpdate() {
  Flicker();
  Sway();
}

void TrafficLight::Flicker() {
  if (Time::Now() - lastTimeLightFlicked < kFlickerEvery) return;
  lastTimeLightFlicked = Time::Now();
  if (engine::Random::Value() > 0.5f) return;
  engine::Ref<engine::SceneObject> lit, gray;
  // The next branch draws afresh: with values even over 0..1 the top lamp gets 34%, the middle
  // 0.66 * 0.67, about 44%, and the bottom about 22%.
  if (engine::Random::Value() > 0.66f) {
    lit = topColoredLight, gray = topGrayLight;
  } else if (engine::Random::Value() > 0.33f) {
    lit = middleColoredLight, gray = middleGrayLight;
  } else {
    lit = bottomColoredLight, gray = bottomGrayLight;
  }
  if (lit) lit->SetActive(false);
  if (gray) gray->SetActive(true);
  // The callback keeps its own copies of the chosen pair; its 1 s is over before the next flicker
  // can come at 5 s.
  engine::Tween::DelayedCall(
      kFlickerLength,
      [lit, gray] {
        if (lit) lit->SetActive(true);
        if (gray) gray->SetActive(false);
      },
      this);
}

void TrafficLight::Sway() {
  if (Time::Now() - lastTimeSlightRotation < kSwayEvery || Time::Now() - lastTimeTap < kTapWindow) return;
  lastTimeSlightRotation = Time::Now();
  if (engine::Random::Value() <= 0.5f && animator) animator->SetTrigger(slightRotationTriggerId);
}

void TrafficLight::Tap() {
  if (Time::Now() - lastTimeTap < kTapWindow) return;
  lastTimeTap = Time::Now();
  if (animator) animator->SetTrigger(tapRotationTriggerId);
}
