/*
 * Turns a tap into a paid search for the next swipe, spread over several frames. HintButton spends
 * coins and calls Ask, which raises pending_; OnUpdate waits for the cars to settle, has
 * StartSearch read the lot into lot_ and build search_, then advances the search in short slices
 * until Show presents the answer with TutorialController's pointer or the no-way-out panel. Clear
 * undoes whichever stage has been reached, so it runs before a new request and when the button is
 * hidden. Ask, CarSwiped and Clear act through the registered instance and have no effect without
 * one.
 */
#include "src/puzzle/presentation/HintController.h"

#include <string>

#include "engine/Log.h"
#include "engine/Reset.h"
#include "src/common/Purse.h"
#include "src/puzzle/core/GameConfigurations.h"
#include "src/puzzle/play/MovableController.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/GameAudioController.h"
#include "src/puzzle/presentation/GameUIController.h"
#include "src/puzzle/presentation/TutorialController.h"
#include "src/puzzle/presentation/UIController.h"
#include "src/puzzle/session/PuzzleSession.h"

namespace Tarnwick {

engine::Ref<HintController> HintController::instance;

namespace {

const engine::ResetHook kResetHook{[] { HintController::ResetClassState(); }};

TutorialInfo::SwipeDirection SwipeOf(SolverDirection d) {
  switch (d) {
    case SolverDirection::Left: return TutorialInfo::SwipeDirection::Left;
    case SolverDirection::Right: return TutorialInfo::SwipeDirection::Right;
    case SolverDirection::Up: return TutorialInfo::SwipeDirection::Top;
    case SolverDirection::Down: return TutorialInfo::SwipeDirection::Down;
  }
  return TutorialInfo::SwipeDirection::Left;
}

// Gives 0 on a level with no move budget, which Show words as a plain "No way out" without a
// count.
int MovesLeft() {
  return PuzzleSession::Current().MoveBudget() > 0 ? UITouchHandler::movesAmount : 0;
}

}  // namespace

void HintController::ResetClassState() { instance = {}; }

void HintController::OnCreate() {
  (void)kResetHook;
  instance = engine::Ref<HintController>(this);
  if (noWayOutPanel) noWayOutPanel->SetActive(false);
}

void HintController::OnDestroy() {
  // Another controller may have registered itself in the meantime, and its registration must stay.
  if (instance.Get() == this) instance = {};
}

void HintController::HintButton() {
  GameAudioController::PlayButtonAudio();
  // A second tap during the wait or the search would otherwise pay again.
  if (pending_ || search_) return;  // already on its way
  if (shown_ && !movedSinceHint_) {
    Show(*shown_);
    return;
  }
  const int price = PuzzleSession::Current().Configurations().HintPrice();
  if (Purse::Coins() >= price) {
    Purse::Spend(price);
    Ask();
    // Ask has just zeroed paidCoins_, so the price is recorded after it; set earlier, it would be
    // lost and the refund in StartSearch would pay nothing.
    paidCoins_ = price;
  } else if (GameUIController* ui = UIController::GameUI()) {
    ui->GamePlayMenuReward(kRewardHint);
  }
}

void HintController::NoWayOutReplay() {
  GameAudioController::PlayButtonAudio();
  Clear();
  PuzzleSession::Current().Replay();
}

void HintController::Ask() {
  HintController* h = Instance();
  if (!h) return;
  // Comes before pending_ is raised, since Clear lowers it.
  Clear();
  h->pending_ = true;
  h->paidCoins_ = 0;
}

void HintController::CarSwiped(const MovableController& car) {
  HintController* h = Instance();
  if (!h) return;
  // Set for any car: when another car than the hinted one is swiped the old hint stays on screen,
  // but the next tap pays for a new one instead of repeating it.
  h->movedSinceHint_ = true;
  if (h->shown_ && h->hintedCar_.Get() == &car) Clear();
}

void HintController::Clear() {
  HintController* h = Instance();
  if (!h) return;
  if (h->shown_ && h->shown_->kind == NextSwipe::Kind::Swipe) TutorialController::StopPointing();
  h->pending_ = false;
  // The search was built from the lot's model and state, so it goes before the lot.
  h->search_.reset();
  h->lot_.reset();
  h->shown_.reset();
  h->hintedCar_ = {};
  if (h->noWayOutPanel) h->noWayOutPanel->SetActive(false);
}

nlohmann::json HintController::DumpState() {
  HintController* h = Instance();
  return h && h->shown_ ? NextSwipeJson(*h->shown_) : nlohmann::json(nullptr);
}

void HintController::UpdateButton() {
  // No hint before play starts, on a level with a tutorial (it shows its own swipes, from a
  // second after play starts), nor once the lot is won.
  const PuzzleSession& session = PuzzleSession::Current();
  const Level* level = session.Level();
  const TutorialDatabase* tutorials = TutorialController::Database();
  const bool shown = level && !session.AtStart() && !session.AtWin() &&
                     !(tutorials && tutorials->GetTutorial(level));
  // buttonShown_ starts at -1, equal to neither 0 nor 1, so the first call that finds a button
  // applies the state; after that only a change gets past here.
  if (static_cast<int>(shown) == buttonShown_ || !hintButton) return;
  buttonShown_ = shown;
  hintButton->GetObject().SetActive(shown);
  if (shown && priceText) priceText->SetText(std::to_string(session.Configurations().HintPrice()));
  if (!shown) Clear();
}

bool HintController::CarsSettled() const {
  const PuzzleSession& session = PuzzleSession::Current();
  for (int i = 0; i < session.CarsCount(); ++i) {
    const MovableController* car = session.Car(i);
    // A finishing car does not hold the search back, which is how StartSearch can meet a lot that
    // is already cleared.
    if (car && car->GetObject().ActiveInHierarchy() && car->IsMoving() && !car->IsFinishing()) return false;
  }
  return true;
}

void HintController::StartSearch() {
  // Lowered first, so a lot that cannot be read is not tried again on the next frame.
  pending_ = false;
  const PuzzleSession& session = PuzzleSession::Current();
  const Level* level = session.Level();
  if (!level) return;
  try {
    lot_ = std::make_unique<LotInPlay>(LotFromDump(*level, session.Lot()));
  } catch (const std::invalid_argument& e) {
    engine::Log::Warning(std::string("Hint: the lot cannot be read: ") + e.what());
    return;
  }
  // Asked as the last cars drive out: the lot is won, there is nothing to show (an empty lot has
  // no plan, which the search would call a dead end), and coins paid for it come back.
  if (LotModel::Cleared(lot_->state)) {
    lot_.reset();
    if (paidCoins_ > 0) Purse::Collect(paidCoins_);
    paidCoins_ = 0;
    return;
  }
  search_ = std::make_unique<NextSwipeSearch>(lot_->model, lot_->state, MovesLeft(), kMaxStates);
  searchStarted_ = std::chrono::steady_clock::now();
}

void HintController::Show(const NextSwipe& answer) {
  // HintButton passes *shown_ itself as the answer, so shown_ must not be reset before the answer
  // has been read.
  shown_ = answer;
  movedSinceHint_ = false;
  switch (answer.kind) {
    case NextSwipe::Kind::Swipe:
      if (MovableController* car = PuzzleSession::Current().CarOfEntry(answer.move.car)) {
        hintedCar_ = engine::Ref<MovableController>(car);
        TutorialController::PointAt(*car, SwipeOf(answer.move.direction));
      }
      break;
    case NextSwipe::Kind::DeadEnd:
      if (noWayOutText) {
        const int left = MovesLeft();
        noWayOutText->SetText(left > 0 ? "No way out in " + std::to_string(left) + " moves" : std::string("No way out"));
      }
      if (noWayOutPanel) noWayOutPanel->SetActive(true);
      break;
    case NextSwipe::Kind::None:
      shown_.reset();
      break;
  }
}

void HintController::OnUpdate() {
  // Runs first because it may call Clear, which drops a pending request before a search could
  // start for it.
  UpdateButton();
  if (pending_ && CarsSettled()) StartSearch();
  if (!search_) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point sliceEnd = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(kSliceMilliseconds));
  // The clock is read between calls of Advance, so a slice can exceed its 3 ms by the length of
  // one call.
  bool done = false;
  while (!done && Clock::now() < sliceEnd) done = search_->Advance(256);
  // Counts real time since StartSearch, the gaps between frames included; past 2 seconds the
  // search is told to give up and its answer is still read below.
  if (!done && std::chrono::duration<double>(Clock::now() - searchStarted_).count() > kGiveUpSeconds) {
    search_->GiveUp();
    done = true;
  }
  if (!done) return;
  const NextSwipe answer = search_->Answer();
  search_.reset();
  Show(answer);
}

}  // namespace Tarnwick
