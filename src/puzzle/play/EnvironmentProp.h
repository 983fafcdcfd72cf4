// A decorative prop of an environment that reacts when the player lifts a finger over it.
#pragma once

class EnvironmentProp {
 public:
  virtual ~EnvironmentProp() = default;
  virtual void Tap() = 0;
};
