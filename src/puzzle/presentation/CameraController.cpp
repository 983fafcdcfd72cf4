/*
 * Frames a lot by working out how far back along a view direction the camera must stand for a
 * given width to fill the screen. A framing is either set at once or reached by a position tween
 * and a turning routine that run side by side. The static framing calls go through the one
 * registered instance and do nothing without it. OnStart has to run first, since it registers that
 * instance and reads the pitch, roll and horizontal field of view that the framings share.
 */
#include "src/puzzle/presentation/CameraController.h"

#include <cmath>

#include "engine/Prefs.h"
#include "engine/Reset.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "src/common/HandOff.h"
#include "src/puzzle/presentation/EnvironmentController.h"
#include "src/puzzle/session/PuzzleSession.h"

engine::Ref<CameraController> CameraController::instance;
engine::Ref<engine::Camera> CameraController::mainCamera;
float CameraController::hfov = 0;
float CameraController::pitch = 0;
float CameraController::roll = 0;

namespace {

const engine::ResetHook kResetHook{CameraController::ResetClassState};

constexpr float kOpeningDuration = 1.5f;

// An angle in degrees brought into (-180, 180].
float Signed(float degrees) {
  // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 350 becomes
  // -10, -190 becomes 170 and -180 becomes 180.
  float a = std::fmod(degrees, 360.f);
  if (a > 180.f) a -= 360.f;
  if (a <= -180.f) a += 360.f;
  return a;
}

// An angle brought within half a turn of `target`, so that a turn towards it goes the short way.
float Near(float degrees, float target) { return target + Signed(degrees - target); }

// Null while no controller is registered; the getters below then return a default value and the
// setters do nothing.
engine::Transform* CameraTransform() {
  CameraController* c = CameraController::Instance();
  return c ? &c->GetTransform() : nullptr;
}

}  // namespace

void CameraController::ResetClassState() {
  instance.Reset();
  mainCamera.Reset();
  hfov = 0;
  pitch = 0;
  roll = 0;
}

engine::RenderPipelineAsset* CameraController::URP() {
  CameraController* c = Instance();
  return c ? c->urp.get() : nullptr;
}

Vec3 CameraController::Position() {
  engine::Transform* t = CameraTransform();
  return t ? t->Position() : Vec3{};
}
void CameraController::SetPosition(Vec3 position) {
  if (engine::Transform* t = CameraTransform()) t->SetPosition(position);
}
Quat CameraController::Rotation() {
  engine::Transform* t = CameraTransform();
  return t ? t->Rotation() : Quat{};
}
void CameraController::SetRotation(Quat rotation) {
  if (engine::Transform* t = CameraTransform()) t->SetRotation(rotation);
}
Vec3 CameraController::Forward() {
  engine::Transform* t = CameraTransform();
  return t ? t->Forward() : Vec3::Forward();
}
Vec3 CameraController::Euler() {
  engine::Transform* t = CameraTransform();
  return t ? t->EulerAngles() : Vec3{};
}
void CameraController::SetEuler(Vec3 euler) {
  if (engine::Transform* t = CameraTransform()) t->SetEulerAngles(euler);
}

void CameraController::OnStart() {
  instance = this;
  mainCamera = GetObject().GetComponent<engine::Camera>();
  const Vec3 authored = GetTransform().EulerAngles();
  // Angles are read back in 0..360, so an authored pitch of -10 arrives as 350 and is brought back
  // to -10 here.
  pitch = Signed(authored.x);
  roll = Signed(authored.z);
  if (engine::Camera* camera = mainCamera.Get()) {
    // Must be read before the next line changes the field of view, because the framings rely on
    // the authored one. The factor turns degrees into radians; 50 degrees vertical at aspect 0.5
    // gives 2 * atan(0.466 * 0.5), about 0.458 radians.
    hfov = 2.f * std::atan(std::tan(camera->FieldOfView() * 0.017453292f * 0.5f) * camera->Aspect());
    camera->SetFieldOfView(kOpeningFovFrom);
  }
  engine::Tween::NextFrame(
      [this] {
        StartRoutine(FovAnimation([] {
          if (EnvironmentController* env = PuzzleSession::Current().Environment()) env->ShowStartPanel();
        }));
      },
      this);
  // Opened from the main menu, the puzzle scene is loaded once more, so that it starts as a
  // fresh scene; the second start finds the flag cleared.
  if (HandOff::isLotwhirl) {
    HandOff::isLotwhirl = false;
    engine::Scenes::Load(engine::Scenes::Active().name);
  }
}

void CameraController::OnDestroy() {
  // Only its own registration is dropped, so a controller that has registered since then stays in
  // place.
  if (instance.Get() == this) instance.Reset();
}

// A cell is one world unit and the lot starts at the origin: a 6 by 8 lot has its centre at (3, 0,
// 4).
Vec3 CameraController::LotCentre(const Tarnwick::Level& level) {
  const GridCell s = level.Size();
  return {static_cast<float>(s.x) * 0.5f, 0, static_cast<float>(s.y) * 0.5f};
}

Vec3 CameraController::ForwardAtYaw(float yaw) { return Quat::Euler(pitch, yaw, roll).Rotate(Vec3::Forward()); }

// D is the distance at which `width` fills the screen, and f must be a unit vector that is not
// level, since f.y divides. Looking down, h / f.y equals -D, so the camera backs off by D along
// its view. With a 90 degree hfov, width 10 and f = (0, -0.8, 0.6), D is 5, h is 4 and the offset
// from c is (0, 4, -3).
Vec3 CameraController::GetCameraPosition(Vec3 c, float width, Vec3 f) {
  const float D = width / (2.f * std::tan(hfov * 0.5f));
  const float h = std::fabs(f.y * D);
  return {c.x + f.x * h / f.y, c.y + h, c.z + f.z * h / f.y};
}

