// A solver's move played through the pointer, as a quick player swipes it.
#pragma once
#include <optional>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "src/puzzle/core/LevelSolver.h"
#include "src/puzzle/flow/PuzzleProbe.h"

namespace puzzle_scene {

// Presses the move's car, drags it 150 pixels the move's way and lifts: three frames. False,
// with no frame run, when the car is no longer on the lot.
inline bool SwipeMove(Tarnwick::SolverMove move) {
  const std::optional<Vec2> from = PuzzleProbe::CarScreenPoint(move.car);
  if (!from) return false;
  Vec2 along{};
  switch (move.direction) {
    case Tarnwick::SolverDirection::Right: along = {150, 0}; break;
    case Tarnwick::SolverDirection::Left: along = {-150, 0}; break;
    case Tarnwick::SolverDirection::Up: along = {0, 150}; break;
    case Tarnwick::SolverDirection::Down: along = {0, -150}; break;
  }
  using engine::Input;
  using engine::PointerEventKind;
  Input::QueuePointer(PointerEventKind::Down, *from);
  engine::Engine::Get().RunFrames(1);
  Input::QueuePointer(PointerEventKind::Move, *from + along);
  engine::Engine::Get().RunFrames(1);
  Input::QueuePointer(PointerEventKind::Up, *from + along);
  engine::Engine::Get().RunFrames(1);
  return true;
}

}  // namespace puzzle_scene
