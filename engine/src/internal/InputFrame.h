// Input's part in the frame: engine internals, not for game code.
#pragma once

namespace engine::internal::InputFrame {

// Applies the queued events: the state every query of this frame reads.
void Begin();
// Back to no input at all (touch support is kept).
void Reset();

}  // namespace engine::internal::InputFrame
