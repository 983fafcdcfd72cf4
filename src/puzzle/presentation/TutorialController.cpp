/*
 * Leads the player through a level's scripted swipes and lends the same pointer to hints. Init
 * looks the level up in the database, fills the static steps and starts step 0; SetInteractables
 * then limits input to that step's car and starts PointerAnimation, Approve checks a swipe's
 * direction, and NextStep fades the pointer before the next step begins or the cars are freed.
 * PointAt and StopPointing drive the same animation for a hint and do nothing while a tutorial is
 * active. The progress is static, so it is reset by hand in OnCreate, Init and ResetClassState.
 */
#include "src/puzzle/presentation/TutorialController.h"

#include <cmath>
#include <utility>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Reset.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/ui/UiTween.h"
#include "src/puzzle/play/MovableController.h"
#include "src/puzzle/presentation/CameraController.h"
#include "src/puzzle/presentation/HintController.h"
#include "src/puzzle/presentation/UIController.h"
#include "src/puzzle/session/PuzzleSession.h"

engine::Ref<TutorialController> TutorialController::instance;
std::vector<TutorialController::TutorialStep> TutorialController::steps;
// Points into the database's own list and is not owned here, so the database must outlive it.
const TutorialInfo* TutorialController::tutorial = nullptr;
bool TutorialController::active = false;
int TutorialController::currentStepId = -1;
engine::TweenHandle TutorialController::pointerCase;
engine::TweenHandle TutorialController::stepFade;

namespace {

const engine::ResetHook kResetHook{[] { TutorialController::ResetClassState(); }};

using Direction = TutorialInfo::SwipeDirection;

void SetCanvasEnabled(bool enabled) {
  if (engine::ui::Canvas* canvas = TutorialController::TutorialCanvas()) canvas->SetEnabled(enabled);
}

}  // namespace

void TutorialController::ResetClassState() {
  instance = {};
  steps.clear();
  tutorial = nullptr;
  active = false;
  currentStepId = -1;
  pointerCase = {};
  stepFade = {};
}

// Null while no controller is registered; the accessors below behave the same way, and callers
// test for it.
const TutorialDatabase* TutorialController::Database() {
  TutorialController* c = Instance();
  return c ? c->database.get() : nullptr;
}
engine::ui::Canvas* TutorialController::TutorialCanvas() {
  TutorialController* c = Instance();
  return c ? c->tutorialCanvas.Get() : nullptr;
}
engine::ui::RectTransform* TutorialController::TutorialCanvasRect() {
  TutorialController* c = Instance();
  return c ? c->tutorialCanvasRect.Get() : nullptr;
}
engine::ui::Image* TutorialController::PointerImage() {
  TutorialController* c = Instance();
  return c ? c->pointerImage.Get() : nullptr;
}

void TutorialController::OnCreate() {
  instance = engine::Ref<TutorialController>(this);
  currentStepId = -1;
  steps.clear();
  // A new game from the first level shows the start hint again.
  if (PuzzleSession::Current().LevelNumber() == 0) engine::Prefs::SetInt(kStartTutorialKey, 0);
}

void TutorialController::OnDestroy() {
  if (instance.Get() == this) instance = {};
}

void TutorialController::OnUpdate() {
  if (engine::Prefs::GetInt(kStartTutorialKey) != 1) return;
  // Every frame, so a hint that hides itself shows again on the next one.
  if (inGameTut) inGameTut->SetActive(true);
  if (startTut) startTut->SetActive(true);
}

bool TutorialController::HasTutorial(const Tarnwick::Level* level) {
  const TutorialDatabase* db = Database();
  return db && level && db->GetTutorial(level);
}

