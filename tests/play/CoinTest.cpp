// Coins on the floor of every environment skin, dropped at the far corners of the bands the rain
// uses around the largest lot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/PuzzleTemplates.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "src/puzzle/play/Coin.h"
#include "tests/play/PlayFixture.h"

using namespace play_test;

namespace {

class Coins : public PlayTest {};

}  // namespace

TEST_F(Coins, TheFloorOfEveryEnvironmentCatchesEveryCoin) {
  const float W = 15, H = 15;  // the largest shipped lots
  for (const char* skin : content::kEnvironmentSkins) {
    SCOPED_TRACE(skin);
    engine::Engine::Reset();
    content::RegisterPuzzleTemplates();
    ASSERT_NE(engine::Instantiate(*engine::Templates::Find(content::EnvironmentTemplateKey(skin))), nullptr);
    const engine::Template& coinTemplate = *engine::Templates::Find(content::kCoinTemplate);
    std::vector<Coin*> coins;
    for (float x : {-3.f, W + 3.f})
      for (float z : {-3.f, H + 3.f})
        for (float y : {5.f, 45.f}) {
          // The high one a little inwards, so that it does not land on the low one.
          const float in = y > 10 ? 1.f : 0.f;
          Coin* coin = engine::Instantiate(coinTemplate)->GetComponent<Coin>();
          coin->Init({0, -40, 0}, {x + (x < 0 ? in : -in), y, z + (z < 0 ? in : -in)}, Quat::Identity());
          coins.push_back(coin);
        }
    engine::Engine::Get().RunSeconds(2.5f);
    for (Coin* coin : coins) {
      EXPECT_TRUE(coin->collided);
      EXPECT_GT(coin->GetTransform().Position().y, -0.5f);
    }
  }
}
