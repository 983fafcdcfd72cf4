/*
 * Fits the scenery around the lot to the level's size, blends the parking pattern in and out, and
 * keeps the books of a win. A level is laid out either at once or by tweens through the same
 * Layout, so both end in nearly the same place. ShowWinPanel opens a win by resetting the count
 * and the paid flag, landing coins raise the count, and the flag lets a win be paid only once
 * whichever way the player leaves. On a skin swap one controller takes over another's layout and
 * win state by value.
 */
#include "src/puzzle/presentation/EnvironmentController.h"

#include <algorithm>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "src/common/Purse.h"
#include "src/puzzle/play/CoinsRain.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/EnvironmentStartPanel.h"
#include "src/puzzle/presentation/EnvironmentWinPanel.h"
#include "src/puzzle/presentation/GameAudioController.h"
#include "src/puzzle/session/PuzzleSession.h"

namespace {

const int kTilingId = engine::Material::PropertyId("_Tiling");
const int kBlendCoefId = engine::Material::PropertyId("_BlendCoef");

// Shared by the tweens of Layout, so that the pieces move as one and no gaps open between them.
constexpr float kTransitionDuration = 0.5f;
constexpr Ease::Type kTransitionEase = Ease::Type::SineInOut;

}  // namespace

const engine::InvokeTable* EnvironmentController::Invokables() const {
  static const engine::InvokeTable table = engine::MakeInvokeTable<EnvironmentController>(
      {{"EnableTop", &EnvironmentController::EnableTop},
       {"DisableTop", &EnvironmentController::DisableTop},
       {"DisableAll", &EnvironmentController::DisableAll},
       {"EnableBottomLeftAndRight", &EnvironmentController::EnableBottomLeftAndRight},
       {"GetX3Click", &EnvironmentController::GetX3Click}});
  return &table;
}

// Either panel may be missing from the object, which is why the uses below check for null.
void EnvironmentController::OnCreate() {
  winPanel_ = GetObject().GetComponent<EnvironmentWinPanel>();
  startPanel_ = GetObject().GetComponent<EnvironmentStartPanel>();
}

// Rises with the count and reaches 1.25 on the last coin: of 10 coins the first gives 0.1 * 0.5 +
// 0.75 = 0.8. `total` must be above zero, as it divides.
float EnvironmentController::CoinPitch(int collected, int total) {
  return static_cast<float>(collected) / static_cast<float>(total) * 0.5f + 0.75f;
}

// ---- layout ----

