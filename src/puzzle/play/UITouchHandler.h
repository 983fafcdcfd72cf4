// The puzzle's one input receiver: a full-screen, invisible element of the in-game canvas that
// turns presses, drags and releases into play. A press on a car followed by a swipe of more than
// 50 pixels drives that car (one move per press; every finger has its own press); on the win
// screen the world-space button is held by the finger on it and fires when that finger lifts
// over it, and a tap elsewhere collects the coins and goes on; on the start
// screen the first tap starts the game; lifting the finger over a prop taps it, even while input
// is off. It also keeps the class-wide input switch, the replay permission and the moves counter
// of the move-limited levels.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "src/common/Types.h"

class MovableController;

class UITouchHandler : public engine::Component,
                       public engine::ui::IPointerDownHandler,
                       public engine::ui::IDragHandler,
                       public engine::ui::IPointerUpHandler {
 public:
  struct DragData {
    engine::Ref<MovableController> Movable;
    Vec2 PressPosition;
  };

  // A swipe counts once the finger is more than this many screen pixels from its press.
  static constexpr float kSwipeThreshold = 50.f;
  // Reach of the rays that pick cars and props.
  static constexpr float kRayLength = 200.f;

  engine::Ref<engine::ui::Text> tryMove;  // shows movesAmount

  // The pressed car of `pointerId`'s finger, or null when that finger holds no armed press.
  const DragData* PressOf(int pointerId) const;

  // The handler of the puzzle scene, for wiring its moves display; null when there is none.
  static UITouchHandler* Instance() { return instance.Get(); }

  // Master switch: while it is off, presses are ignored (releases over props still count).
  static bool Enabled() { return enabled; }
  static void SetEnabled(bool value) { enabled = value; }
  // Set by the first move of a level; the game-over replay works only after it.
  static bool CanReplay() { return canReplay; }
  static void SetCanReplay(bool value) { canReplay = value; }
  // Moves left on a move-limited level; 1 on any other level once a move was made.
  static int movesAmount;

  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;

  const char* TypeName() const override { return "UITouchHandler"; }
  void OnCreate() override;
  void OnUpdate() override;

  static void ResetClassState();

 private:
  // A car pressed by one finger whose swipe has not been used yet. Every finger has its own, so
  // a second finger neither drives the first one's car nor drops its swipe.
  struct Press {
    int pointerId;
    DragData dragData;
  };
  // Enough for every finger of a hand or two without growing during play.
  static constexpr size_t kMaxPresses = 10;

  void Disarm(int pointerId);
  // The win screen's press; true when the world-space button took it and nothing else may happen.
  bool WinScreenPress(engine::ui::PointerEventData& e);
  void CountMove();

  std::vector<Press> presses_;
  // The win panel's button while a finger holds it, and that finger.
  engine::Ref<engine::ui::Button> heldWinButton_;
  int heldWinPointer_ = -1;

  static engine::Ref<UITouchHandler> instance;
  static bool enabled;
  static bool canReplay;
};
