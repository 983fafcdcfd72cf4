/*
 * Maps progress from 0 to 1 onto easing curves chosen by number. Evaluate clamps the progress,
 * finds the curve through Lookup and runs it in double before narrowing the result to float. The
 * curves themselves check no range and rely on that clamp. Type values are cast straight to table
 * indexes, so the order of kCurves has to match them.
 */
#include "engine/Ease.h"

#include <cmath>
#include <numbers>

namespace engine::Ease {
namespace {

// Curves are evaluated in double so that end points land on 0 and 1 within float precision even
// for the trigonometric and exponential families.
using Curve = double (*)(double);

constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = kPi / 2.0;
// Equals three full turns plus a quarter, so the sine is 1 at t = 1 and ElasticIn ends on 1.
constexpr double kElasticFrequency = 13.0 * kPi / 2.0;

double Linear(double t) { return t; }

double QuadIn(double t) { return t * t; }
double QuadOut(double t) { return -(t * (t - 2.0)); }
// Both halves give 0.5 at t = 0.5, so the curve has no jump where the formula changes.
double QuadInOut(double t) {
  if (t < 0.5) return 2.0 * t * t;
  return (-2.0 * t * t) + (4.0 * t) - 1.0;
}

double CubicIn(double t) { return t * t * t; }
double CubicOut(double t) {
  const double f = t - 1.0;
  return f * f * f + 1.0;
}
double CubicInOut(double t) {
  if (t < 0.5) return 4.0 * t * t * t;
  const double f = 2.0 * t - 2.0;
  return 0.5 * f * f * f + 1.0;
}

double QuartIn(double t) { return t * t * t * t; }
double QuartOut(double t) {
  const double f = t - 1.0;
  // The last factor is -f, which makes this 1 - f^4: at t = 0.5 the result is 1 - 0.0625 = 0.9375.
  return f * f * f * (1.0 - t) + 1.0;
}
double QuartInOut(double t) {
  if (t < 0.5) return 8.0 * t * t * t * t;
  const double f = t - 1.0;
  return -8.0 * f * f * f * f + 1.0;
}

double QuintIn(double t) { return t * t * t * t * t; }
double QuintOut(double t) {
  const double f = t - 1.0;
  return f * f * f * f * f + 1.0;
}
double QuintInOut(double t) {
  if (t < 0.5) return 16.0 * t * t * t * t * t;
  // f runs from -1 to 0 over the second half, so the result runs from 0.5 to 1.
  const double f = 2.0 * t - 2.0;
  return 0.5 * f * f * f * f * f + 1.0;
}

double SineIn(double t) { return std::sin((t - 1.0) * kHalfPi) + 1.0; }
double SineOut(double t) { return std::sin(t * kHalfPi); }
double SineInOut(double t) { return 0.5 * (1.0 - std::cos(t * kPi)); }

// A t above 1 would take the root of a negative number and give NaN; the clamp in Evaluate
// prevents that.
double CircIn(double t) { return 1.0 - std::sqrt(1.0 - t * t); }
double CircOut(double t) { return std::sqrt((2.0 - t) * t); }
double CircInOut(double t) {
  if (t < 0.5) return 0.5 * (1.0 - std::sqrt(1.0 - 4.0 * t * t));
  return 0.5 * (std::sqrt(-((2.0 * t) - 3.0) * ((2.0 * t) - 1.0)) + 1.0);
}

// The exponential curves never reach their end value exactly, so the end is pinned.
double ExpoIn(double t) { return t == 0.0 ? 0.0 : std::exp2(10.0 * (t - 1.0)); }
// Without the pin, t = 1 would give 1 - 2^-10, about 0.999.
double ExpoOut(double t) { return t == 1.0 ? 1.0 : 1.0 - std::exp2(-10.0 * t); }
double ExpoInOut(double t) {
  if (t == 0.0 || t == 1.0) return t;
  if (t < 0.5) return 0.5 * std::exp2(20.0 * t - 10.0);
  return -0.5 * std::exp2(-20.0 * t + 10.0) + 1.0;
}

double ElasticIn(double t) { return std::sin(kElasticFrequency * t) * std::exp2(10.0 * (t - 1.0)); }
// At t = 0 the sine is -1 and the power is 1, so the sum starts at 0 without pinning.
double ElasticOut(double t) { return std::sin(-kElasticFrequency * (t + 1.0)) * std::exp2(-10.0 * t) + 1.0; }
double ElasticInOut(double t) {
  if (t < 0.5) return 0.5 * ElasticIn(2.0 * t);
  return 0.5 * ElasticOut(2.0 * t - 1.0) + 0.5;
}

// Dips below zero before rising: t = 0.5 gives 0.125 - 0.5 = -0.375. Callers must accept results
// outside 0 to 1 from this family and the elastic one.
double BackIn(double t) { return t * t * t - t * std::sin(t * kPi); }
double BackOut(double t) { return 1.0 - BackIn(1.0 - t); }
double BackInOut(double t) {
  if (t < 0.5) return 0.5 * BackIn(2.0 * t);
  return 0.5 * BackOut(2.0 * t - 1.0) + 0.5;
}

// Four parabolas that meet at height 1, at t = 4/11, 8/11 and 9/10. Between the first two the
// value falls to 0.7 at t = 6/11, which is the largest rebound.
double BounceOut(double t) {
  if (t < 4.0 / 11.0) return (121.0 * t * t) / 16.0;
  if (t < 8.0 / 11.0) return (363.0 / 40.0 * t * t) - (99.0 / 10.0 * t) + 17.0 / 5.0;
  if (t < 9.0 / 10.0) return (4356.0 / 361.0 * t * t) - (35442.0 / 1805.0 * t) + 16061.0 / 1805.0;
  return (54.0 / 5.0 * t * t) - (513.0 / 25.0 * t) + 268.0 / 25.0;
}
// The same bounce turned round in both time and value, so the rebounds come first.
double BounceIn(double t) { return 1.0 - BounceOut(1.0 - t); }
double BounceInOut(double t) {
  if (t < 0.5) return 0.5 * BounceIn(2.0 * t);
  return 0.5 * BounceOut(2.0 * t - 1.0) + 0.5;
}

struct CurveInfo {
  const char* name;
  Curve curve;
};

// Indexed by the curve's number.
constexpr CurveInfo kCurves[kTypeCount] = {
    {"Linear", Linear},
    {"QuadIn", QuadIn},
    {"QuadOut", QuadOut},
    {"QuadOutIn", QuadInOut},
    {"CubicIn", CubicIn},
    {"CubicOut", CubicOut},
    {"CubicInOut", CubicInOut},
    {"QuartIn", QuartIn},
    {"QuartOut", QuartOut},
    {"QuartInOut", QuartInOut},
    {"QuintIn", QuintIn},
    {"QuintOut", QuintOut},
    {"QuintInOut", QuintInOut},
    {"SineIn", SineIn},
    {"SineOut", SineOut},
    {"SineInOut", SineInOut},
    {"CircIn", CircIn},
    {"CircOut", CircOut},
    {"CircInOut", CircInOut},
    {"ExpoIn", ExpoIn},
    {"ExpoOut", ExpoOut},
    {"ExpoInOut", ExpoInOut},
    {"ElasticIn", ElasticIn},
    {"ElasticOut", ElasticOut},
    {"ElastinInOut", ElasticInOut},
    {"BackIn", BackIn},
    {"BackOut", BackOut},
    {"BackInOut", BackInOut},
    {"BounceIn", BounceIn},
    {"BounceOut", BounceOut},
    {"BounceInOut", BounceInOut},
};

// A number outside the table falls back to entry 0, so callers get a usable curve and name for any
// id.
const CurveInfo& Lookup(int id) {
  if (id < 0 || id >= kTypeCount) return kCurves[0];
  return kCurves[id];
}

}  // namespace

float Evaluate(int id, float t) {
  double x = t;
  if (!(x > 0.0)) x = 0.0;  // also catches NaN
  if (x > 1.0) x = 1.0;
  return static_cast<float>(Lookup(id).curve(x));
}

float Evaluate(Type type, float t) { return Evaluate(static_cast<int>(type), t); }

const char* Name(int id) { return Lookup(id).name; }

}  // namespace engine::Ease
