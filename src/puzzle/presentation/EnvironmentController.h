// The scenery around the puzzle lot: four scenery blocks beyond the roads, four border strips,
// three roads with their end points, three parking surfaces and one patterned parking material.
// It lays itself out for any lot size (at once, or animated over half a second when one level
// follows another), blends the parking pattern in and out, and runs the coin collection of a won
// level through its win panel. One environment exists at a time; each environment skin is a
// template carrying this component and its two panels on the root.
#pragma once
#include <memory>

#include "engine/Component.h"
#include "engine/Render.h"
#include "engine/Routine.h"
#include "src/common/Types.h"
#include "src/puzzle/core/Level.h"

namespace engine {
class Transform;
class SceneObject;
}  // namespace engine
class EnvironmentStartPanel;
class EnvironmentWinPanel;

class EnvironmentController : public engine::Component {
 public:
  // Wired by the environment template.
  engine::Transform *topEnvironment = nullptr, *rightEnvironment = nullptr, *bottomEnvironment = nullptr,
                    *leftEnvironment = nullptr;
  engine::Transform *leftBorder = nullptr, *topBorder = nullptr, *rightBorder = nullptr, *bottomBorder = nullptr;
  engine::Transform *topRoad = nullptr, *rightRoad = nullptr, *bottomRoad = nullptr;
  engine::Transform *leftOutRoadEndPoint = nullptr, *bottomRoadEndPoint = nullptr, *rightRoadEndPoint = nullptr,
                    *topRoadEndPoint = nullptr;
  engine::Transform *bottomParking = nullptr, *middleParking = nullptr, *topParking = nullptr;
  std::shared_ptr<engine::Material> parkingPatternMaterial;
  float blendDuration = 0.5f;
  engine::SceneObject* coinsGatherTrigger = nullptr;

  int winAmountOfCoins = 0;
  int collectedAmount = 0;

  EnvironmentWinPanel* GetWinPanel() const { return winPanel_; }
  EnvironmentStartPanel* GetStartPanel() const { return startPanel_; }

  // The layout of a level: instant with Init, animated with NewLevelTransition. `clear` opens the
  // level with the start panel and the pattern blended out.
  void Init(const Tarnwick::Level& level, bool clear);
  void NewLevelTransition(const Tarnwick::Level& level);
  // Takes over the layout and panel state of another environment (a skin swap on the start or
  // win screen).
  void Init(const EnvironmentController& refference);

  void ShowStartPanel();
  void FirstTap();
  void BlendToClear();
  void ShowWinPanel(const Tarnwick::Level& level, int amountOfCoins);
  // One coin of the rain has reached the gather trigger.
  void CollectCoin();
  // The coins of the win that have landed and are not paid yet, never more than the win pays.
  int CoinsLandedUnpaid() const;
  // The player leaves the win screen by a tap: the coins of the win are paid.
  void CollectCoins();
  // The win panel's world-space button: pays the coins and goes on to the next level.
  void GetX3Click();
  Vec3 GetFinishPosition(const engine::Transform* road) const;

  void EnableTop();
  void DisableTop();
  void DisableAll();
  void EnableBottomLeftAndRight();

  // The pattern coefficient: 0 while a level is played, 1 when the lot is clear.
  float BlendCoef() const;
  engine::Vec4 Tiling() const;

  // Pitch of the coin sound for the n-th collected coin of `total`.
  static float CoinPitch(int collected, int total);

  void OnCreate() override;
  const char* TypeName() const override { return "EnvironmentController"; }
  const engine::InvokeTable* Invokables() const override;

 private:
  void InitFieldFromRefference(const EnvironmentController& refference);
  void InitRoadsFromRefference(const EnvironmentController& refference);
  void InitUIFromRefference(const EnvironmentController& refference);
  void Layout(GridCell size, bool animated);
  engine::Routine Blend(float initial, float final);
  void SetBlendCoef(float value);
  // Pays the win once, whichever way the player leaves the win screen.
  bool PayWin();

  EnvironmentWinPanel* winPanel_ = nullptr;
  EnvironmentStartPanel* startPanel_ = nullptr;
  bool winPaid_ = true;
};