void EnvironmentController::Layout(GridCell size, bool animated) {
  // W runs along x and H along z, one world unit per cell, with the lot's corner at the origin.
  const float W = static_cast<float>(size.x), H = static_cast<float>(size.y);
  // A later layout replaces a transition still running, so nothing keeps moving afterwards.
  for (engine::Transform* t : {topEnvironment, rightEnvironment, bottomEnvironment, leftBorder, topBorder, rightBorder,
                               bottomBorder, topRoad, rightRoad, bottomRoad, bottomParking, middleParking, topParking})
    if (t) engine::Tween::KillAll(&t->Object());

  // The three helpers below differ only in what they set; each skips a piece that is not assigned
  // and either tweens or sets it at once.
  auto world = [&](engine::Transform* t, Vec3 to) {
    if (!t) return;
    if (animated) {
      engine::Tween::Position(*t, to, kTransitionDuration, kTransitionEase);
    } else {
      t->SetPosition(to);
    }
  };
  auto local = [&](engine::Transform* t, Vec3 to) {
    if (!t) return;
    if (animated) {
      engine::Tween::LocalPosition(*t, to, kTransitionDuration, kTransitionEase);
    } else {
      t->SetLocalPosition(to);
    }
  };
  auto scale = [&](engine::Transform* t, Vec3 to) {
    if (!t) return;
    if (animated) {
      engine::Tween::Scale(*t, to, kTransitionDuration, kTransitionEase);
    } else {
      t->SetLocalScale(to);
    }
  };

  world(topEnvironment, {0, 0, H + 5});
  world(rightEnvironment, {W + 5, 0, H});
  world(bottomEnvironment, {W, 0, -5});
  for (engine::Transform* side : {leftBorder, rightBorder}) {
    if (!side) continue;
    // Each side border keeps its own local x and is only centred along the lot. All four borders
    // take their length in the x scale, whichever way they run: 12 rows put this one at z = 6 with
    // a scale of 10.5.
    local(side, {side->LocalPosition().x, 0, H * 0.5f});
    scale(side, {H - 1.5f, 1, 1});
  }
  for (engine::Transform* side : {topBorder, bottomBorder}) {
    if (!side) continue;
    local(side, {W * 0.5f, 0, side->LocalPosition().z});
    scale(side, {W - 1.5f, 1, 1});
  }
  world(topRoad, {-0.25f, 0, H + 0.25f});
  world(rightRoad, {W + 0.25f, 0, H + 0.25f});
  world(bottomRoad, {W + 0.25f, 0, -0.25f});
  world(bottomParking, {W + 0.25f, 0, 4.75f});
  // Lies 0.01 above the two parkings it overlaps, so that the surfaces do not share a plane and
  // flicker.
  world(middleParking, {-0.25f, 0.01f, 4.73f});
  world(topParking, {-0.25f, 0, H - 4.75f});
  scale(bottomParking, {W + 0.5f, 1, 5});
  scale(topParking, {W + 0.5f, 1, 5});
  // The middle strip fills what the two five-cell parkings leave of a tall lot.
  const float overlap = animated ? 0.05f : 0.04f;
  // With 12 rows the parkings stand at z = 4.75 and 7.25, which leaves 2.5, or 12 - 9.5. Set at
  // once, the strip is 2.54 long from 4.73 and so laps 0.02 over each neighbour. Below 10 rows
  // only the overlap remains, which keeps the scale from going negative.
  scale(middleParking, {W + 0.5f, 1, (H >= 10 ? H - 9.5f : 0.f) + overlap});

  // Integer division keeps the number of repeats whole: lots 6 and 7 cells wide both get 2.
  if (parkingPatternMaterial) parkingPatternMaterial->SetVector(kTilingId, {static_cast<float>(size.x / 3), 1, 0, 0});
}

// A blend of 1 is the clear look in which a level waits behind the start panel; 0 is the look
// during play.
void EnvironmentController::Init(const Tarnwick::Level& level, bool clear) {
  Layout(level.Size(), false);
  if (clear) {
    if (startPanel_) startPanel_->Init(level);
    SetBlendCoef(1);
  } else {
    SetBlendCoef(0);
  }
}

void EnvironmentController::NewLevelTransition(const Tarnwick::Level& level) {
  Layout(level.Size(), true);
  // The blend starts from 1 whatever the material holds, so the pattern should already be clear,
  // as BlendToClear leaves it, or it jumps. It runs for blendDuration, not for the layout's 0.5 s.
  StartRoutine(Blend(1, 0));
}

// ---- pattern blend ----

void EnvironmentController::SetBlendCoef(float value) {
  if (parkingPatternMaterial) parkingPatternMaterial->SetFloat(kBlendCoefId, value);
}

float EnvironmentController::BlendCoef() const {
  return parkingPatternMaterial ? parkingPatternMaterial->GetFloat(kBlendCoefId) : 0.f;
}

engine::Vec4 EnvironmentController::Tiling() const {
  return parkingPatternMaterial ? parkingPatternMaterial->GetVector(kTilingId) : engine::Vec4{};
}

engine::Routine EnvironmentController::Blend(float initial, float final) {
  for (engine::Timed run(blendDuration); co_await run.Frame();) SetBlendCoef(initial + run.Progress() * (final - initial));
  // Leaves the exact end value, whatever progress the last frame had.
  SetBlendCoef(final);
}

