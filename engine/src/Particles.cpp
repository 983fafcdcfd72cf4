/*
 * Runs a particle effect: Play starts a cycle with a burst, then each update ages and moves the
 * live particles, drops the expired ones and emits new ones at the set rate. Expired particles go
 * first, so their room under maxParticles can be refilled in the same step. Play also seeds the
 * generator that Emit draws from.
 */
#include "engine/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace engine {

void ParticleEffect::Play() {
  // A private generator keeps effects from drawing on the game's own random sequence.
  if (rng_ == 0) rng_ = settings.seed ? settings.seed : 1u;
  playing_ = emitting_ = true;
  cycleTime_ = 0;
  emitCarry_ = 0;
  Emit(settings.burst);
}

// Live particles stay and Simulate keeps ageing them until they expire; Clear removes them at
// once.
void ParticleEffect::Stop() { playing_ = emitting_ = false; }

void ParticleEffect::Clear() {
  Stop();
  particles_.clear();
}

void ParticleEffect::OnEnable() {
  if (settings.playOnEnable) Play();
}

void ParticleEffect::OnDisable() { Clear(); }

void ParticleEffect::OnUpdate() { Simulate(Time::Delta()); }

float ParticleEffect::NextUnit() {
  // xorshift32
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result runs from 0 to 1, both included.
  return static_cast<float>(rng_ >> 8) / 16777215.f;
}

void ParticleEffect::Emit(int count) {
  // Room for the most the effect may hold, taken once: later bursts reuse it.
  if (particles_.capacity() < static_cast<size_t>(std::max(settings.maxParticles, 0)))
    particles_.reserve(static_cast<size_t>(settings.maxParticles));
  const Transform& t = GetTransform();
  Vec3 origin = settings.worldSpace ? t.Position() : Vec3{};
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < settings.maxParticles; ++i) {
    // A direction inside the cone: tilt from forward by up to coneAngle, at a random turn.
    float tilt = settings.coneAngle * NextUnit(), spin = 360.f * NextUnit();
    Vec3 local = Quat::AngleAxis(spin, Vec3::Forward()).Rotate(Quat::AngleAxis(tilt, Vec3::Right()).Rotate(Vec3::Forward()));
    Vec3 dir = settings.worldSpace ? t.Rotation().Rotate(local) : local;
    Particle p;
    p.position = origin;
    p.velocity = dir * settings.speed;
    p.lifetime = settings.lifetime * (1.f - settings.lifetimeJitter * NextUnit());
    p.size = settings.startSize;
    p.color = settings.startColor;
    particles_.push_back(p);
    ++emitted_;
  }
}

void ParticleEffect::Simulate(float dt) {
  if (dt <= 0) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= settings.gravity * dt;
    p.position += p.velocity * dt;
    float u = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1.f;
    p.size = Lerp(settings.startSize, settings.endSize, u);
    p.color = Lerp(settings.startColor, settings.endColor, u);
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (emitting_) {
    float end = cycleTime_ + dt;
    // Only the part of the step inside the duration emits: at 0.99 of 1 second, a 0.02 step counts
    // as 0.01.
    float emitting = std::min(end, settings.duration) - cycleTime_;
    if (emitting > 0) {
      emitCarry_ += emitting * settings.rate;
      // The fraction carries over: at 0.4 particles a step, the third step reaches 1.2, emits one
      // and keeps 0.2.
      int n = static_cast<int>(emitCarry_);
      emitCarry_ -= static_cast<float>(n);
      Emit(n);
    }
    cycleTime_ = end;
    if (cycleTime_ >= settings.duration) {
      if (settings.loop) {
        // Keeps the overshoot, so 1.01 of 1 second restarts at 0.01; the lower bound avoids fmod
        // by zero, which gives NaN.
        cycleTime_ = std::fmod(cycleTime_, std::max(settings.duration, 1e-3f));
        Emit(settings.burst);
      } else {
        emitting_ = false;
      }
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace engine
