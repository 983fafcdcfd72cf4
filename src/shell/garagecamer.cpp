/*
 * Gathers spin velocity from self-rotation in OnUpdate and from drags in OnLateUpdate, adds it to
 * two angles and places the camera at distance from the target. The velocities shrink after each
 * placement, which gives the coasting. Without a live MainMenu drags are ignored, while
 * self-rotation goes on.
 */
#include "src/shell/garagecamer.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/RigidBody.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "src/shell/MainMenu.h"

using engine::Input;

namespace {
bool DragsAllowed() {
  MainMenu* menu = MainMenu::menu.Get();
  return menu && menu->iscamerclicked;
}
}  // namespace

float garagecamer::ClampAngle(float angle, float min, float max) {
  // Only one turn is taken off: with limits -20 and 80, 370 becomes 10, but 800 becomes 440 and is
  // clamped to 80.
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return std::clamp(angle, min, max);
}

void garagecamer::OnStart() {
  rkeyActive = autoRotateOn;
  autoRotateValue = 1;
  engine::Vec3 e = GetTransform().EulerAngles();
  rotationYAxis = e.y;
  rotationXAxis = e.x;
  originalAutoRotateSpeed = autoRotateSpeed;
  if (auto* body = GetObject().GetComponent<engine::RigidBody>()) body->SetFreezeRotation(true);
}

void garagecamer::OnUpdate() {
  if (autoRotateOn) velocityX += autoRotateSpeed * autoRotateValue * engine::Time::Delta();
  if (Input::GetKeyUp("r")) {
    autoRotateOn = !autoRotateOn;
    // Remembers the choice made with "r", since left shift forces autoRotateOn and its release
    // must restore that choice.
    rkeyActive = autoRotateOn;
  }
  if (Input::GetKey("left shift") && !faster) {
    faster = true;
    autoRotateOn = true;
    autoRotateSpeed = autoRotateSpeedFast;
  }
  if (!Input::GetKey("left shift") && faster) {
    faster = false;
    autoRotateSpeed = originalAutoRotateSpeed;
    if (!rkeyActive) autoRotateOn = false;
  }
  autoRotateValue = autoRotateReverse ? -1.f : 1.f;
}

void garagecamer::OnLateUpdate() {
  if (!target) return;
  float ix = Input::GetAxis("Mouse X"), iy = Input::GetAxis("Mouse Y");
  bool allowed = DragsAllowed();
  if (Input::TouchCount() > 0 && allowed) {
    engine::Vec2 d = Input::GetTouch(0).deltaPosition;
    ix = d.x * 0.25f;
    iy = d.y * 0.25f;
  }
  if (Input::GetMouseButton(0) && allowed) {
    velocityX += ix * xSpeed * 0.05f;
    velocityY += iy * ySpeed * 0.02f;
  }
  rotationYAxis += velocityX;
  rotationXAxis -= velocityY;
  // Only the pitch is limited; the yaw may grow past a full turn.
  rotationXAxis = ClampAngle(rotationXAxis, yMinLimit, yMaxLimit);
  engine::Quat rotation = engine::Quat::Euler(rotationXAxis, rotationYAxis, 0);
  engine::Vec3 centre = target->GetTransform().Position();
  GetTransform().SetRotation(rotation);
  GetTransform().SetPosition(centre + rotation.Rotate({0, 0, -distance}));
  float dt = engine::Time::Delta();
  velocityX = engine::LerpClamped(velocityX, 0, dt * smoothTime);
  velocityY = engine::LerpClamped(velocityY, 0, dt * smoothTime);
  // Replaces the rotation set above, which still decided the position, and aims one unit above the
  // target's origin.
  GetTransform().LookAt(centre + engine::Vec3{0, 1, 0});
}
