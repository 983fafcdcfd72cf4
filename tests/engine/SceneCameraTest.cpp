// Cameras: screen rays and projections for turned cameras in both orientations, the frustum
// test at the screen edges, and which camera is the main one.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Render.h"
#include "engine/SceneObject.h"

using namespace engine;

namespace {

// Checks the camera's mapping between world and screen, its visibility test and the choice of the
// main camera. Each test resets the engine, sets a screen size where the aspect matters, and
// places cameras and boxes through the fixture's helpers. Expected edges are worked out from the
// vertical field of view, 60 degrees unless given, and the aspect widens or narrows the horizontal
// one.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Reset(); }

  Camera* MakeCamera(Vec3 position, Vec3 euler, float fov = 60.f) {
    SceneObject* o = SceneObject::Create("cam");
    o->GetTransform().SetPosition(position);
    o->GetTransform().SetEulerAngles(euler);
    Camera* c = o->AddComponent<Camera>();
    c->SetFieldOfView(fov);
    return c;
  }

  MeshRenderer* MakeBox(Vec3 position, float size) {
    SceneObject* o = SceneObject::Create("box");
    o->GetTransform().SetPosition(position);
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetMesh(Meshes::Box({size, size, size}, Color::White()));
    return r;
  }
};

// Takes away the part of the offset that runs along the ray and measures what is left. This needs
// a direction of unit length, and it treats the ray as a full line, so a point behind the origin
// can also give 0.
float DistanceToRay(const Ray& r, Vec3 p) {
  Vec3 d = p - r.origin;
  return (d - r.direction * Dot(d, r.direction)).Length();
}

struct Pose {
  int width, height;
  Vec3 position, euler;
};

TEST_F(CameraTest, ScreenRaysAndProjectionsRoundTripForTurnedCamerasInBothOrientations) {
  const Pose poses[] = {{1080, 1920, {3, 14.667f, -3.968f}, {60, 0, 0}},
                        {1080, 1920, {-2, 9, -6}, {60, 345, 0}},
                        {1920, 1080, {3, 14.667f, -3.968f}, {60, 0, 0}},
                        {1920, 1080, {10, 4, 2}, {25, 250, 5}}};
  for (const Pose& pose : poses) {
    SCOPED_TRACE(testing::Message() << pose.width << "x" << pose.height << " yaw " << pose.euler.y);
    // Clears the camera of the previous pose, since this loop runs within a single SetUp.
    Engine::Reset();
    Screen::SetSize(pose.width, pose.height);
    Camera* cam = MakeCamera(pose.position, pose.euler);
    EXPECT_FLOAT_EQ(cam->Aspect(), static_cast<float>(pose.width) / static_cast<float>(pose.height));
    const Transform& t = cam->GetTransform();
    // Points spread over the view, at several depths.
    for (float depth : {2.f, 10.f, 40.f})
      for (float u : {-0.4f, 0.f, 0.3f})
        for (float v : {-0.3f, 0.f, 0.25f}) {
          // Offsets grow with depth, so each u and v keeps its place on screen at every depth. In
          // portrait the half width is 0.577 * 0.5625 = 0.325 of the depth, so u = -0.4 lies left
          // of the screen, and the round trip must hold there too.
          Vec3 p = t.Position() + t.Forward() * depth + t.Right() * (u * depth) + t.Up() * (v * depth);
          Vec3 s = cam->WorldToScreenPoint(p);
          // z is the depth along the camera's forward axis, not the straight distance to the
          // point, which is longer off centre.
          EXPECT_NEAR(s.z, depth, 1e-3f);
          Ray ray = cam->ScreenPointToRay(s);
          // The tolerance scales with depth because a small error in direction moves the far end
          // of the ray further.
          EXPECT_LT(DistanceToRay(ray, p), 1e-3f * depth);
          EXPECT_NEAR(Distance(cam->ScreenToWorldPoint(s), p), 0.f, 1e-3f * depth);
        }
    // The screen centre looks straight ahead; the top edge is half the vertical field of view
    // up, the right edge half the horizontal one across.
    Ray centre = cam->ScreenPointToRay(Vec2{pose.width * 0.5f, pose.height * 0.5f});
    EXPECT_LT((centre.direction - t.Forward()).Length(), 1e-5f);
    float tanHalf = std::tan(30.f * kDeg2Rad);
    Vec3 top = t.Position() + t.Forward() * 5.f + t.Up() * (5.f * tanHalf);
    // The top edge maps to the full height, so screen y counts upwards from the bottom.
    EXPECT_NEAR(cam->WorldToScreenPoint(top).y, static_cast<float>(pose.height), 0.05f);
    Vec3 right = t.Position() + t.Forward() * 5.f + t.Right() * (5.f * tanHalf * cam->Aspect());
    EXPECT_NEAR(cam->WorldToScreenPoint(right).x, static_cast<float>(pose.width), 0.05f);
  }
}

