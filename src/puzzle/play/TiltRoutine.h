// The tilt that a car or an obstacle plays when it is hit: keyframes of the tuning asset, each
// easing the local Euler angles of the tilted part from where the previous keyframe ended to its
// own target, then the part back at its starting angles exactly.
#pragma once
#include <functional>
#include <vector>

#include "engine/Routine.h"
#include "engine/Transform.h"
#include "src/common/Types.h"
#include "src/puzzle/core/GameConfigurations.h"

// `target` gives a keyframe's local Euler angles; it is asked when the keyframe begins, so it may
// read the hit object's yaw anew. The keyframes are copied before the first wait. Run it inside a
// routine of the object that owns `part`.
engine::Routine PlayTilt(engine::Transform& part, const std::vector<CollisionData>& keyframes,
                         std::function<Vec3(const CollisionData&)> target);
