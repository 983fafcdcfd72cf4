// The guided tutorial of a level: while it runs only the step's car takes swipes, only in the
// step's direction, and a pointer on its own canvas shows the swipe over and over. The
// controller also owns the hint objects that it and the game flow switch on (the start hint of
// the very first game, the in-game hint and the hints of special levels).
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "src/common/Types.h"
#include "src/puzzle/presentation/TutorialDatabase.h"

class MovableController;

class TutorialController : public engine::Component {
 public:
  // Device preference of the start hint: 0 not shown yet, 1 showing, 2 done.
  static constexpr const char* kStartTutorialKey = "StartTutorial";
  static constexpr float kFadeSeconds = 0.5f;
  static constexpr float kMoveSeconds = 1.5f;
  static constexpr float kPauseSeconds = 2.f;

  struct TutorialStep {
    engine::Ref<MovableController> movable;
    TutorialInfo::SwipeDirection direction = TutorialInfo::SwipeDirection::Left;
  };

  const char* TypeName() const override { return "TutorialController"; }

  // Scene fields.
  std::shared_ptr<const TutorialDatabase> database;
  engine::Ref<engine::ui::Canvas> tutorialCanvas;
  engine::Ref<engine::ui::RectTransform> tutorialCanvasRect;
  engine::Ref<engine::ui::Image> pointerImage;
  // The words with the hand on a tutorial's first step, gone with its swipe.
  engine::Ref<engine::SceneObject> firstStepHint;
  engine::Ref<engine::SceneObject> inGameTut, bossLevelTut, policemanTut, chickTut, DiscoManTut, PoliceCar, startTut;

  static TutorialController* Instance() { return instance.Get(); }
  static const TutorialDatabase* Database();
  static engine::ui::Canvas* TutorialCanvas();
  static engine::ui::RectTransform* TutorialCanvasRect();
  static engine::ui::Image* PointerImage();
  static bool Active() { return active; }
  static int CurrentStepId() { return currentStepId; }
  static const TutorialInfo* Tutorial() { return tutorial; }
  static const std::vector<TutorialStep>& Steps() { return steps; }

  // Whether the level has a tutorial (known before it starts).
  static bool HasTutorial(const Tarnwick::Level* level);
  // Starts the level's tutorial, or clears it (every car interactable) when it has none.
  static void Init(const Tarnwick::Level* level);
  static void Init(const Tarnwick::Level& level) { Init(&level); }
  // Whether a swipe (press position minus current position, screen pixels) is the step's.
  static bool Approve(Vec2 inputDelta);
  // The step's car was swiped: on to the next step, or the end of the tutorial.
  static void NextStep();
  static void SetInteractables();
  // The hint's use of the pointer: the swipe of `car` in `direction`, shown over and over with every
  // car left as it is, until StopPointing (or a tutorial starts).
  static void PointAt(MovableController& car, TutorialInfo::SwipeDirection direction);
  static void StopPointing();
  // Screen pixels to units of the tutorial canvas.
  static Vec2 ScreenToCanvasPosition(Vec2 screenPosition);
  // The start hints of the very first game after the k-th swipe (from 0) of a car whose model
  // is `carModelName`: the blue and the green car each point to the other, the second swipe
  // ends the start hint.
  static void UpdateFirstLevelHints(std::string_view carModelName, int k);
  // The direction a swipe of this delta is read as.
  static TutorialInfo::SwipeDirection DirectionOf(Vec2 inputDelta);

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

  static void ResetClassState();

 private:
  engine::Routine PointerAnimation(TutorialStep step);

  static engine::Ref<TutorialController> instance;
  static std::vector<TutorialStep> steps;
  static const TutorialInfo* tutorial;
  static bool active;
  static int currentStepId;
  static engine::TweenHandle pointerCase;
  // The fade between steps, whose end starts the next step or frees the cars.
  static engine::TweenHandle stepFade;
};
