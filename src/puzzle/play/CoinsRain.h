// The coin rain of a won level: as many physical coins as the level pays, dropped in turn above
// the roads on the four sides of the lot, from around the camera's height.
#pragma once
#include "engine/Component.h"
#include "engine/Template.h"
#include "kit/Pool.h"
#include "src/common/Types.h"

class CoinsRain : public engine::Component {
 public:
  enum class Road { Left = 0, Top = 1, Right = 2, Bottom = 3 };

  static constexpr const char* COINS_POOL_NAME = "coins";

  // Set by the scene: the coin to pool when the scene has no "coins" pool yet, and how many to
  // make at first (the pool grows for larger rewards).
  engine::Template coinTemplate;
  int poolSize = 25;

  // Drops `amount` coins (none when it is below 1): road i mod 4, a random height and spot over it,
  // a random rotation, falling straight down at 20 to 40 units/s.
  static void RainCoins(int amount);
  // A random start point over one road, for the lot on screen, between altitude and altitude + 20.
  static Vec3 GetRandomRoadPosition(Road road, float altitude);

  const char* TypeName() const override { return "CoinsRain"; }
  void OnCreate() override;

  static void ResetClassState();
  // Coins of the rain still falling (or shrinking into the gather point).
  static int CoinsFalling() { return coinsPool.ActiveCount(); }

 private:
  static Tarnwick::Pool coinsPool;
};
