// World-frame conventions: yaw, Euler order and read-back range, rounding, transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"

using namespace engine;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, YawFacesSinCos) {
  // Forward is (sin yaw, 0, cos yaw): yaw 90 gives +x, and yaw 45 gives 0.7071 on both axes. 270
  // and -90 must agree.
  struct Case { float yaw; Vec3 forward; } cases[] = {
      {0, {0, 0, 1}}, {90, {1, 0, 0}}, {180, {0, 0, -1}}, {270, {-1, 0, 0}}, {-90, {-1, 0, 0}}, {45, {0.70710678f, 0, 0.70710678f}},
  };
  for (auto& c : cases) {
    ExpectNear(Quat::Yaw(c.yaw).Rotate(Vec3::Forward()), c.forward);
    ExpectNear(Quat::Euler(0, c.yaw, 0).Rotate(Vec3::Forward()), c.forward);
  }
  // Yaw 90 turns +x to -z, the same as the grid's horizontal rotation.
  ExpectNear(Quat::Yaw(90).Rotate(Vec3::Right()), {0, 0, -1});
  ExpectNear(RotateYaw({1, 0, 0}, 90), {0, 0, -1});
  ExpectNear(RotateYaw({2, 0, -3}, 37), Quat::Yaw(37).Rotate({2, 0, -3}));
}

TEST(MathTest, EulerAppliesRollThenPitchThenYawAndReadsBackIn0To360) {
  Quat q = Quat::Euler(30, 60, 45);
  // In a product the rightmost rotation acts first, so this is roll 45 about forward, then pitch
  // 30 about right, then yaw 60.
  Quat manual = Quat::Yaw(60) * Quat::AngleAxis(30, Vec3::Right()) * Quat::AngleAxis(45, Vec3::Forward());
  ExpectNear(q.Rotate({1, 2, 3}), manual.Rotate({1, 2, 3}));
  ExpectNear(q.EulerAngles(), {30, 60, 45}, 1e-2f);
  // Negative angles come back wrapped: -10 as 350, -90 as 270, -20 as 340. Whole turns drop out
  // below, so 735 reads as 15.
  ExpectNear(Quat::Euler(-10, -90, -20).EulerAngles(), {350, 270, 340}, 1e-2f);
  ExpectNear(Quat::Euler(0, 720 + 15, 0).EulerAngles(), {0, 15, 0}, 1e-2f);
}

TEST(MathTest, RoundingSendsHalvesToEven) {
  // 0.5 goes to 0 and 2.5 to 2, while 1.5 goes to 2. Rounding halves away from zero would give 1
  // and 3 for the first two.
  struct Case { float v; int r; } cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}};
  for (auto& c : cases) EXPECT_EQ(RoundToInt(c.v), c.r) << c.v;
}

TEST(MathTest, DirectionsCompareWithSquaredTolerance) {
  // The squared difference is about 1e-12 here and 1e-6 in the next check, so the tolerance has to
  // lie between them.
  EXPECT_TRUE(SameDirection({1, 0, 0}, {1.000001f, 0, 0}));
  EXPECT_FALSE(SameDirection({1, 0, 0}, {1.001f, 0, 0}));
}

