/*
 * Looks up the side a hit came from in a fixed table and fires the matching trigger on the
 * object's own Animator.
 */
#include "src/puzzle/play/ObstacleCollisionAnimation.h"

#include "engine/SceneObject.h"

namespace {

struct Reaction {
  Vec3 side;
  const char* trigger;
};

// Tested in this order.
const Reaction kReactions[] = {
    {{0, 0, -1}, "Collided 180 Degrees Trigger"},
    {{0, 0, 1}, "Collided Trigger"},
    {{-1, 0, 0}, "Collided 90 Degrees Trigger"},
    {{1, 0, 0}, "Collided 270 Degrees Trigger"},
};

}  // namespace

void ObstacleCollisionAnimation::OnCreate() { animator = GetObject().GetComponent<engine::Animator>(); }

void ObstacleCollisionAnimation::Collide(Vec3 side) {
  // Hashed once, on the first call, and shared by every instance; entries pair with kReactions by
  // index, so a fifth row needs a fifth hash here.
  static const int ids[] = {engine::Animator::StringToHash(kReactions[0].trigger),
                            engine::Animator::StringToHash(kReactions[1].trigger),
                            engine::Animator::StringToHash(kReactions[2].trigger),
                            engine::Animator::StringToHash(kReactions[3].trigger)};
  for (size_t i = 0; i < std::size(kReactions); ++i)
    if (engine::SameDirection(side, kReactions[i].side)) {
      if (animator) animator->SetTrigger(ids[i]);
      return;
    }
}
