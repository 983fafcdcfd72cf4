#include "src/puzzle/play/TiltRoutine.h"

#include "engine/BlockPool.h"

engine::Routine PlayTilt(engine::Transform& part, const std::vector<CollisionData>& keyframes,
                         std::function<Vec3(const CollisionData&)> target) {
  // A tilt starts with every bump: its copy of the keyframes lives in the engine's block pool.
  const std::vector<CollisionData, engine::BlockPool::Allocator<CollisionData>> frames(keyframes.begin(),
                                                                                       keyframes.end());
  const Vec3 rest = part.LocalEulerAngles();
  // The start of each keyframe is the value the previous one set last, not the angles read back,
  // which come back wrapped into 0..360.
  Vec3 start = rest;
  for (const CollisionData& k : frames) {
    const Vec3 to = target(k);
    Vec3 value = start;
    for (engine::Timed run(k.Duration()); co_await run.Frame();) {
      value = start + (to - start) * Ease::Evaluate(k.EaseFunction(), run.Progress());
      part.SetLocalEulerAngles(value);
    }
    start = value;
  }
  part.SetLocalEulerAngles(rest);
}