TEST_F(CameraTest, AspectFollowsTheScreenWhenTheOrientationTurns) {
  Screen::SetSize(1080, 1920);
  Camera* cam = MakeCamera({}, {});
  // Horizontal field of view of a 60-degree camera on a 9:16 portrait screen.
  float hfov = 2.f * std::atan(std::tan(60.f * 0.017453292f * 0.5f) * cam->Aspect());
  // 0.577 * 0.5625 = 0.325, whose arctangent is 0.314, and twice that is 0.628 radians, about 36
  // degrees.
  EXPECT_NEAR(hfov, 0.628f, 5e-4f);
  Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(Screen::Width(), 1920);
  EXPECT_EQ(cam->PixelWidth(), 1920);
  EXPECT_FLOAT_EQ(cam->Aspect(), 1920.f / 1080.f);
  Screen::SetOrientation(ScreenOrientation::Portrait);
  EXPECT_FLOAT_EQ(cam->Aspect(), 1080.f / 1920.f);
}

TEST_F(CameraTest, FrustumTestAtTheScreenEdges) {
  Screen::SetSize(1080, 1920);
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  const float depth = 10.f, size = 0.2f, half = size * 0.5f;
  // At depth 10 the edges lie at x = 3.248 and y = 5.774.
  float edgeX = depth * std::tan(30.f * kDeg2Rad) * cam->Aspect();
  float edgeY = depth * std::tan(30.f * kDeg2Rad);
  // The inside cases put the box centre 0.05 past the edge, so part of the 0.2 box still reaches
  // into view, and a partly visible box counts as visible. The outside cases put the centre 0.3
  // past it, leaving a gap of 0.2 at that depth.
  struct Case {
    const char* what;
    Vec3 position;
    bool visible;
  } cases[] = {
      {"centre", {0, 0, depth}, true},
      {"just inside the right edge", {edgeX + half * 0.5f, 0, depth}, true},
      {"just outside the right edge", {edgeX + half * 3.f, 0, depth}, false},
      {"just inside the left edge", {-edgeX - half * 0.5f, 0, depth}, true},
      {"just outside the left edge", {-edgeX - half * 3.f, 0, depth}, false},
      {"just inside the top edge", {0, edgeY + half * 0.5f, depth}, true},
      {"just outside the top edge", {0, edgeY + half * 3.f, depth}, false},
      {"just outside the bottom edge", {0, -edgeY - half * 3.f, depth}, false},
      {"behind the camera", {0, 0, -depth}, false},
      {"beyond the far plane", {0, 0, 1001}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeshRenderer* r = MakeBox(c.position, size);
    EXPECT_EQ(Camera::IsVisibleToAnyCamera(*r), c.visible);
    r->GetObject().SetActive(false);
  }
  MeshRenderer* centre = MakeBox({0, 0, depth}, size);
  // Clears bit 5 only, so layer 5 is hidden from this camera while the other layers still show.
  cam->SetCullingMask(~(1u << 5));
  centre->GetObject().SetLayer(5);
  EXPECT_FALSE(Camera::IsVisibleToAnyCamera(*centre));
  // Back on a layer the camera draws, the centred box would be seen, so the next false can come
  // only from the inactive camera.
  centre->GetObject().SetLayer(0);
  cam->GetObject().SetActive(false);
  EXPECT_FALSE(Camera::IsVisibleToAnyCamera(*centre));
}

TEST_F(CameraTest, MainIsTheFirstActiveTaggedCameraElseTheFirstActiveOne) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera* a = MakeCamera({}, {});
  Camera* b = MakeCamera({}, {});
  EXPECT_EQ(Camera::Main(), a);
  b->GetObject().SetTag("MainCamera");
  // The tag wins over creation order: b was made after a.
  EXPECT_EQ(Camera::Main(), b);
  b->GetObject().SetActive(false);
  EXPECT_EQ(Camera::Main(), a);
  SceneObject::Destroy(&a->GetObject());
  // The object is destroyed by the time a frame has run; b still exists but is inactive, so no
  // camera is left to choose.
  Engine::Get().Frame();
  EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace
