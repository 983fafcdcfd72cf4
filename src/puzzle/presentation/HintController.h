// The hint of the puzzle: a tap on its button, paid in coins (or with a rewarded video when the
// coins do not reach), shows with the tutorial's pointer the next swipe of a shortest plan from
// the lot as it stands. On a move-limited level whose moves left cannot clear the lot any more it
// says so and offers a replay instead. The search runs a few milliseconds a frame; one that runs
// too long settles for a car that can leave now.
#pragma once
#include <chrono>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "src/puzzle/core/LotInPlay.h"

class MovableController;

namespace Tarnwick {

class HintController : public engine::Component {
 public:
  // Lot states one hint may search, and the real time it may take, before it settles for a car
  // that can leave now.
  static constexpr size_t kMaxStates = 400'000;
  static constexpr double kGiveUpSeconds = 2.0;
  // Search time per frame.
  static constexpr double kSliceMilliseconds = 3.0;
  // What a rewarded video asked for with this value pays: one hint.
  static constexpr int kRewardHint = 3;

  const char* TypeName() const override { return "HintController"; }

  engine::Ref<engine::ui::Button> hintButton;
  engine::Ref<engine::ui::Text> priceText;
  engine::Ref<engine::SceneObject> noWayOutPanel;
  engine::Ref<engine::ui::Text> noWayOutText;

  static HintController* Instance() { return instance.Get(); }

  // The button: pays (coins, else a video) and asks; asked again while its hint shows and no car
  // has moved since, it shows the same hint for nothing.
  void HintButton();
  // The no-way-out panel's button: the level again.
  void NoWayOutReplay();
  // A paid hint: searched from the lot once its cars stand still.
  static void Ask();
  // Any car was swiped; the hint goes when it is the hinted one.
  static void CarSwiped(const MovableController& car);
  // Drops the hint and any search (a level is built, won or lost).
  static void Clear();
  // The dump's "hint": {"car", "dir"} while a swipe shows, {"deadEnd": true}, or null.
  static nlohmann::json DumpState();

  void OnCreate() override;
  void OnDestroy() override;
  void OnUpdate() override;
  static void ResetClassState();

 private:
  void UpdateButton();
  bool CarsSettled() const;
  void StartSearch();
  void Show(const NextSwipe& answer);

  static engine::Ref<HintController> instance;
  bool pending_ = false;
  std::unique_ptr<LotInPlay> lot_;
  std::unique_ptr<NextSwipeSearch> search_;
  std::chrono::steady_clock::time_point searchStarted_;
  std::optional<NextSwipe> shown_;
  engine::Ref<MovableController> hintedCar_;
  bool movedSinceHint_ = false;
  int paidCoins_ = 0;  // what the hint on its way cost in coins (0 when a video paid for it)
  int buttonShown_ = -1;
};

}  // namespace Tarnwick
