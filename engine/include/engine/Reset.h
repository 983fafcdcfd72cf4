// Class-wide state lives as long as the process and survives scene loads; an engine reset puts
// it back to its start values, so that every test starts clean.
#pragma once
#include <functional>

namespace engine {

// Registers, for the rest of the process, a hook that Engine::Reset runs once every object is
// gone. One per class, at namespace scope in the class's source file:
//   const engine::ResetHook kResetHook{&MainMenu::ResetStatics};
// State held in a function's own static registers beside it, as a static of that function.
class ResetHook {
 public:
  explicit ResetHook(std::function<void()> hook);
};

}  // namespace engine
