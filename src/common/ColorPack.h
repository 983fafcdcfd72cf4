// A set of body colours to pick from: the palette of a car skin.
#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "src/common/Types.h"

class ColorPack {
 public:
  ColorPack() = default;
  explicit ColorPack(std::vector<Color> bodyColors) : bodyColors_(std::move(bodyColors)) {}

  const std::vector<Color>& BodyColors() const { return bodyColors_; }
  bool IsEmpty() const { return bodyColors_.empty(); }
  // One of the colours, each equally likely; white when the pack is empty.
  Color GetRandomBodyColor() const;
  // The colour of the car at `carIndex` in a lot's list of cars, the same on every run (a replay
  // looks like the play it repeats): the colours in turn, so any cars listed one after another,
  // as many as there are colours, all differ. `fallback` when the pack is empty.
  Color BodyColorOf(std::size_t carIndex, Color fallback) const;

 private:
  std::vector<Color> bodyColors_;
};