void TutorialController::Init(const Tarnwick::Level* level) {
  const TutorialDatabase* db = Database();
  tutorial = db && level ? db->GetTutorial(level) : nullptr;
  active = tutorial != nullptr;
  steps.clear();
  currentStepId = -1;
  // A fade left from the previous level ends by starting a step or freeing the cars, which would
  // then act on the new level.
  stepFade.Kill();
  Tarnwick::HintController::Clear();  // a level built anew has no hint
  SetCanvasEnabled(active);
  if (TutorialController* c = Instance(); c && c->firstStepHint) c->firstStepHint->SetActive(active);
  if (!active) {
    PuzzleSession::Current().ResetInteractables();
    return;
  }
  for (int i = 0; i < tutorial->StepsCount(); ++i) {
    const TutorialInfo::TutorialStep& step = tutorial->GetStep(i);
    steps.push_back({engine::Ref<MovableController>(PuzzleSession::Current().Car(step.CarId())), step.Direction()});
  }
  // Must be set before the call below, which returns at once while the id is -1.
  currentStepId = 0;
  SetInteractables();
  Tarnwick::UIController::SetReplayButtonVisibility(false);
  Tarnwick::UIController::SetSkipButtonVisibility(false);
}

void TutorialController::SetInteractables() {
  // Ids outside the list mean that no step is running: -1 before a tutorial and after its end.
  if (currentStepId < 0 || currentStepId >= static_cast<int>(steps.size())) return;
  PuzzleSession::Current().SetInteractables(steps[static_cast<size_t>(currentStepId)].movable.Get());
  if (TutorialController* c = Instance()) c->StartRoutine(c->PointerAnimation(steps[static_cast<size_t>(currentStepId)]));
}

void TutorialController::PointAt(MovableController& car, Direction direction) {
  TutorialController* c = Instance();
  if (!c || active) return;
  // The animation loops without end, so the old loop and its tweens are stopped first; otherwise
  // two of them would move and fade the one pointer.
  c->StopAllRoutines();
  pointerCase.Kill();
  stepFade.Kill();
  SetCanvasEnabled(true);
  c->StartRoutine(c->PointerAnimation({engine::Ref<MovableController>(&car), direction}));
}

void TutorialController::StopPointing() {
  TutorialController* c = Instance();
  if (!c || active) return;
  c->StopAllRoutines();
  pointerCase.Kill();
  stepFade.Kill();
  if (engine::ui::Image* pointer = PointerImage()) {
    engine::Color faded = pointer->GetColor();
    // The animation fades in from whatever alpha it finds, so the pointer is left invisible for
    // its next use.
    faded.a = 0;
    pointer->SetColor(faded);
  }
  SetCanvasEnabled(false);
}

// A press at (300, 500) with the finger now at (100, 480) gives (200, 20): x is the larger part
// and positive, so the swipe is Left. Equal parts fall through to the vertical test, and a zero
// delta reads as Top.
Direction TutorialController::DirectionOf(Vec2 d) {
  // The delta runs from the finger back to the press: a positive x is a swipe to the left.
  if (std::fabs(d.x) > std::fabs(d.y)) return d.x > 0 ? Direction::Left : Direction::Right;
  return d.y > 0 ? Direction::Down : Direction::Top;
}

bool TutorialController::Approve(Vec2 inputDelta) {
  // False also when no tutorial is running, so a caller has to check for that before it refuses a
  // swipe on this answer.
  if (currentStepId < 0 || currentStepId >= static_cast<int>(steps.size())) return false;
  return DirectionOf(inputDelta) == steps[static_cast<size_t>(currentStepId)].direction;
}

// The step id moves on at once, while the cars change when the fade ends, so Approve already tests
// the new direction during the fade. With two steps the first call goes from 0 to 1 and continues;
// the second reaches 2, which sets the id to -1 and active to false before the last fade has run.
void TutorialController::NextStep() {
  if (!active) return;
  currentStepId += 1;
  TutorialController* c = Instance();
  if (c && c->firstStepHint) c->firstStepHint->SetActive(false);
  if (c) c->StopAllRoutines();
  pointerCase.Kill();
  engine::ui::Image* pointer = PointerImage();
  const bool more = currentStepId < static_cast<int>(steps.size());
  if (!more) {
    currentStepId = -1;
    active = false;
  }
  auto after = [more] {
    if (more) {
      SetInteractables();
    } else {
      SetCanvasEnabled(false);
      PuzzleSession::Current().ResetInteractables();
    }
  };
  if (pointer) {
    stepFade = engine::ui::TweenAlpha(*pointer, 0.f, kFadeSeconds, Ease::Type::Linear).OnComplete(after);
  } else {
    // Without a pointer there is no fade to wait for, and the next step or the freeing of the cars
    // still has to happen.
    after();
  }
}

