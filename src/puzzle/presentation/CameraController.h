// The puzzle camera: frames the lot of the current level from the pitch authored on the camera.
// The menu framing looks straight along the lot (yaw 0) with the lot's width plus margins filling
// the screen width; the game framing is turned 15 degrees and pulled back so the lot's diagonal
// fills it. On start it plays an opening field-of-view animation that ends by showing the start
// panel.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Render.h"
#include "engine/Routine.h"
#include "src/common/Types.h"
#include "src/puzzle/core/Level.h"

class CameraController : public engine::Component {
 public:
  static constexpr float kGameYaw = -15.f;
  static constexpr float kMenuMargin = 5.f;
  static constexpr float kGameMargin = 1.f;
  static constexpr float kMoveDuration = 0.5f;
  // The opening animation widens the vertical field of view from 45 to 50 degrees and leaves it
  // there.
  static constexpr float kOpeningFovFrom = 45.f;
  static constexpr float kOpeningFovTo = 50.f;
  // "StartTutorial": 0 (absent) until the first game framing, which sets it to 1.
  static constexpr const char* kStartTutorialKey = "StartTutorial";

  // The rendering settings whose shadow distance DoShadowDistance animates; set by the scene.
  std::shared_ptr<engine::RenderPipelineAsset> urp;

  static CameraController* Instance() { return instance.Get(); }
  static engine::RenderPipelineAsset* URP();
  static engine::Camera* MainCamera() { return mainCamera.Get(); }
  static void SetMainCamera(engine::Camera* camera) { mainCamera = camera; }
  // Horizontal field of view in radians, fixed on start.
  static float Hfov() { return hfov; }
  static Vec3 Position();
  static void SetPosition(Vec3 position);
  static Quat Rotation();
  static void SetRotation(Quat rotation);
  static Vec3 Forward();
  static Vec3 Euler();
  static void SetEuler(Vec3 euler);

  static void Init(const Tarnwick::Level& level);
  static void ChangeAngleToMenuPosition(const Tarnwick::Level& level);
  static void ChangeAngleToGamePosition(const Tarnwick::Level& level);
  static void Move(const Tarnwick::Level& level);
  // The camera position at which a segment of `width` across the view at `centerPoint` spans the
  // screen width, looking along `forward`.
  static Vec3 GetCameraPosition(Vec3 centerPoint, float width, Vec3 forward);
  static Vec3 LotCentre(const Tarnwick::Level& level);

  engine::Routine DoRotate(Vec3 finalRotation, float duration, Ease::Type ease);
  engine::Routine FovAnimation(std::function<void()> action);
  engine::Routine DoShadowDistance(float finalDistance, float duration, Ease::Type ease);

  void OnStart() override;
  void OnDestroy() override;
  const char* TypeName() const override { return "CameraController"; }

  static void ResetClassState();

 private:
  // The forward axis of the authored pitch and roll at the given yaw.
  static Vec3 ForwardAtYaw(float yaw);
  static void MoveTo(Vec3 position, Vec3 euler);
  // Ends the moves and turns still running, so that a framing set at once stays.
  void StopMoving();

  std::vector<engine::RoutineHandle> rotations_;

  static engine::Ref<CameraController> instance;
  static engine::Ref<engine::Camera> mainCamera;
  static float hfov;
  // The pitch and roll authored on the camera, read once on start.
  static float pitch;
  static float roll;
};
