#include "engine/Math.h"

#include <algorithm>

namespace engine {

Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
  Vec3 d = to - from;
  float dist = d.Length();
  if (dist <= maxStep || dist == 0.f) return to;
  return from + d / dist * maxStep;
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.Normalized();
  float h = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::Euler(float pitch, float yaw, float roll) {
  return Yaw(yaw) * AngleAxis(pitch, Vec3::Right()) * AngleAxis(roll, Vec3::Forward());
}

Quat Quat::operator*(const Quat& q) const {
  return {w * q.x + x * q.w + y * q.z - z * q.y,
          w * q.y - x * q.z + y * q.w + z * q.x,
          w * q.z + x * q.y - y * q.x + z * q.w,
          w * q.w - x * q.x - y * q.y - z * q.z};
}

Vec3 Quat::Rotate(Vec3 v) const {
  Vec3 u{x, y, z};
  Vec3 t = Cross(u, v) * 2.f;
  return v + t * w + Cross(u, t);
}

Quat Quat::Normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l < 1e-12f) return Identity();
  return {x / l, y / l, z / l, w / l};
}

float Repeat360(float degrees) {
  float r = std::fmod(degrees, 360.f);
  if (r < 0) r += 360.f;
  if (r >= 360.f) r -= 360.f;
  return r + 0.f;  // no negative zero
}

namespace {
// Rounding in the quaternion leaves quarter turns a few hundred-thousandths of a degree off
// (180 reads back as 180.000015); callers compare placements with exact quarter turns.
float SnapQuarterTurn(float degrees) {
  constexpr float kTolerance = 1e-3f;
  float quarter = std::round(degrees / 90.f) * 90.f;
  return std::fabs(degrees - quarter) < kTolerance ? quarter : degrees;
}
}  // namespace

Vec3 Quat::EulerAngles() const {
  // Inverse of yaw * pitch * roll: read the rotation matrix entries that isolate each angle.
  Quat q = Normalized();
  float sinPitch = Clamp(2.f * (q.w * q.x - q.y * q.z), -1.f, 1.f);
  float yawSin = 2.f * (q.x * q.z + q.w * q.y), yawCos = 1.f - 2.f * (q.x * q.x + q.y * q.y);
  // The pitch from both its sine and cosine: an arcsine alone loses a quarter of a degree
  // close to straight up or down.
  float cosPitch = std::sqrt(yawSin * yawSin + yawCos * yawCos);
  float pitch = std::atan2(sinPitch, cosPitch) * kRad2Deg, yaw, roll;
  if (cosPitch < 1e-4f) {
    // Looking straight up or down, yaw and roll turn about the same axis: all of it is yaw.
    yaw = std::atan2(-2.f * (q.x * q.z - q.w * q.y), 1.f - 2.f * (q.y * q.y + q.z * q.z)) * kRad2Deg;
    roll = 0.f;
  } else {
    yaw = std::atan2(yawSin, yawCos) * kRad2Deg;
    roll = std::atan2(2.f * (q.x * q.y + q.w * q.z), 1.f - 2.f * (q.x * q.x + q.z * q.z)) * kRad2Deg;
  }
  return {Repeat360(SnapQuarterTurn(pitch)), Repeat360(SnapQuarterTurn(yaw)), Repeat360(SnapQuarterTurn(roll))};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.SqrLength() < 1e-10f) return Identity();
  Vec3 r = Cross(up, f);
  // Along `up` itself: the limit of tilting towards it from the +z side, so a rotation does
  // not flip half a turn as it reaches straight up.
  if (r.SqrLength() < 1e-10f) r = Cross(up, Vec3::Forward());
  if (r.SqrLength() < 1e-10f) r = Vec3::Right();
  r = r.Normalized();
  Vec3 u = Cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.f) * 2.f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

float Angle(Quat a, Quat b) {
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.f * std::acos(std::min(d, 1.f)) * kRad2Deg;
}

Quat Slerp(Quat a, Quat b, float t) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .Normalized();
  }
  float th = std::acos(d), s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Vec3 RotateYaw(Vec3 v, float degrees) {
  float a = degrees * kDeg2Rad, c = std::cos(a), s = std::sin(a);
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

float Round(float v) { return std::nearbyint(v); }  // default FE_TONEAREST: ties to even
int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

float DeltaAngle(float a, float b) {
  float d = Repeat360(b - a);
  return d > 180.f ? d - 360.f : d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * t; }

}  // namespace engine
