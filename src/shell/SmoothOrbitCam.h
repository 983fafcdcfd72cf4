// A general orbit rig: orbits a target with mouse or touch input, zooms with the wheel or a
// pinch, pans a child camera, pulls in when something stands between target and camera, and
// keeps the camera from sinking towards the ground.
#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

class SmoothOrbitCam final : public engine::Component {
 public:
  enum class InputMode { AUTOMATIC = 0, MOUSE = 1, TOUCH = 2 };
  // Keys by the input's names; the primary mouse button is "mouse 0".
  static constexpr std::string_view kPrimaryMouseButton = engine::Input::kMouse0;

  const char* TypeName() const override { return "SmoothOrbitCam"; }

  engine::Ref<engine::SceneObject> target;
  bool useable = true;
  bool EnableOrbiting = true;
  std::string orbitKey{kPrimaryMouseButton};
  float xSpeed = 10, ySpeed = 10;
  float distance = 5;
  float distanceMin = 3, distanceMax = 15;
  bool limitToXAxis = false, limitToYAxis = false;
  float yMinLimit = -20, yMaxLimit = 80;
  float xMinLimit = -360, xMaxLimit = 360;
  float smoothTime = 2;
  bool enableZooming = true;
  float zoomSpeed = 1;
  bool enablePanning = false;
  std::string panKey = "mouse 1";
  float panSpeed = 1;
  bool LimitPan = false;
  engine::Vec2 PanLimitsLeftRight{-1, 1}, PanLimitsUpDown{-1, 1};  // (min, max)
  float xOffset = 0, yOffset = 0;
  bool enableAutomaticOrbiting = false;
  float orbitingSpeed = 1;
  bool NoObjectsBetween = false;
  bool EnableGroundHovering = true;
  float GroundHoverDistance = 5;
  bool UiBlocksInteraction = false;
  InputMode InputSelection = InputMode::AUTOMATIC;

  bool useTouch = true;
  bool uiBlocking = false;
  bool doOrbit = false;
  float rotationYAxis = 0, rotationXAxis = 0;
  engine::Quat rotation;
  float velocityX = 0, velocityY = 0;
  float velocityPanX = 0, velocityPanY = 0;
  engine::Vec3 tempPanPosition;
  float storedLimit = 0;
  float lerpDistance = 5;
  engine::Ref<engine::SceneObject> targetPanCam;
  bool eventSystem = false;  // an interface event system is there to ask

  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;

  void CheckInput();
  void ResetValues();
  void CalcPan();
  void CalcPanMobile(float veloDeltaX, float veloDeltaY);

 private:
  bool Blocked() const { return UiBlocksInteraction && uiBlocking; }
  void TakeOrientation();
};
