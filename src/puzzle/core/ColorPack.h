// A set of body colours to pick from.
#pragma once
#include <utility>
#include <vector>

#include "src/common/Types.h"

class ColorPack {
 public:
  ColorPack() = default;
  explicit ColorPack(std::vector<Color> bodyColors) : bodyColors_(std::move(bodyColors)) {}

  const std::vector<Color>& BodyColors() const { return bodyColors_; }
  // One of the colours, each equally likely; white when the pack is empty.
  Color GetRandomBodyColor() const;

 private:
  std::vector<Color> bodyColors_;
};