TEST(MathTest, MoveTowardsLandsExactly) {
  ExpectNear(MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
  // The step of 3 exceeds the distance of 1, so the result must be the target itself, compared
  // without tolerance.
  EXPECT_EQ(MoveTowards({0, 0, 0}, {1, 0, 0}, 3), (Vec3{1, 0, 0}));
}

TEST(MathTest, TransformHierarchyWorldAndLocal) {
  Engine::Reset();
  SceneObject* parent = SceneObject::Create("p");
  SceneObject* child = SceneObject::Create("c", &parent->GetTransform());
  parent->GetTransform().SetPosition({10, 0, 0});
  parent->GetTransform().SetEulerAngles({0, 90, 0});
  parent->GetTransform().SetLocalScale({2, 2, 2});
  child->GetTransform().SetLocalPosition({0, 0, 1});
  // The local offset (0, 0, 1) is scaled to (0, 0, 2), turned by yaw 90 to (2, 0, 0), then added
  // to the parent's (10, 0, 0).
  ExpectNear(child->GetTransform().Position(), {12, 0, 0});
  ExpectNear(child->GetTransform().Forward(), {1, 0, 0});
  child->GetTransform().SetPosition({10, 4, 0});
  // The world offset from the parent is (0, 4, 0). Yaw leaves y alone and the scale of 2 halves
  // it.
  ExpectNear(child->GetTransform().LocalPosition(), {0, 2, 0});
  child->GetTransform().SetParent(nullptr);
  ExpectNear(child->GetTransform().Position(), {10, 4, 0});
  // Detaching keeps the world pose, so the parent's scale moves into the child's local scale.
  ExpectNear(child->GetTransform().LocalScale(), {2, 2, 2});
  EXPECT_EQ(parent->GetTransform().ChildCount(), 0);
}

}  // namespace

