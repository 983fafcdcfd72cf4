// A scene that keeps every per-frame path of the engine busy: components updating, routines
// waiting frames and seconds in a loop, and long tweens that restart when they end. Used to
// measure what a steady frame costs.
#pragma once
#include <cmath>

#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace busy_scene {

class Worker : public engine::Component {
 public:
  void OnUpdate() override {
    phase += engine::Time::Delta();
    GetTransform().SetLocalPosition({std::sin(phase), std::cos(phase) * 0.5f, 0});
  }
  void OnFixedStep() override { speed = speed * 0.98f + 0.02f; }
  engine::Routine Loop(float seconds) {
    for (;;) {
      ++loops;
      co_await engine::NextFrame();
      co_await engine::WaitSeconds(seconds);
    }
  }
  float phase = 0, speed = 0, tweened = 0;
  int loops = 0;
};

inline void StartTween(Worker* w, float duration) {
  engine::Tween::Float(0, 1, duration, [w](float v) { w->tweened = v; }, engine::Ease::Type::SineInOut, w)
      .OnComplete([w, duration] { StartTween(w, duration); });
}

struct Counts {
  int components = 1000;
  int routines = 200;
  int tweens = 200;
  float tweenSeconds = 1000;  // long enough to stay running while measured
};

// Starts from a clean engine, builds the scene and runs it until every start has happened.
inline void Build(const Counts& n) {
  engine::Engine::Reset();
  for (int i = 0; i < n.components; ++i) {
    Worker* w = engine::SceneObject::Create("worker")->AddComponent<Worker>();
    w->phase = 0.01f * static_cast<float>(i);
    if (i < n.routines) w->StartRoutine(w->Loop(0.02f + 0.001f * static_cast<float>(i % 50)));
    if (i < n.tweens) StartTween(w, n.tweenSeconds);
  }
  engine::Engine::Get().RunFrames(120);
}

}  // namespace busy_scene