void TutorialController::UpdateFirstLevelHints(std::string_view carModelName, int k) {
  const bool blue = carModelName == "BlueCar", green = carModelName == "GreenCar";
  // Other models and later swipes leave both the hints and the preference as they are.
  if ((!blue && !green) || k < 0 || k >= 2) return;
  TutorialController* c = Instance();
  engine::Transform* start = c && c->startTut ? &c->startTut->GetTransform() : nullptr;
  auto show = [start](size_t hint, bool shown) {
    if (start && hint < start->Children().size()) start->Children()[hint]->Object().SetActive(shown);
  };
  // A first green swipe shows child 0 and hides child 1, a first blue one does the reverse, and a
  // second swipe of either car hides both.
  show(0, green && k == 0);
  show(1, blue && k == 0);
  if (blue && k == 1 && c && c->inGameTut) c->inGameTut->SetActive(false);
  // Any value but 1 stops OnUpdate from switching the hint objects on, which would bring inGameTut
  // back on the next frame.
  engine::Prefs::SetInt(kStartTutorialKey, 2);
}

// Scales each axis by its share of the screen: on a 1080 by 1920 camera with a 540 by 960 canvas,
// pixel (270, 960) becomes (135, 480). Without a camera, a canvas or a positive pixel size the
// point comes back unscaled, which also avoids a division by zero.
Vec2 TutorialController::ScreenToCanvasPosition(Vec2 p) {
  engine::Camera* camera = CameraController::MainCamera();
  engine::ui::RectTransform* rect = TutorialCanvasRect();
  if (!camera || !rect || camera->PixelWidth() <= 0 || camera->PixelHeight() <= 0) return p;
  const Vec2 size = rect->Size();
  return {p.x / static_cast<float>(camera->PixelWidth()) * size.x, p.y / static_cast<float>(camera->PixelHeight()) * size.y};
}

// Takes the step by value because the coroutine outlives the call: PointAt passes a temporary, and
// Init may clear the steps vector while the loop is suspended. The end points are worked out once,
// so the pointer does not follow a car or camera that moves later.
engine::Routine TutorialController::PointerAnimation(TutorialStep step) {
  engine::Camera* camera = CameraController::MainCamera();
  engine::ui::Image* pointer = pointerImage.Get();
  if (!step.movable || !camera || !pointer) co_return;
  engine::ui::RectTransform* pointerRect = pointer->Rect();
  if (!pointerRect) co_return;

  const Vec3 up{0, 1, 0};
  const Vec3 back = camera->WorldToScreenPoint(step.movable->BackPosition() + up);
  const Vec3 front = camera->WorldToScreenPoint(step.movable->ForwardPosition() + up);
  Vec2 start = ScreenToCanvasPosition({back.x, back.y});
  Vec2 end = ScreenToCanvasPosition({front.x, front.y});
  // The pointer always moves the way the finger must.
  const Vec2 path = end - start;
  bool swap = false;
  // For a car with its back at x 100 and its front at x 300, a Left step finds path.x = 200 and
  // swaps the ends, so the pointer runs from 300 to 100.
  switch (step.direction) {
    case Direction::Left: swap = path.x > 0; break;
    case Direction::Right: swap = path.x < 0; break;
    case Direction::Top: swap = path.y < 0; break;
    case Direction::Down: swap = path.y > 0; break;
  }
  if (swap) std::swap(start, end);

  // One round takes 0.5 + 1.5 + 2 = 4 seconds; the fade out uses the first 0.5 of the pause. The
  // loop has no exit of its own and ends through StopAllRoutines.
  for (;;) {
    pointerRect->SetAnchoredPosition(start);
    pointerCase = engine::ui::TweenAlpha(*pointer, 1.f, kFadeSeconds, Ease::Type::Linear);
    co_await engine::WaitSeconds(kFadeSeconds);
    pointerCase = engine::ui::TweenAnchoredPosition(*pointerRect, end, kMoveSeconds, Ease::Type::SineInOut);
    co_await engine::WaitSeconds(kMoveSeconds);
    pointerCase = engine::ui::TweenAlpha(*pointer, 0.f, kFadeSeconds, Ease::Type::Linear);
    co_await engine::WaitSeconds(kPauseSeconds);
  }
}
