#include "src/puzzle/play/UITouchHandler.h"

#include <string>

#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/Reset.h"
#include "engine/SceneObject.h"
#include "src/puzzle/play/EnvironmentProp.h"
#include "src/puzzle/play/MovableController.h"
#include "src/puzzle/presentation/CameraController.h"
#include "src/puzzle/presentation/EnvironmentController.h"
#include "src/puzzle/presentation/HintController.h"
#include "src/puzzle/presentation/TutorialController.h"
#include "src/puzzle/presentation/UIController.h"
#include "src/puzzle/session/PuzzleSession.h"

engine::Ref<UITouchHandler> UITouchHandler::instance;
bool UITouchHandler::enabled = false;
bool UITouchHandler::canReplay = false;
int UITouchHandler::movesAmount = 0;

namespace {

const engine::ResetHook kResetHook{&UITouchHandler::ResetClassState};

bool RayFromScreen(Vec2 screen, float length, int layer, engine::RaycastHit& hit) {
  engine::Camera* camera = CameraController::MainCamera();
  if (!camera) return false;
  const engine::Ray ray = camera->ScreenPointToRay(screen);
  return engine::Physics::Raycast(ray.origin, ray.direction, length, engine::LayerMask(layer), &hit);
}

// The win panel's world-space button under the finger, if any.
engine::ui::Button* WinButtonAt(Vec2 screen) {
  engine::RaycastHit hit;
  if (!RayFromScreen(screen, engine::kInfinity, Layers::kWorldSpaceButtons, hit) || !hit.object ||
      !hit.object->CompareTag(Tags::kWorldSpaceButton))
    return nullptr;
  return hit.object->GetComponent<engine::ui::Button>();
}

bool LimitedLevel() { return PuzzleSession::Current().MoveBudget() > 0; }

}  // namespace

void UITouchHandler::ResetClassState() {
  instance = nullptr;
  enabled = false;
  canReplay = false;
  movesAmount = 0;
}

void UITouchHandler::OnCreate() {
  (void)kResetHook;
  ResetClassState();
  instance = this;
  presses_.reserve(kMaxPresses);
}

const UITouchHandler::DragData* UITouchHandler::PressOf(int pointerId) const {
  for (const Press& p : presses_)
    if (p.pointerId == pointerId) return &p.dragData;
  return nullptr;
}

void UITouchHandler::Disarm(int pointerId) {
  std::erase_if(presses_, [pointerId](const Press& p) { return p.pointerId == pointerId; });
}

void UITouchHandler::OnUpdate() {
  if (tryMove) tryMove->SetText(std::to_string(movesAmount));
}

bool UITouchHandler::WinScreenPress(engine::ui::PointerEventData& e) {
  // The button lies on the lot under this element, so the press reaches it from here: it looks
  // held until the finger lifts, and fires only if the finger lifts over it.
  if (engine::ui::Button* button = WinButtonAt(e.position)) {
    button->OnPointerDown(e);
    heldWinButton_ = engine::Ref<engine::ui::Button>(button);
    heldWinPointer_ = e.pointerId;
    return true;
  }
  if (EnvironmentController* environment = PuzzleSession::Current().Environment()) environment->CollectCoins();
  PuzzleSession::Current().NextLevel(true);
  return false;
}

void UITouchHandler::OnPointerDown(engine::ui::PointerEventData& e) {
  if (!enabled) return;
  if (PuzzleSession::Current().AtWin() && WinScreenPress(e)) return;
  // The same tap may start the game and pick a car.
  if (PuzzleSession& session = PuzzleSession::Current(); session.AtStart()) session.StartTap();

  engine::RaycastHit hit;
  if (!RayFromScreen(e.position, kRayLength, Layers::kCars, hit)) return;
  engine::SceneObject* body = hit.bodyObject ? hit.bodyObject : hit.object;
  MovableController* car = body ? body->GetComponent<MovableController>() : nullptr;
  if (!car || !car->IsInteractable()) return;
  Disarm(e.pointerId);
  if (presses_.size() < kMaxPresses) presses_.push_back({e.pointerId, {car, e.position}});
}

void UITouchHandler::CountMove() {
  if (LimitedLevel())
    --movesAmount;
  else
    movesAmount = 1;
}

void UITouchHandler::OnDrag(engine::ui::PointerEventData& e) {
  const DragData* press = PressOf(e.pointerId);
  if (!press) return;
  const Vec2 delta = press->PressPosition - e.position;
  if (delta.Length() <= kSwipeThreshold) return;
  MovableController* car = press->Movable.Get();
  // The pressed car may have left the lot (or gone back to its pool) since the press.
  if (!car || !car->IsActiveAndEnabled()) {
    Disarm(e.pointerId);
    return;
  }

  if (TutorialController::Active()) {
    // A swipe the tutorial does not ask for keeps the press armed for the right one.
    if (!TutorialController::Approve(delta)) return;
    car->TryMove(delta);
    CountMove();
    Disarm(e.pointerId);
    TutorialController::NextStep();
    return;
  }

  car->TryMove(delta);
  Tarnwick::HintController::CarSwiped(*car);
  canReplay = true;
  CountMove();
  if (movesAmount <= 0) {
    PuzzleSession::Current().LevelLost(PuzzleSession::LossReason::OutOfMoves);
    // A replay starts with the whole budget again.
    movesAmount = PuzzleSession::Current().MoveBudget();
    if (Tarnwick::UIController* ui = Tarnwick::UIController::Instance(); ui && ui->movesLeft) ui->movesLeft->SetActive(true);
  }
  Tarnwick::UIController::SetReplayButtonVisibility(true);
  Disarm(e.pointerId);
}

void UITouchHandler::OnPointerUp(engine::ui::PointerEventData& e) {
  Disarm(e.pointerId);  // an unfinished swipe of this finger is dropped
  if (engine::ui::Button* button = heldWinButton_.Get(); button && e.pointerId == heldWinPointer_) {
    heldWinButton_.Reset();
    button->OnPointerUp(e);
    // Once the win has been paid some other way (another finger, the back key), it is gone.
    if (PuzzleSession::Current().AtWin() && WinButtonAt(e.position) == button) button->OnPointerClick(e);
    return;
  }
  engine::RaycastHit hit;
  if (!RayFromScreen(e.position, kRayLength, Layers::kTappableProps, hit) || !hit.object) return;
  if (auto* prop = hit.object->GetComponent<EnvironmentProp>()) prop->Tap();
}