namespace {

// Same rotation: both send the three axes to the same places.
void ExpectSameRotation(Quat a, Quat b, const char* what) {
  // Rotated axes are compared instead of the quaternions, because q and -q describe the same
  // rotation.
  for (Vec3 axis : {Vec3::Right(), Vec3::Up(), Vec3::Forward()}) {
    Vec3 d = a.Rotate(axis) - b.Rotate(axis);
    EXPECT_LT(d.Length(), 1e-3f) << what;
  }
}

TEST(MathTest, EulerReadBackAtPitchNinetyGivesTheSameRotation) {
  // At pitch 90 or -90, yaw and roll turn about the same line, so many angle triples describe one
  // rotation. The test therefore compares the rotations, not the angles that went in.
  struct Case { Vec3 euler; } cases[] = {{{90, 30, 0}}, {{90, 30, 20}}, {{-90, 30, 20}}, {{270, 200, 45}}, {{89.9f, 10, 5}}, {{89.99f, 10, 5}},
                            {{-89.95f, 300, 70}}, {{89.999f, 0, 0}}};
  for (auto& c : cases) {
    Quat q = Quat::Euler(c.euler);
    Vec3 back = q.EulerAngles();
    for (float v : {back.x, back.y, back.z}) {
      EXPECT_GE(v, 0.f);
      // The range is half open: a full turn must read as 0, never as 360.
      EXPECT_LT(v, 360.f);
    }
    ExpectSameRotation(Quat::Euler(back), q, "euler read back");
  }
}

TEST(MathTest, QuarterTurnsReadBackExactly) {
  Engine::Reset();
  // Placements compare read-back angles with exact quarter turns (a car at 180 tilts one way,
  // at 0 the other), so rounding must not leave 180.000015.
  for (float yaw : {-270.f, -180.f, -90.f, 0.f, 90.f, 180.f, 270.f, 360.f, 450.f}) {
    // For example, -270 and 450 both become 90, and 360 becomes 0.
    float expected = Repeat360(yaw);
    EXPECT_EQ(Quat::Euler(0, yaw, 0).EulerAngles().y, expected) << yaw;
    EXPECT_EQ(Quat::Yaw(yaw).EulerAngles(), (Vec3{0, expected, 0})) << yaw;
    Transform& t = SceneObject::Create("placed")->GetTransform();
    t.SetEulerAngles({0, yaw, 0});
    EXPECT_EQ(t.EulerAngles().y, expected) << yaw;
  }
  EXPECT_EQ(Quat::Euler(90, 0, 0).EulerAngles().x, 90.f);
  EXPECT_EQ(Quat::Euler(0, 90, 180).EulerAngles(), (Vec3{0, 90, 180}));
  // Angles off a quarter turn are left as computed.
  EXPECT_NEAR(Quat::Euler(0, 45, 0).EulerAngles().y, 45.f, 1e-4f);
  // A hundredth of a degree is a real difference and must not be snapped to the quarter turn.
  EXPECT_NE(Quat::Euler(0, 90.01f, 0).EulerAngles().y, 90.f);
}

TEST(MathTest, ClampedInterpolationsStayBetweenTheirEnds) {
  // At t = 0.25 the smooth weight is t * t * (3 - 2t) = 0.15625, giving 2.625 where the linear
  // form gives 3. Values of t outside 0 to 1 yield the ends.
  struct Case { float t, lerp, smooth; } cases[] = {
      {-1.f, 2.f, 2.f}, {0.f, 2.f, 2.f}, {0.5f, 4.f, 4.f}, {0.25f, 3.f, 2.f + 4.f * 0.15625f}, {1.f, 6.f, 6.f},
      {3.f, 6.f, 6.f},
  };
  for (auto& c : cases) {
    EXPECT_FLOAT_EQ(LerpClamped(2.f, 6.f, c.t), c.lerp) << c.t;
    EXPECT_FLOAT_EQ(SmoothStep(2.f, 6.f, c.t), c.smooth) << c.t;
  }
  ExpectNear(LerpClamped(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 1.5f), {2, 4, 6});
  EXPECT_FLOAT_EQ(Lerp(2.f, 6.f, 1.5f), 8.f);  // the plain form is not limited
}

TEST(MathTest, LookRotationAlongTheUpVectorMatchesTheNearbyDirections) {
  // Straight up or down is the limit of tilting a forward-facing object further and further.
  struct Case { Vec3 forward, up, nearby; } cases[] = {
      {{0, 1, 0}, {0, 1, 0}, {0, 1, 1e-4f}},
      {{0, -1, 0}, {0, 1, 0}, {0, -1, 1e-4f}},
      {{0, -1, 0}, {0, -1, 0}, {0, -1, 1e-4f}},
      {{0, 2, 0}, {0, 0.5f, 0}, {0, 1, 1e-4f}},
  };
  for (auto& c : cases) {
    Quat q = Quat::LookRotation(c.forward, c.up);
    ExpectNear(q.Rotate(Vec3::Forward()), c.forward.Normalized());
    // The forward check alone would accept any roll. Comparing with a direction tilted by 1e-4
    // also pins the roll, so the result does not jump at the vertical.
    ExpectSameRotation(q, Quat::LookRotation(c.nearby, c.up), "look rotation");
  }
  // A zero vector has no direction, and the result is then no rotation.
  EXPECT_EQ(Quat::LookRotation({0, 0, 0}), Quat::Identity());
}

TEST(MathTest, TransformFindFollowsPathsThroughNamesakes) {
  Engine::Reset();
  SceneObject* car = SceneObject::Create("car");
  auto make = [](const char* name, SceneObject* parent) { return SceneObject::Create(name, &parent->GetTransform()); };
  // Two children share a name and only the second has a rim. "wheel" returns the first, but
  // "wheel/rim" must go on to the second when the first leads nowhere.
  SceneObject* plainWheel = make("wheel", car);
  SceneObject* wheel = make("wheel", car);
  SceneObject* rim = make("rim", wheel);
  // Empty paths and empty segments, including a leading slash, match nothing. "rim" alone fails
  // because the search covers direct children, not deeper ones.
  struct Case { const char* path; SceneObject* found; } cases[] = {
      {"wheel", plainWheel}, {"wheel/rim", rim}, {"wheel/tyre", nullptr}, {"", nullptr},
      {"wheel//rim", nullptr}, {"/wheel", nullptr}, {"rim", nullptr},
  };
  for (auto& c : cases) {
    Transform* t = car->GetTransform().Find(c.path);
    EXPECT_EQ(t ? &t->Object() : nullptr, c.found) << "'" << c.path << "'";
  }
}

}  // namespace
