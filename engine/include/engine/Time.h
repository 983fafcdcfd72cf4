// The engine clock: scaled and real time, frame and fixed-step clocks, the global time scale.
#pragma once
#include <cstdint>

namespace engine {

class Time {
 public:
  static constexpr float kFixedDelta = 0.02f;
  static constexpr float kMaxFrameDelta = 1.f / 3.f;

  static float Now() { return static_cast<float>(c().time); }                // scaled seconds since start
  static float Delta() { return c().inFixed ? kFixedDelta * (c().scale > 0 ? 1.f : 0.f) : c().delta; }
  static float RealNow() { return static_cast<float>(c().realTime); }        // real seconds since start
  static float RealDelta() { return c().realDelta; }
  static float FixedNow() { return static_cast<float>(c().fixedTime); }
  static float FixedDelta() { return kFixedDelta; }
  static float Scale() { return c().scale; }
  static void SetScale(float s) { c().scale = s < 0 ? 0 : s; }
  static uint64_t FrameCount() { return c().frame; }
  static uint64_t FixedStepCount() { return c().fixedSteps; }
  static bool InFixedStep() { return c().inFixed; }

  struct Clock {
    double time = 0, realTime = 0, fixedTime = 0;  // summed in double so long sessions keep frame accuracy
    float delta = 0, realDelta = 0, scale = 1;
    uint64_t frame = 0, fixedSteps = 0;
    bool inFixed = false;
  };
  static Clock& c();
};

}  // namespace engine
