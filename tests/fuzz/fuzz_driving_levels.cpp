// Feeds arbitrary bytes to the driving levels loader as its levels file, through the file reader
// the game uses: it must accept or reject with an DataFileError, never crash or overflow, and every
// level it accepts must hold what the scene builder relies on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/Log.h"
#include "src/driving/DrivingLevels.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

bool Inside(engine::Vec2 p, engine::Vec2 area) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= 0.5f * area.x && std::fabs(p.y) <= 0.5f * area.y;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Log::SetEcho(engine::LogLevel::Error, false);
  const std::string file = fuzzsupport::HoldInFile(data, size);
  std::vector<DrivingLevel> levels;
  try {
    levels = LoadDrivingLevels(file);
  } catch (const DataFileError&) {
    return 0;
  }
  if (levels.empty()) std::abort();
  for (const DrivingLevel& level : levels) {
    if (!(level.area.x > 0) || !(level.area.y > 0)) std::abort();
    if (!Inside(level.start.position, level.area) || !Inside(level.spot.position, level.area)) std::abort();
    if (!std::isfinite(level.start.yaw) || !std::isfinite(level.spot.yaw)) std::abort();
    for (const DrivingObstacle& o : level.obstacles) {
      if (!Inside(o.pose.position, level.area)) std::abort();
      engine::Vec2 f = Footprint(o);
      if (!(f.x > 0) || !(f.y > 0) || !std::isfinite(f.x)) std::abort();
    }
    for (engine::Vec2 m : level.markers)
      if (!Inside(m, level.area)) std::abort();
    if (level.route.size() < 2) std::abort();
    if (level.reverseFrom != -1 && (level.reverseFrom < 1 || level.reverseFrom + 2 > static_cast<int>(level.route.size())))
      std::abort();
    for (engine::Vec2 p : level.route)
      if (!Inside(p, level.area)) std::abort();
  }
  return 0;
}