void EnvironmentController::BlendToClear() { StartRoutine(Blend(0, 1)); }

// ---- panels ----

void EnvironmentController::ShowStartPanel() {
  if (startPanel_) startPanel_->ShowStartPanel();
}

void EnvironmentController::FirstTap() {
  // The panel fades for as long as the pattern blends, so both finish together.
  if (startPanel_) startPanel_->FadeOut(blendDuration);
  StartRoutine(Blend(1, 0));
}

// Prepares everything a landing coin touches before the rain starts: the count, the amount, the
// unpaid flag and the gather trigger at the panel's collecting point. Input goes off first, so
// presses are ignored from here until it is switched on again.
void EnvironmentController::ShowWinPanel(const Tarnwick::Level& level, int amountOfCoins) {
  UITouchHandler::SetEnabled(false);
  collectedAmount = 0;
  winAmountOfCoins = amountOfCoins;
  winPaid_ = false;
  if (winPanel_) {
    winPanel_->Show(level);
    if (coinsGatherTrigger) {
      coinsGatherTrigger->GetTransform().SetPosition(winPanel_->CoinGatherPoint());
      coinsGatherTrigger->SetActive(true);
    }
  }
  CoinsRain::RainCoins(winAmountOfCoins);
}

void EnvironmentController::CollectCoin() {
  collectedAmount += 1;
  Tarnwick::GameAudioController::PlayFinalCoinCollect(CoinPitch(collectedAmount, winAmountOfCoins));
  if (winPanel_) {
    winPanel_->BounceCoin();
    winPanel_->SetCoinsAmount(collectedAmount);
    // An exact match, so the buttons are asked for once, by the last coin: with 10 coins on the
    // tenth call.
    if (collectedAmount == winAmountOfCoins) winPanel_->ShowButtons();
  }
}

// Coins already counted on screen but not yet in the purse: 7 landed of 10 give 7, and 0 once the
// win is paid, since the purse then holds them all.
int EnvironmentController::CoinsLandedUnpaid() const {
  return winPaid_ ? 0 : std::clamp(collectedAmount, 0, winAmountOfCoins);
}

// Pays the whole win, including coins still in the air. The flag is set before the purse is
// touched, so a call made from within Collect would find the win paid. The result tells whether
// this call did the paying.
bool EnvironmentController::PayWin() {
  if (winPaid_) return false;
  winPaid_ = true;
  Tarnwick::Purse::Collect(winAmountOfCoins);
  return true;
}

void EnvironmentController::CollectCoins() {
  PayWin();
  // The payment already covers the coins still falling, so they need not be gathered any more.
  if (coinsGatherTrigger) coinsGatherTrigger->SetActive(false);
}

// Goes through the same one-time payment as CollectCoins, so whichever comes first pays and the
// other adds nothing. The payment has to come before the session moves on to the next level.
void EnvironmentController::GetX3Click() {
  PayWin();
  PuzzleSession::Current().NextLevel(true);
}

// The left exit serves as the default for a null or unknown road. The null checks keep a null
// `road` from matching a road member that is itself unset.
Vec3 EnvironmentController::GetFinishPosition(const engine::Transform* road) const {
  const engine::Transform* point = leftOutRoadEndPoint;
  if (road && road == bottomRoad) {
    point = bottomRoadEndPoint;
  } else if (road && road == rightRoad) {
    point = rightRoadEndPoint;
  } else if (road && road == topRoad) {
    point = topRoadEndPoint;
  }
  return point ? point->Position() : Vec3{};
}

// ---- scenery switches bound in the scene ----

void EnvironmentController::EnableTop() {
  if (topEnvironment) topEnvironment->Object().SetActive(true);
}

void EnvironmentController::DisableTop() {
  if (topEnvironment) topEnvironment->Object().SetActive(false);
}

