// Easing curves for tweens. Data assets store the curve as its number, so the numbering and the
// names below are part of the data format and never change ("QuadOutIn" and "ElastinInOut" are
// spelled as the assets spell them).
#pragma once

namespace engine::Ease {

enum class Type : int {
  Linear = 0,
  QuadIn,
  QuadOut,
  QuadOutIn,  // the quadratic in-out curve
  CubicIn,
  CubicOut,
  CubicInOut,
  QuartIn,
  QuartOut,
  QuartInOut,
  QuintIn,
  QuintOut,
  QuintInOut,
  SineIn,
  SineOut,
  SineInOut,
  CircIn,
  CircOut,
  CircInOut,
  ExpoIn,
  ExpoOut,
  ExpoInOut,
  ElasticIn,
  ElasticOut,
  ElastinInOut,  // the elastic in-out curve
  BackIn,
  BackOut,
  BackInOut,
  BounceIn,
  BounceOut,
  BounceInOut,
};

inline constexpr int kTypeCount = 31;

// The eased progress for t in 0..1 (every curve gives 0 at 0 and 1 at 1; back and elastic curves
// overshoot in between). t outside 0..1 (or NaN) is clamped first, so no curve extrapolates or
// returns NaN. An unknown type or id gives the linear curve.
float Evaluate(Type type, float t);
float Evaluate(int id, float t);

// The curve's name as data assets and logs spell it; "Linear" for an unknown id.
const char* Name(int id);

}  // namespace engine::Ease
