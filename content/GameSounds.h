// The puzzle's sounds and music, synthesised once at first use, and the audio object of the
// puzzle scene that plays them.
#pragma once
#include <memory>

#include "kit/AudioController.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace content {

// The audio settings asset of the puzzle: every clip slot filled, two music loops, the
// vibration durations. Built on the first call and shared afterwards.
std::shared_ptr<const Tarnwick::AudioSettings> PuzzleAudioSettings();

// An "Audio" object with the kit's audio helper and the puzzle's game audio controller on it.
engine::SceneObject* CreatePuzzleAudio(engine::Transform* parent = nullptr);

}  // namespace content