// Position moves are tweens and turns are routines, so each kind has to be ended separately. The
// opening animation is not kept in rotations_ and its routine is not stopped here.
void CameraController::StopMoving() {
  engine::Tween::KillAll(&GetObject());
  for (engine::RoutineHandle h : rotations_) StopRoutine(h);
  rotations_.clear();
}

void CameraController::Init(const Tarnwick::Level& level) {
  engine::Transform* t = CameraTransform();
  if (!t) return;
  Instance()->StopMoving();
  const GridCell s = level.Size();
  // The direction comes from the yaw about to be set, not from the camera's present one, so the
  // position already fits the angles of the next line.
  t->SetPosition(GetCameraPosition(LotCentre(level), static_cast<float>(s.x) + kMenuMargin, ForwardAtYaw(0)));
  t->SetEulerAngles({pitch, 0, roll});
}

// `position` has to be worked out for the final `euler`. The move and the turn share duration and
// easing, so the framing is right when both end, not on the way.
void CameraController::MoveTo(Vec3 position, Vec3 euler) {
  CameraController* c = Instance();
  if (!c) return;
  engine::Tween::Position(c->GetTransform(), position, kMoveDuration, Ease::Type::SineInOut);
  // Turns started while others run go on together; only the running ones are kept.
  std::erase_if(c->rotations_, [](engine::RoutineHandle h) { return !h.Running(); });
  c->rotations_.push_back(c->StartRoutine(c->DoRotate(euler, kMoveDuration, Ease::Type::SineInOut)));
}

void CameraController::ChangeAngleToMenuPosition(const Tarnwick::Level& level) {
  const GridCell s = level.Size();
  MoveTo(GetCameraPosition(LotCentre(level), static_cast<float>(s.x) + kMenuMargin, ForwardAtYaw(0)), {pitch, 0, roll});
}

void CameraController::ChangeAngleToGamePosition(const Tarnwick::Level& level) {
  const GridCell s = level.Size();
  // The diagonal is the lot's greatest extent, so the lot fits at a turned yaw too: 6 by 8 cells
  // give 10, and 11 with the margin.
  const float diagonal = std::sqrt(static_cast<float>(s.x * s.x + s.y * s.y));
  MoveTo(GetCameraPosition(LotCentre(level), diagonal + kGameMargin, ForwardAtYaw(kGameYaw)), {pitch, kGameYaw, roll});
  if (engine::Prefs::GetInt(kStartTutorialKey, 0) == 0) engine::Prefs::SetInt(kStartTutorialKey, 1);
}

// Moves without turning: the direction is the camera's at the moment of the call, so the angles
// should already be at rest.
void CameraController::Move(const Tarnwick::Level& level) {
  CameraController* c = Instance();
  if (!c) return;
  const GridCell s = level.Size();
  const float diagonal = std::sqrt(static_cast<float>(s.x * s.x + s.y * s.y));
  engine::Tween::Position(c->GetTransform(), GetCameraPosition(LotCentre(level), diagonal + kGameMargin, Forward()),
                          kMoveDuration, Ease::Type::SineInOut);
}

engine::Routine CameraController::DoRotate(Vec3 finalRotation, float duration, Ease::Type ease) {
  Vec3 initial = GetTransform().EulerAngles();
  // Euler angles read back in 0..360: a camera at yaw 345 turns back to 0 by 15 degrees. Pitch
  // and roll are taken near their targets as well, so a read-back of 359.99 for 0 does not roll.
  if (initial.y > 180.f) initial.y -= 360.f;
  initial.x = Near(initial.x, finalRotation.x);
  initial.z = Near(initial.z, finalRotation.z);
  // The loop leaves on the finished frame without easing it; the line after it then sets the
  // target exactly.
  for (engine::Timed run(duration); co_await run.Frame() && !run.Done();)
    GetTransform().SetEulerAngles(initial + (finalRotation - initial) * Ease::Evaluate(ease, run.Progress()));
  GetTransform().SetEulerAngles(finalRotation);
}

engine::Routine CameraController::DoShadowDistance(float finalDistance, float duration, Ease::Type ease) {
  if (!urp) co_return;
  // This copy keeps the asset alive across the waits and keeps the animation on the asset it began
  // with, even if `urp` is replaced meanwhile.
  const std::shared_ptr<engine::RenderPipelineAsset> asset = urp;
  const float initial = asset->ShadowDistance();
  for (engine::Timed run(duration); co_await run.Frame() && !run.Done();)
    asset->SetShadowDistance(initial + (finalDistance - initial) * Ease::Evaluate(ease, run.Progress()));
  asset->SetShadowDistance(finalDistance);
}

engine::Routine CameraController::FovAnimation(std::function<void()> action) {
  // BackOut overshoots, so the view opens past 50 degrees before it settles there. The camera is
  // looked up again on each frame because it may go away during a wait; `action` still runs in
  // that case.
  for (engine::Timed run(kOpeningDuration); co_await run.Frame() && !run.Done();)
    if (engine::Camera* camera = mainCamera.Get())
      camera->SetFieldOfView(kOpeningFovFrom +
                             (kOpeningFovTo - kOpeningFovFrom) * Ease::Evaluate(Ease::Type::BackOut, run.Progress()));
  if (engine::Camera* camera = mainCamera.Get()) camera->SetFieldOfView(kOpeningFovTo);
  if (action) action();
}
