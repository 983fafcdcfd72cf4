#include "src/puzzle/play/TiltRoutine.h"

#include "engine/BlockPool.h"
#include "engine/Time.h"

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
    float t = 0;
    Vec3 value = start;
    do {
      co_await engine::NextFrame();
      t += engine::Time::Delta();
      const float progress = k.Duration() > 0 ? t / k.Duration() : 1.f;
      value = start + (to - start) * Ease::Evaluate(k.EaseFunction(), progress);
      part.SetLocalEulerAngles(value);
    } while (t < k.Duration());
    start = value;
  }
  part.SetLocalEulerAngles(rest);
}
