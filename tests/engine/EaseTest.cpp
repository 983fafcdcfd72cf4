/*
 * Checks the engine's easing curves against a second set of formulas and against a few fixed
 * numbers. The reference "in" curves are plain functions of a double; Mirror turns one into its
 * "out" form and Halves joins the two into an "in-out" form. References() ties each result to an
 * id and a name, and the tests walk that table for both values and names, so a row has to agree
 * with the engine's numbering. The remaining tests cover the ends of the range, ids with no curve,
 * and progress outside 0 to 1.
 */
#include "engine/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using engine::Ease::Evaluate;
using engine::Ease::Name;
using engine::Ease::Type;

constexpr double kPi = 3.14159265358979323846;

// Reference curves written in a different form from the engine's (mirrored halves, powers,
// parabolas by their vertex), so a slip in either shows up as a mismatch.
double Mirror(double (*in)(double), double t) { return 1.0 - in(1.0 - t); }
// The first half is the curve at double speed and half height, the second half the same turned
// about (0.5, 0.5). With PowIn2 at 0.75: in(0.5) = 0.25, halved to 0.125, taken from 1 gives
// 0.875.
double Halves(double (*in)(double), double t) {
  return t < 0.5 ? in(2.0 * t) / 2.0 : 1.0 - in(2.0 - 2.0 * t) / 2.0;
}

double PowIn2(double t) { return std::pow(t, 2); }
double PowIn3(double t) { return std::pow(t, 3); }
double PowIn4(double t) { return std::pow(t, 4); }
double PowIn5(double t) { return std::pow(t, 5); }
double SineInRef(double t) { return 1.0 - std::cos(t * kPi / 2.0); }
double CircInRef(double t) { return 1.0 - std::sqrt(1.0 - t * t); }
// Without the test for zero the curve would start at 2^-10, about 0.001.
double ExpoInRef(double t) { return t <= 0.0 ? 0.0 : std::pow(2.0, 10.0 * t - 10.0); }
// At 1 the sine is sin(6.5 pi) = 1 and the power is 1, so the curve ends on 1 without a special
// case.
double ElasticInRef(double t) { return std::sin(6.5 * kPi * t) * std::pow(2.0, 10.0 * t - 10.0); }
// The sine term vanishes at both ends, leaving 0 and 1, and pulls the curve below zero in between.
double BackInRef(double t) { return t * t * t - t * std::sin(kPi * t); }

// Each bounce is a parabola that touches 1 at both of its breakpoints and dips to a known floor.
double Arc(double t, double from, double to, double floor) {
  // Scales t to -1..1 across the arc: the square is 1 at both ends and 0 in the middle, where only
  // the floor is left.
  const double mid = (from + to) / 2.0, half = (to - from) / 2.0;
  return floor + (1.0 - floor) * std::pow((t - mid) / half, 2);
}
// The first piece is the rising half of a parabola and reaches 1 at 4/11; the three arcs after it
// get shorter and shallower, and neighbours meet at 1.
double BounceOutRef(double t) {
  if (t < 4.0 / 11.0) return std::pow(t * 11.0 / 4.0, 2);
  if (t < 8.0 / 11.0) return Arc(t, 4.0 / 11.0, 8.0 / 11.0, 0.7);
  if (t < 0.9) return Arc(t, 8.0 / 11.0, 0.9, 0.91);
  return Arc(t, 0.9, 1.0, 0.973);
}
double BounceInRef(double t) { return 1.0 - BounceOutRef(1.0 - t); }

struct Reference {
  int id;
  const char* name;
  std::function<double(double)> curve;
};

// Built on the first call and kept for the whole run, so the returned reference stays valid.
const std::vector<Reference>& References() {
  // Ids run from 0 to 30 in order. Names are compared character for character, so they are spelled
  // as Name() returns them.
  static const std::vector<Reference> refs = {
      {0, "Linear", [](double t) { return t; }},
      {1, "QuadIn", PowIn2},
      {2, "QuadOut", [](double t) { return Mirror(PowIn2, t); }},
      {3, "QuadOutIn", [](double t) { return Halves(PowIn2, t); }},
      {4, "CubicIn", PowIn3},
      {5, "CubicOut", [](double t) { return Mirror(PowIn3, t); }},
      {6, "CubicInOut", [](double t) { return Halves(PowIn3, t); }},
      {7, "QuartIn", PowIn4},
      {8, "QuartOut", [](double t) { return Mirror(PowIn4, t); }},
      {9, "QuartInOut", [](double t) { return Halves(PowIn4, t); }},
      {10, "QuintIn", PowIn5},
      {11, "QuintOut", [](double t) { return Mirror(PowIn5, t); }},
      {12, "QuintInOut", [](double t) { return Halves(PowIn5, t); }},
      {13, "SineIn", SineInRef},
      {14, "SineOut", [](double t) { return Mirror(SineInRef, t); }},
      {15, "SineInOut", [](double t) { return Halves(SineInRef, t); }},
      {16, "CircIn", CircInRef},
      {17, "CircOut", [](double t) { return Mirror(CircInRef, t); }},
      {18, "CircInOut", [](double t) { return Halves(CircInRef, t); }},
      {19, "ExpoIn", ExpoInRef},
      {20, "ExpoOut", [](double t) { return t >= 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t); }},
      {21, "ExpoInOut", [](double t) { return Halves(ExpoInRef, t); }},
      {22, "ElasticIn", ElasticInRef},
      {23, "ElasticOut", [](double t) { return Mirror(ElasticInRef, t); }},
      {24, "ElastinInOut", [](double t) { return Halves(ElasticInRef, t); }},
      {25, "BackIn", BackInRef},
      {26, "BackOut", [](double t) { return Mirror(BackInRef, t); }},
      {27, "BackInOut", [](double t) { return Halves(BackInRef, t); }},
      {28, "BounceIn", BounceInRef},
      {29, "BounceOut", BounceOutRef},
      {30, "BounceInOut", [](double t) { return Halves(BounceInRef, t); }},
  };
  return refs;
}

