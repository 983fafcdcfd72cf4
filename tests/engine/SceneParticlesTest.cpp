// Particle effects: bursts and rates, stopping, and one-shot effects that end on their own.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Particles.h"
#include "engine/SceneObject.h"

using namespace engine;

namespace {

// Runs one effect through a timed one-shot and then a loop that is stopped by hand, counting
// particles after frames of fixed length.
TEST(ParticlesTest, BurstRateStopAndTheEndOfAOneShotEffect) {
  Engine::Reset();
  SceneObject* o = SceneObject::Create("hitParticle");
  o->GetTransform().SetPosition({1, 2, 3});
  auto* fx = o->AddComponent<ParticleEffect>();
  fx->settings.burst = 5;
  fx->settings.rate = 20;
  fx->settings.duration = 0.5f;
  fx->settings.lifetime = 0.25f;
  fx->settings.speed = 4;
  EXPECT_FALSE(fx->IsPlaying());

  fx->Play();
  // The burst appears within Play itself, before any frame.
  EXPECT_EQ(fx->AliveCount(), 5);
  EXPECT_EQ(fx->Particles()[0].position, (Vec3{1, 2, 3}));
  Engine::Get().RunFrames(4, 0.125f);  // the whole emission time
  // 0.5 s at 20 per second adds 10 to the burst of 5.
  EXPECT_EQ(fx->EmittedCount(), 5 + 10);
  EXPECT_FALSE(fx->IsEmitting());
  EXPECT_TRUE(fx->IsPlaying());  // the last particles still fly
  for (const Particle& p : fx->Particles()) EXPECT_NEAR(p.velocity.Length(), 4.f, 1e-4f);
  // 0.375 s outlasts the 0.25 s lifetime of even the last particle.
  Engine::Get().RunFrames(3, 0.125f);
  EXPECT_EQ(fx->AliveCount(), 0);
  EXPECT_FALSE(fx->IsPlaying());

  fx->settings.loop = true;
  fx->Play();
  Engine::Get().RunFrames(10, 0.125f);
  EXPECT_TRUE(fx->IsPlaying());
  fx->Stop();
  // After Stop the effect no longer counts as playing although particles are alive, unlike a
  // one-shot that ran out its emission time.
  EXPECT_FALSE(fx->IsPlaying());
  int alive = fx->AliveCount();
  EXPECT_GT(alive, 0);
  Engine::Get().RunFrames(3, 0.125f);
  EXPECT_EQ(fx->AliveCount(), 0);
}

}  // namespace
