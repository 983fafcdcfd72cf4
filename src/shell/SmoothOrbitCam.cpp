/*
 * Input feeds velocities, velocities feed two angles, and the angles with an eased distance place
 * the camera around the target. OnUpdate records whether a pointer is over the interface, and the
 * late update respects that through Blocked. The late update goes from input through angles, pan,
 * obstacle and ground checks to placement, and lets the orbit velocities decay last. Panning
 * shifts only the child camera's local position, so it does not disturb the orbit.
 */
#include "src/shell/SmoothOrbitCam.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"

using engine::Input;
using engine::Vec2;
using engine::Vec3;

// AUTOMATIC counts as touch. Only OnStart calls this here, so a later change of InputSelection
// needs another call.
void SmoothOrbitCam::CheckInput() { useTouch = InputSelection != InputMode::MOUSE; }

void SmoothOrbitCam::TakeOrientation() {
  Vec3 e = GetTransform().EulerAngles();
  rotationYAxis = e.y;
  rotationXAxis = e.x;
}

void SmoothOrbitCam::OnStart() {
  CheckInput();
  TakeOrientation();
  rotation = GetTransform().Rotation();
  // Starts the eased distance at its goal; otherwise the camera would glide in from the field's
  // default.
  lerpDistance = distance;
  if (auto* body = GetObject().GetComponent<engine::RigidBody>()) body->SetFreezeRotation(true);
  storedLimit = yMinLimit;
  if (auto* cam = GetObject().GetComponentInChildren<engine::Camera>(true))
    targetPanCam = engine::Ref<engine::SceneObject>(&cam->GetObject());
  eventSystem = true;  // the engine's interface event system is always there
}

void SmoothOrbitCam::OnUpdate() {
  if (!eventSystem) return;
  uiBlocking = engine::ui::EventSystem::IsPointerOverUI(-1) || engine::ui::EventSystem::IsPointerOverUI(0) ||
               engine::ui::EventSystem::IsPointerOverUI(1) || engine::ui::EventSystem::IsPointerOverUI(2);
}

void SmoothOrbitCam::CalcPan() {
  if (Blocked()) return;
  velocityPanX += panSpeed * Input::GetAxis("Mouse X") * 0.2f;
  velocityPanY += panSpeed * Input::GetAxis("Mouse Y") * 0.2f;
}

void SmoothOrbitCam::CalcPanMobile(float veloDeltaX, float veloDeltaY) {
  if (Blocked()) return;
  velocityPanX += veloDeltaX;
  velocityPanY += veloDeltaY;
}

void SmoothOrbitCam::ResetValues() {
  TakeOrientation();
  velocityX = velocityY = 0;
  // Inverts the tempPanPosition formula of the late update, so the pan stays where it is. At
  // distance 5 the scale is 0.5: a pan of 0.2 gives velocity -0.4, and -0.4 * -0.5 is 0.2 again. A
  // zero distance would divide by zero.
  float scale = distance / 10.f;
  if (scale != 0) {
    velocityPanX = -tempPanPosition.x / scale;
    velocityPanY = -tempPanPosition.y / scale;
  }
}