// Undone only by EnableTop and EnableBottomLeftAndRight together, as each brings back just its own
// blocks.
void EnvironmentController::DisableAll() {
  for (engine::Transform* block : {topEnvironment, bottomEnvironment, leftEnvironment, rightEnvironment})
    if (block) block->Object().SetActive(false);
}

void EnvironmentController::EnableBottomLeftAndRight() {
  for (engine::Transform* block : {bottomEnvironment, leftEnvironment, rightEnvironment})
    if (block) block->Object().SetActive(true);
}

// ---- skin swap ----

void EnvironmentController::Init(const EnvironmentController& refference) {
  // Copies values into this controller's own objects and never takes over the other's, which may
  // therefore go away afterwards. A piece missing on either side is skipped.
  InitFieldFromRefference(refference);
  InitRoadsFromRefference(refference);
  InitUIFromRefference(refference);
}

void EnvironmentController::InitFieldFromRefference(const EnvironmentController& r) {
  const std::pair<engine::Transform*, const engine::Transform*> borders[] = {
      {leftBorder, r.leftBorder}, {topBorder, r.topBorder}, {rightBorder, r.rightBorder}, {bottomBorder, r.bottomBorder}};
  for (auto [mine, theirs] : borders) {
    if (!mine || !theirs) continue;
    // Borders are copied in local space and the parkings below in world space, matching the space
    // in which Layout places each.
    mine->SetLocalPosition(theirs->LocalPosition());
    mine->SetLocalScale(theirs->LocalScale());
  }
  const std::pair<engine::Transform*, const engine::Transform*> parkings[] = {
      {bottomParking, r.bottomParking}, {middleParking, r.middleParking}, {topParking, r.topParking}};
  for (auto [mine, theirs] : parkings) {
    if (!mine || !theirs) continue;
    mine->SetPosition(theirs->Position());
    mine->SetLocalScale(theirs->LocalScale());
  }
  if (parkingPatternMaterial && r.parkingPatternMaterial) {
    parkingPatternMaterial->SetVector(kTilingId, r.parkingPatternMaterial->GetVector(kTilingId));
    parkingPatternMaterial->SetFloat(kBlendCoefId, r.parkingPatternMaterial->GetFloat(kBlendCoefId));
  }
}

void EnvironmentController::InitRoadsFromRefference(const EnvironmentController& r) {
  // Only positions are copied because Layout never scales these pieces. The left scenery is absent
  // because Layout does not move it.
  const std::pair<engine::Transform*, const engine::Transform*> pieces[] = {
      {topEnvironment, r.topEnvironment}, {rightEnvironment, r.rightEnvironment}, {bottomEnvironment, r.bottomEnvironment},
      {topRoad, r.topRoad},               {rightRoad, r.rightRoad},               {bottomRoad, r.bottomRoad}};
  for (auto [mine, theirs] : pieces)
    if (mine && theirs) mine->SetPosition(theirs->Position());
}

void EnvironmentController::InitUIFromRefference(const EnvironmentController& r) {
  winAmountOfCoins = r.winAmountOfCoins;
  // Travels with the amount; without it, a win paid before the swap could be paid a second time
  // here.
  winPaid_ = r.winPaid_;
  // A swap while the coins of a win are still flying: they land in this environment's gather
  // trigger instead, and the count goes on from where it was, so the buttons still come.
  collectedAmount = r.collectedAmount;
  if (coinsGatherTrigger && r.coinsGatherTrigger) {
    coinsGatherTrigger->GetTransform().SetPosition(r.coinsGatherTrigger->GetTransform().Position());
    coinsGatherTrigger->SetActive(r.coinsGatherTrigger->ActiveSelf());
  }
  if (startPanel_ && r.startPanel_) startPanel_->Init(*r.startPanel_);
  if (winPanel_ && r.winPanel_) winPanel_->Init(*r.winPanel_);
}
