/*
 * Keeps one static pool of coins and drops them over the roads around the lot. OnCreate has to set
 * coinsPool before the static RainCoins can draw from it. RainCoins then gets a start point from
 * GetRandomRoadPosition and passes it to Coin::Init with a random rotation and speed.
 */
#include "src/puzzle/play/CoinsRain.h"

#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Reset.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "src/puzzle/play/Coin.h"
#include "src/puzzle/presentation/CameraController.h"
#include "src/puzzle/session/PuzzleSession.h"

using engine::Random;

Tarnwick::Pool CoinsRain::coinsPool;

namespace {
const engine::ResetHook kResetHook{&CoinsRain::ResetClassState};
}  // namespace

void CoinsRain::ResetClassState() { coinsPool = {}; }

void CoinsRain::OnCreate() {
  (void)kResetHook;
  // Coins fall through cars, obstacles, buttons and props instead of landing on them or pushing
  // them.
  for (int layer : {Layers::kCars, Layers::kObstacles, Layers::kWorldSpaceButtons, Layers::kTappableProps})
    engine::Physics::SetLayerCollision(Layers::kCoins, layer, false);
  coinsPool = Tarnwick::PoolManager::GetPool(COINS_POOL_NAME);
  if (coinsPool) return;
  if (coinTemplate.build)
    coinsPool = Tarnwick::PoolManager::AddPool({COINS_POOL_NAME, coinTemplate, poolSize, true, nullptr});
  else
    engine::Log::Error("CoinsRain: no \"coins\" pool and no coin template to make one");
}

Vec3 CoinsRain::GetRandomRoadPosition(Road road, float altitude) {
  const Tarnwick::Level* level = PuzzleSession::Current().Level();
  const float W = level ? static_cast<float>(level->Size().x) : 0.f;
  const float H = level ? static_cast<float>(level->Size().y) : 0.f;
  // Starts from the lot widened by 3 on every side, then the switch cuts it to a strip 5 wide.
  // With W = 6, Left spans x from -3 to 2 and Right from 4 to 9.
  float x0 = -3, x1 = W + 3, z0 = -3, z1 = H + 3;
  switch (road) {
    case Road::Left: x1 = 2; break;
    case Road::Top: z0 = H - 2; break;
    case Road::Right: x0 = W - 2; break;
    case Road::Bottom: z1 = 2; break;
  }
  const float x = Random::Range(x0, x1);
  const float h = Random::Value();
  const float z = Random::Range(z0, z1);
  return {x, altitude + 20.f * h, z};
}

void CoinsRain::RainCoins(int amount) {
  // With the camera at height 30, coins start between 20 and 40.
  const float altitude = CameraController::Position().y - 10.f;
  for (int i = 0; i < amount; ++i) {
    engine::SceneObject* object = Tarnwick::PoolManager::TakeObject(coinsPool);
    Coin* coin = object ? object->GetComponent<Coin>() : nullptr;
    if (!coin) {
      engine::Log::Error("CoinsRain: no coin to drop from the \"coins\" pool");
      return;
    }
    const float s = Random::Value();
    const Vec3 position = GetRandomRoadPosition(static_cast<Road>(i % 4), altitude);
    const float qx = Random::Value(), qy = Random::Value(), qz = Random::Value(), qw = Random::Value();
    // Four zeros have no length to normalize by, so that draw falls back to no rotation.
    const Quat rotation = (qx + qy + qz + qw > 0) ? Quat(qx, qy, qz, qw).Normalized() : Quat::Identity();
    coin->Init(Vec3{0, -1, 0} * (20.f * s + 20.f), position, rotation);
  }
}