void SmoothOrbitCam::OnLateUpdate() {
  if (!target) return;
  const float dt = engine::Time::Delta();
  const bool blocked = Blocked();
  const int touches = Input::TouchCount();
  Vec2 d;
  float r = 0;
  if (touches > 0) {
    engine::Touch t0 = Input::GetTouch(0);
    d = t0.deltaPosition;
    // Rescales the finger's movement from the touch's own time span to this frame: dt 0.016 with a
    // touch time of 0.031 gives 0.5. The added 0.001 prevents a division by zero.
    r = dt / (t0.deltaTime + 0.001f);
  }

  if (!useTouch) {
    doOrbit = Input::GetKey(orbitKey);
    if (doOrbit && !blocked) {
      if (!limitToXAxis) velocityX += xSpeed * Input::GetAxis("Mouse X") * 0.2f;
      if (!limitToYAxis) velocityY += ySpeed * Input::GetAxis("Mouse Y") * 0.2f;
    }
    if (enableZooming)
      distance = std::clamp(distance - Input::GetAxis("Mouse ScrollWheel") * zoomSpeed * 5, distanceMin, distanceMax);
  } else if (touches == 1 && !blocked) {
    if (!limitToXAxis) velocityX += xSpeed * d.x * r * 0.01f;
    if (!limitToYAxis) velocityY += ySpeed * d.y * r * 0.01f;
  } else if (touches == 2) {
    engine::Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    Vec2 pa = a.position - a.deltaPosition, pb = b.position - b.deltaPosition;
    // Earlier finger gap minus the present one: spreading from 100 to 120 gives -20, which lowers
    // the distance and zooms in.
    float pinch = (pa - pb).Length() - (a.position - b.position).Length();
    if (enableZooming && !blocked) {
      // The large factor sends nearly any pinch to one of the limits, so the pinch mainly picks
      // the direction and the easing below sets the pace.
      float goal = std::clamp(distance + pinch * 100000 * zoomSpeed, distanceMin, distanceMax);
      distance = engine::LerpClamped(distance, goal, dt * smoothTime * 0.1f * zoomSpeed);
    }
  }

  rotationYAxis += velocityX;
  rotationXAxis -= velocityY;
  // A pair of limits that are both 0 means no limit on that axis.
  if (!(yMinLimit == 0 && yMaxLimit == 0)) rotationXAxis = std::clamp(rotationXAxis, yMinLimit, yMaxLimit);
  if (!(xMinLimit == 0 && xMaxLimit == 0)) rotationYAxis = std::clamp(rotationYAxis, xMinLimit, xMaxLimit);
  if (useable && EnableOrbiting) rotation = engine::Quat::Euler(rotationXAxis, rotationYAxis, 0);

  const bool panPrimary = panKey == kPrimaryMouseButton;
  if (useTouch) {
    if (touches == 2 && enablePanning && useable && !panPrimary) {
      engine::Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
      Vec2 p = (a.deltaPosition + b.deltaPosition) * (0.5f * panSpeed * r * 0.05f);
      CalcPanMobile(p.x, p.y);
    } else if (touches == 1 && enablePanning && useable && panPrimary) {
      Vec2 p = d * (panSpeed * r * 0.05f);
      CalcPanMobile(p.x, p.y);
    }
  } else if (useable && Input::GetKey(panKey) && enablePanning) {
    CalcPan();
  }

  Vec3 centre = target->GetTransform().Position();
  engine::RaycastHit hit;
  if (NoObjectsBetween && engine::Physics::Linecast(centre, GetTransform().Position(), engine::kAllLayers, &hit)) {
    float goal = std::max(distance - hit.distance, distanceMin);
    distance = engine::LerpClamped(distance, goal, dt * smoothTime * 0.5f);
  }
  if (EnableGroundHovering &&
      engine::Physics::Raycast(GetTransform().Position(), {0, -1, 0}, engine::kInfinity, engine::kAllLayers, &hit)) {
    // Near the ground the lower pitch limit rises to the present pitch: at pitch 12 it becomes 12,
    // so the camera can climb but not sink. Once higher than GroundHoverDistance, the limit taken
    // in OnStart returns.
    if (hit.distance > GroundHoverDistance) yMinLimit = storedLimit;
    else if (hit.distance < GroundHoverDistance) yMinLimit = rotationXAxis;
  }

  lerpDistance = engine::LerpClamped(lerpDistance, distance, smoothTime * dt);
  GetTransform().SetRotation(rotation);
  // Without rotation the camera sits at -lerpDistance on z from the centre. The offsets are added
  // after the rotation, so they follow the world axes.
  GetTransform().SetPosition(centre + rotation.Rotate({0, 0, -lerpDistance}) + Vec3{xOffset, yOffset, 0});

  // Pulled to orbitingSpeed and then back towards 0 by the same share, the velocity settles below
  // orbitingSpeed: with a share of 0.1 and speed 1, at 0.9 / 1.9, about 0.47.
  if (enableAutomaticOrbiting) velocityX = engine::LerpClamped(velocityX, orbitingSpeed, dt * smoothTime);
  velocityX = engine::LerpClamped(velocityX, 0, dt * smoothTime);
  velocityY = engine::LerpClamped(velocityY, 0, dt * smoothTime);
  // The pan velocities do not decay, so they act as a summed position. Scaling by distance makes
  // the same drag pan further when zoomed out.
  tempPanPosition = Vec3{velocityPanX, velocityPanY, 0} * (distance / -10.f);

  if (targetPanCam && useable && enablePanning) {
    engine::Transform& cam = targetPanCam->GetTransform();
    Vec3 local = engine::LerpClamped(cam.LocalPosition(), tempPanPosition, dt * smoothTime * 1.5f);
    if (LimitPan) {
      local.x = std::clamp(local.x, PanLimitsLeftRight.x, PanLimitsLeftRight.y);
      local.y = std::clamp(local.y, PanLimitsUpDown.x, PanLimitsUpDown.y);
    }
    cam.SetLocalPosition(local);
  }
}
