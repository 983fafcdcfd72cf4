/*
 * Drives the garage camera, the turntable and the smooth orbit camera through queued input and
 * counted frames, then reads back their angles, speeds and distances. Input takes effect when a
 * frame runs, so each press, move or release is queued and followed by a frame. The engine is
 * shared by the whole process and is reset before each test, and again inside tests that need a
 * second clean scene. A camera gets its target and settings first and then one frame to start up
 * before input is sent.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "src/shell/MainMenu.h"
#include "src/shell/OrbitCamera.h"
#include "src/shell/SmoothOrbitCam.h"
#include "src/shell/garagecamer.h"

using engine::Input;
using engine::PointerEventKind;
using engine::SceneObject;
using engine::Vec2;

namespace {

class Cameras : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first, because the target has to belong to the new scene. Some tests call
    // SetUp again halfway, after which target points to a new object.
    engine::Engine::Reset();
    target = SceneObject::Create("Target");
  }
  static void Frames(int n) { engine::Engine::Get().RunFrames(n); }
  // A finger pressed and dragged `perFrame` pixels every frame for `frames` frames.
  static void Drag(Vec2 perFrame, int frames, int finger = 0) {
    // Drag({40, 0}, 10) presses at (500, 500), ends at (900, 500) and takes 12 frames: one for the
    // press, ten for the moves and one for the release.
    Vec2 at{500, 500};
    Input::QueuePointer(PointerEventKind::Down, at, finger);
    Frames(1);
    for (int i = 0; i < frames; ++i) {
      at = at + perFrame;
      Input::QueuePointer(PointerEventKind::Move, at, finger);
      Frames(1);
    }
    Input::QueuePointer(PointerEventKind::Up, at, finger);
    Frames(1);
  }
  SceneObject* target = nullptr;
};

TEST(ClampAngle, WrapsOnceThenClamps) {
  // One turn at most is added or taken off before the limits apply. 400 becomes 40; -400 becomes
  // -40 and is then raised to -20; -720 becomes only -360, which the wide limits let through.
  struct Case {
    float angle, min, max, out;
  } cases[] = {{400, -20, 80, 40}, {-400, -20, 80, -20}, {30, -20, 80, 30}, {100, -20, 80, 80}, {-720, -400, 400, -360}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(garagecamer::ClampAngle(c.angle, c.min, c.max), c.out) << c.angle;
}

TEST_F(Cameras, GarageCameraIgnoresDragsUntilTheMenuAllowsThemButStillTurnsAndLooks) {
  auto* menuObject = SceneObject::Create("Menu");
  MainMenu* menu = menuObject->AddComponent<MainMenu>();
  auto* camObject = SceneObject::Create("GarageCamera");
  auto* cam = camObject->AddComponent<garagecamer>();
  cam->target = engine::Ref<SceneObject>(target);
  cam->distance = 5;
  // The first frame lets the menu register itself in MainMenu::menu, as checked next.
  Frames(1);
  ASSERT_EQ(MainMenu::menu.Get(), menu);

  menu->iscamerclicked = false;
  Drag({40, 0}, 10);
  EXPECT_FLOAT_EQ(cam->velocityX, 0.f);
  EXPECT_NEAR(cam->rotationYAxis, 0.f, 1e-4);
  // The camera still takes its place at distance 5 from the target; only the drag is ignored.
  EXPECT_NEAR(engine::Distance(camObject->GetTransform().Position(), target->GetTransform().Position()), 5.f, 1e-3);

  menu->iscamerclicked = true;
  Drag({40, 0}, 10);
  EXPECT_GT(cam->rotationYAxis, 1.f);
  // Let go, it coasts to a stop.
  float before = cam->rotationYAxis;
  // The first wait shows that the camera kept turning after the release, the second that it has
  // all but stopped by then.
  Frames(600);
  float after = cam->rotationYAxis;
  Frames(60);
  EXPECT_GT(after, before);
  EXPECT_NEAR(cam->rotationYAxis, after, 0.05f);

  // Turning by itself, and looking at a point one unit above the target.
  cam->autoRotateOn = true;
  Frames(120);
  EXPECT_GT(cam->rotationYAxis, after + 0.5f);
  engine::Vec3 look = (target->GetTransform().Position() + engine::Vec3{0, 1, 0}) - camObject->GetTransform().Position();
  engine::Vec3 forward = camObject->GetTransform().Forward();
  // For unit vectors this allows less than one degree between the view direction and the point.
  EXPECT_GT(engine::Dot(forward, look.Normalized()), 0.9999f);
}

TEST_F(Cameras, GarageCameraKeys) {
  auto* cam = SceneObject::Create("Cam")->AddComponent<garagecamer>();
  cam->target = engine::Ref<SceneObject>(target);
  Frames(1);
  Input::QueueKey("left shift", true);
  // Shift works only while held: it turns the camera at speed 5, and letting go restores speed 1
  // and stops the turning.
  Frames(1);
  EXPECT_TRUE(cam->autoRotateOn);
  EXPECT_FLOAT_EQ(cam->autoRotateSpeed, 5.f);
  Input::QueueKey("left shift", false);
  Frames(1);
  EXPECT_FALSE(cam->autoRotateOn) << "r was never pressed";
  EXPECT_FLOAT_EQ(cam->autoRotateSpeed, 1.f);
  // Unlike shift, r latches: the turning goes on after the key is released.
  Input::QueueKey("r", true);
  Frames(1);
  Input::QueueKey("r", false);
  Frames(1);
  EXPECT_TRUE(cam->autoRotateOn);
  EXPECT_TRUE(cam->rkeyActive);
  cam->autoRotateReverse = true;
  Frames(30);
  EXPECT_LT(cam->velocityX, 0.f);
}

TEST_F(Cameras, AnIdleTurntableSettlesAtThreeQuartersOfItsSpeed) {
  auto* turntable = SceneObject::Create("Stand")->AddComponent<OrbitCamera>();
  Frames(60 * 20);
  EXPECT_NEAR(turntable->rotSpeed, 0.75f, 1e-3);
  float yaw = turntable->GetTransform().EulerAngles().y;
  Frames(60);
  float turned = turntable->GetTransform().EulerAngles().y - yaw;
  // The yaw wraps at 360. Going from 355 to 2.5 gives -352.5, and adding 360 gives the true 7.5.
  if (turned < 0) turned += 360;
  EXPECT_NEAR(turned, 7.5f, 0.05f) << "degrees per second with the default speed";
}

class SmoothOrbit : public Cameras {
 protected:
  SmoothOrbitCam* Make(SmoothOrbitCam::InputMode mode) {
    auto* o = SceneObject::Create("Rig");
    auto* cam = o->AddComponent<SmoothOrbitCam>();
    cam->target = engine::Ref<SceneObject>(target);
    // The mode is set before the first frame, so useTouch already matches it when Make returns.
    // Hovering is off, as the scene has no ground.
    cam->InputSelection = mode;
    cam->EnableGroundHovering = false;
    Frames(1);
    return cam;
  }
};

TEST_F(SmoothOrbit, WithBothPitchLimitsZeroThePitchIsUnlimited) {
  for (float limit : {0.f, 80.f}) {
    SetUp();
    SmoothOrbitCam* cam = Make(SmoothOrbitCam::InputMode::TOUCH);
    // The first pass sets both limits to 0, which means no limit and not a pitch fixed at 0. The
    // second allows -20 to 80, and the same upward drag stops at exactly 80.
    cam->yMinLimit = limit == 0 ? 0 : -20;
    cam->yMaxLimit = limit;
    Drag({0, -60}, 30);
    Frames(60);
    if (limit == 0) EXPECT_GT(cam->rotationXAxis, 80.f);
    else EXPECT_FLOAT_EQ(cam->rotationXAxis, 80.f);
  }
}

TEST_F(SmoothOrbit, MouseModeIgnoresTouchesAndAutomaticModeReadsTouchesOnly) {
  SmoothOrbitCam* mouse = Make(SmoothOrbitCam::InputMode::MOUSE);
  mouse->orbitKey = "mouse 1";
  EXPECT_FALSE(mouse->useTouch);
  Drag({40, 0}, 10);
  EXPECT_FLOAT_EQ(mouse->rotationYAxis, 0.f);
  // Mouse motion is sent with the orbit key held down, one motion per frame.
  Input::QueueKey("mouse 1", true);
  for (int i = 0; i < 10; ++i) {
    Input::QueueMouseMotion({40, 0});
    Frames(1);
  }
  EXPECT_GT(mouse->rotationYAxis, 1.f);
  Input::QueueKey("mouse 1", false);

  // A clean engine for the second rig; the mouse rig is not used after this.
  SetUp();
  SmoothOrbitCam* automatic = Make(SmoothOrbitCam::InputMode::AUTOMATIC);
  EXPECT_TRUE(automatic->useTouch);
  Input::QueueKey("mouse 1", true);
  for (int i = 0; i < 10; ++i) {
    Input::QueueMouseMotion({40, 0});
    Frames(1);
  }
  EXPECT_FLOAT_EQ(automatic->rotationYAxis, 0.f);
  Input::QueueKey("mouse 1", false);
  Drag({40, 0}, 10);
  EXPECT_GT(automatic->rotationYAxis, 1.f);
}

TEST_F(SmoothOrbit, ZoomStaysInsideItsLimitsAndTheCameraKeepsItsDistance) {
  SmoothOrbitCam* cam = Make(SmoothOrbitCam::InputMode::MOUSE);
  for (int i = 0; i < 30; ++i) {
    Input::QueueWheel(10);
    Frames(1);
  }
  // Thirty wheel steps end exactly on the limit, so the distance is clamped. The camera's real
  // position is checked only after 600 more frames, which give it time to get there.
  EXPECT_FLOAT_EQ(cam->distance, cam->distanceMin);
  Frames(600);
  EXPECT_NEAR(engine::Distance(cam->GetTransform().Position(), target->GetTransform().Position()), cam->distanceMin, 1e-2);
}

}  // namespace
