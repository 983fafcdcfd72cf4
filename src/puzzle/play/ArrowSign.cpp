/*
 * Sends animator triggers from two independent clocks: OnUpdate times the idle arrows and Tap
 * times the top ones, so neither delays the other.
 */
#include "src/puzzle/play/ArrowSign.h"

#include "engine/Random.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

using engine::Time;

void ArrowSign::OnCreate() {
  animator = GetObject().GetComponent<engine::Animator>();
  arrowState = 0;
  lastTime = lastTimeBottomArrows = Time::Now();
}

void ArrowSign::OnUpdate() {
  // The clock restarts before the random draw, so a draw that plays nothing still costs another
  // full interval.
  if (Time::Now() - lastTimeBottomArrows < kIdleEvery) return;
  lastTimeBottomArrows = Time::Now();
  if (engine::Random::Value() > 0.5f) return;
  const int trigger = engine::Random::Value() > 0.5f ? bottomArrowTriggerId : middleArrowTriggerId;
  if (animator) animator->SetTrigger(trigger);
}

void ArrowSign::Tap() {
  // arrowState is the animation about to play. A tap that comes too early changes nothing, so it
  // does not prolong the wait.
  const float wait = (arrowState == 1 || arrowState == 2) ? 1.f : 2.f;
  if (Time::Now() - lastTime < wait) return;
  lastTime = Time::Now();
  const int triggers[] = {topArrowFirstTriggerId, topArrowSecondTriggerId, topArrowThirdTriggerId,
                          topArrowFourthTriggerId};
  if (animator) animator->SetTrigger(triggers[arrowState & 3]);
  arrowState = (arrowState + 1) % 4;
}
