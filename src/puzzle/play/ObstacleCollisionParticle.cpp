/*
 * Plays a particle effect on each hit, turning it first if asked.
 */
#include "src/puzzle/play/ObstacleCollisionParticle.h"

#include "engine/SceneObject.h"
#include "engine/Transform.h"

void ObstacleCollisionParticle::OnCreate() {
  if (!particle) particle = GetObject().GetComponentInChildren<engine::ParticleEffect>(true);
  if (particle) initialRotation = particle->GetTransform().LocalEulerAngles();
}

void ObstacleCollisionParticle::Collide(Vec3 rotation) {
  if (!particle) return;
  // Adds to the saved angles, not the current ones, so repeated hits do not pile up.
  if (changeRotation) particle->GetTransform().SetEulerAngles(rotation + initialRotation);
  particle->Play();
}