TEST(Ease, EveryCurveMatchesItsReferenceAcrossTheRange) {
  // A curve added to the engine without a row here stops the test instead of going unchecked.
  ASSERT_EQ(References().size(), static_cast<size_t>(engine::Ease::kTypeCount));
  // 0.49, 0.5 and 0.51 straddle the join of the two-part curves, and 0.9 is a join of the bounce.
  const double samples[] = {0.0, 0.05, 0.1, 0.2, 0.25, 1.0 / 3.0, 0.4, 0.49, 0.5, 0.51,
                            0.6, 2.0 / 3.0, 0.75, 0.8, 0.85, 0.9, 0.95, 0.99, 1.0};
  for (const Reference& ref : References()) {
    for (double t : samples) {
      // The reference gets the same rounded float as the engine; with the exact double, the
      // rounding of t alone would add to the difference on steep curves.
      EXPECT_NEAR(Evaluate(ref.id, static_cast<float>(t)), ref.curve(static_cast<float>(t)), 2e-6)
          << ref.name << " at t=" << t;
    }
  }
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int id = 0; id < engine::Ease::kTypeCount; ++id) {
    EXPECT_NEAR(Evaluate(id, 0.f), 0.f, 1e-6f) << Name(id);
    EXPECT_NEAR(Evaluate(id, 1.f), 1.f, 1e-6f) << Name(id);
  }
  // The exponential curves only approach their ends; they are pinned there exactly.
  EXPECT_EQ(Evaluate(Type::ExpoIn, 0.f), 0.f);
  // Unpinned, this would be 1 - 2^-10, about 0.999.
  EXPECT_EQ(Evaluate(Type::ExpoOut, 1.f), 1.f);
  EXPECT_EQ(Evaluate(Type::ExpoInOut, 0.f), 0.f);
  EXPECT_EQ(Evaluate(Type::ExpoInOut, 1.f), 1.f);
}

TEST(Ease, KnownValuesWorkedByHand) {
  struct Case { Type type; float t; float expected; };
  // BounceIn at 0.05 is 1 minus BounceOut at 0.95, the middle of the last arc: 1 - 0.973 = 0.027.
  // ExpoIn at 0.5 is 2^-5 = 0.03125.
  const Case cases[] = {
      {Type::QuadOut, 0.5f, 0.75f},
      {Type::QuadOutIn, 0.25f, 0.125f},
      {Type::QuadOutIn, 0.75f, 0.875f},
      {Type::CubicInOut, 0.5f, 0.5f},
      {Type::SineOut, 0.5f, 0.70710678f},
      {Type::BackIn, 0.5f, -0.375f},       // 1/8 - 1/2: the overshoot below zero
      {Type::BackOut, 0.5f, 1.375f},
      {Type::ElasticIn, 0.5f, -0.02209709f},  // sin(13pi/4) / 32
      {Type::ElasticOut, 0.5f, 1.02209709f},
      {Type::ElastinInOut, 0.5f, 0.5f},
      {Type::ExpoIn, 0.5f, 0.03125f},
      {Type::BounceOut, 4.f / 11.f, 1.f},
      {Type::BounceOut, 6.f / 11.f, 0.7f},
      {Type::BounceOut, 179.f / 220.f, 0.91f},
      {Type::BounceOut, 0.95f, 0.973f},
      {Type::BounceIn, 0.05f, 0.027f},
      {Type::BounceInOut, 0.5f, 0.5f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Evaluate(c.type, c.t), c.expected, 2e-6f) << Name(static_cast<int>(c.type)) << " at " << c.t;
}

TEST(Ease, NamesFollowTheNumbering) {
  for (const Reference& ref : References()) EXPECT_STREQ(Name(ref.id), ref.name);
  // The loop ties numbers to names; these two lines also tie the enumerators to them.
  EXPECT_STREQ(Name(static_cast<int>(Type::QuadOutIn)), "QuadOutIn");
  EXPECT_STREQ(Name(static_cast<int>(Type::ElastinInOut)), "ElastinInOut");
}

TEST(Ease, UnknownIdsAreLinear) {
  // 31 is the first id past the table's last, 30.
  for (int id : {-1, -1000, 31, 1 << 20}) {
    EXPECT_STREQ(Name(id), "Linear") << id;
    for (float t : {0.f, 0.3f, 0.75f, 1.f}) EXPECT_EQ(Evaluate(id, t), t) << id;
  }
  // The overload taking a Type has to fall back in the same way as the one taking a number.
  EXPECT_EQ(Evaluate(static_cast<Type>(99), 0.3f), 0.3f);
}

TEST(Ease, ProgressOutsideTheUnitRangeIsClamped) {
  // CircIn would take the root of a negative number past 1; the tween may overshoot its duration.
  EXPECT_EQ(Evaluate(Type::CircIn, 1.5f), 1.f);
  EXPECT_EQ(Evaluate(Type::CircOut, -0.5f), 0.f);
  EXPECT_EQ(Evaluate(Type::BounceOut, 3.f), Evaluate(Type::BounceOut, 1.f));
  // NaN compares false with everything, so a plain pair of range checks would let it through; the
  // result has to be 0.
  EXPECT_EQ(Evaluate(Type::QuadIn, std::numeric_limits<float>::quiet_NaN()), 0.f);
}

}  // namespace
