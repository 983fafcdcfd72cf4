// The garage camera of the main menu: orbits the shown car, follows drags only while the menu's
// iscamerclicked is set, coasts to a stop, and can turn by itself ("r" switches that, left
// shift turns faster while held).
#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

class garagecamer final : public engine::Component {
 public:
  const char* TypeName() const override { return "garagecamer"; }

  engine::Ref<engine::SceneObject> target;
  bool autoRotateOn = false;
  bool autoRotateReverse = false;
  float autoRotateSpeed = 1;
  float autoRotateSpeedFast = 5;
  float distance = 1.5f;
  float xSpeed = 1, ySpeed = 1;
  float yMinLimit = -20, yMaxLimit = 80;
  float smoothTime = 2;

  float rotationYAxis = 0, rotationXAxis = 0;
  float velocityX = 0, velocityY = 0;
  float originalAutoRotateSpeed = 1;
  float autoRotateValue = 1;
  bool faster = false;
  bool rkeyActive = false;

  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;

  // Wraps once into -360..360, then clamps to [min, max].
  static float ClampAngle(float angle, float min, float max);
};
