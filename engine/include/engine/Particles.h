// Particle effects simulated headless: an emitter with a rate, bursts, lifetime, speed, colour
// and size that content tunes, playing from its object's position along its forward axis.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct ParticleSettings {
  float duration = 1.f;        // seconds of emission per cycle
  bool loop = false;
  float rate = 10.f;           // particles per second while emitting
  int burst = 0;               // particles at the start of every cycle
  float lifetime = 1.f;        // seconds, drawn between lifetime * (1 - lifetimeJitter) and lifetime
  float lifetimeJitter = 0.f;
  float speed = 2.f;           // units per second at birth
  float coneAngle = 25.f;      // degrees around the forward axis
  float gravity = 0.f;         // units per second squared, downwards
  float startSize = 0.2f, endSize = 0.2f;
  Color startColor = Color::White(), endColor = Color::White();
  int maxParticles = 200;
  bool worldSpace = true;      // particles stay where they were born when the object moves
  bool playOnEnable = false;
  uint32_t seed = 1;
};

struct Particle {
  Vec3 position, velocity;  // world space, or the object's local space when not worldSpace
  float age = 0, lifetime = 1;
  float size = 0;
  Color color;
};

class ParticleEffect : public Component {
 public:
  const char* TypeName() const override { return "ParticleEffect"; }

  ParticleSettings settings;

  // Starts a new cycle (a burst and emission); particles already alive carry on.
  void Play();
  // Stops emitting; alive particles live out their lifetime.
  void Stop();
  // Stops and removes every particle.
  void Clear();
  // From Play until Stop, or until a one-shot cycle has ended and its last particle died.
  bool IsPlaying() const { return playing_; }
  bool IsEmitting() const { return emitting_; }
  const std::vector<Particle>& Particles() const { return particles_; }
  int AliveCount() const { return static_cast<int>(particles_.size()); }
  // Particles emitted since the object was created (for checks of rate and burst).
  int EmittedCount() const { return emitted_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;
  void Simulate(float dt);

 private:
  void Emit(int count);
  float NextUnit();

  std::vector<Particle> particles_;
  bool playing_ = false, emitting_ = false;
  float cycleTime_ = 0, emitCarry_ = 0;
  int emitted_ = 0;
  uint32_t rng_ = 0;
};

}  // namespace engine
