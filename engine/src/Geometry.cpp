/*
 * Matrix and box arithmetic for column vectors: translation sits in column 3, and in a product the
 * right-hand matrix acts first. TRS builds a local matrix, and World multiplies those up the chain
 * of parents.
 */
#include "engine/Geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/Transform.h"

namespace engine {

// Fills only column 3, so a default Mat4 has to be the identity.
Mat4 Mat4::Translation(Vec3 t) {
  Mat4 r;
  r.At(0, 3) = t.x;
  r.At(1, 3) = t.y;
  r.At(2, 3) = t.z;
  return r;
}

Mat4 Mat4::Rotation(Quat q) {
  // Columns are the rotated unit axes.
  Mat4 r;
  Vec3 c[3] = {q.Rotate(Vec3::Right()), q.Rotate(Vec3::Up()), q.Rotate(Vec3::Forward())};
  for (int col = 0; col < 3; ++col) {
    r.At(0, col) = c[col].x;
    r.At(1, col) = c[col].y;
    r.At(2, col) = c[col].z;
  }
  return r;
}

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
  Mat4 r = Rotation(q);
  for (int row = 0; row < 3; ++row) {
    // Scaling the columns equals rotation times scale, so points are scaled along their own axes
    // before being turned.
    r.At(row, 0) *= s.x;
    r.At(row, 1) *= s.y;
    r.At(row, 2) *= s.z;
  }
  r.At(0, 3) = t.x;
  r.At(1, 3) = t.y;
  r.At(2, 3) = t.z;
  return r;
}

Mat4 Mat4::World(const Transform& t) {
  Mat4 local = TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
  // Recurses up to the root and computes everything anew, so the cost grows with depth.
  return t.Parent() ? World(*t.Parent()) * local : local;
}

Mat4 Mat4::Perspective(float fov, float aspect, float n, float f) {
  Mat4 r;
  float cot = 1.f / std::tan(fov * kDeg2Rad * 0.5f);
  r.m.fill(0);
  r.At(0, 0) = cot / aspect;
  r.At(1, 1) = cot;
  // After division by w, which is z here, the near plane maps to -1 and the far plane to 1. With n
  // = 1 and f = 3 the row is 2z - 3: z = 1 gives -1, and z = 3 gives 3 / 3 = 1.
  r.At(2, 2) = (f + n) / (f - n);
  r.At(2, 3) = -2.f * f * n / (f - n);
  r.At(3, 2) = 1.f;
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, col);
      r.At(row, col) = s;
    }
  return r;
}

// Ignores the bottom row and does not divide by w; projection needs the Vec4 product.
Vec3 Mat4::MultiplyPoint(Vec3 p) const {
  return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
          At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
          At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

Vec3 Mat4::MultiplyVector(Vec3 v) const {
  return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z, At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
          At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

Vec4 Mat4::operator*(Vec4 v) const {
  float in[4] = {v.x, v.y, v.z, v.w}, out[4];
  for (int row = 0; row < 4; ++row)
    out[row] = At(row, 0) * in[0] + At(row, 1) * in[1] + At(row, 2) * in[2] + At(row, 3) * in[3];
  return {out[0], out[1], out[2], out[3]};
}

// Valid only for rotation plus translation: the transpose undoes a rotation but not a scale. The
// new translation is the old one turned back and negated.
Mat4 Mat4::RigidInverse() const {
  Mat4 r;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) r.At(row, col) = At(col, row);
  Vec3 t{At(0, 3), At(1, 3), At(2, 3)};
  Vec3 it = r.MultiplyVector(t);
  r.At(0, 3) = -it.x;
  r.At(1, 3) = -it.y;
  r.At(2, 3) = -it.z;
  return r;
}

bool Bounds::Contains(Vec3 p) const {
  Vec3 lo = Min(), hi = Max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

Bounds Bounds::Transformed(const Mat4& m) const {
  Vec3 c = m.MultiplyPoint(center);
  Vec3 e;
  for (int row = 0; row < 3; ++row) {
    // Absolute values give the largest reach on each axis, so the result encloses the turned box.
    // A square with extents 1 turned by 45 degrees gets about 1.41.
    float v = std::fabs(m.At(row, 0)) * extents.x + std::fabs(m.At(row, 1)) * extents.y +
              std::fabs(m.At(row, 2)) * extents.z;
    (row == 0 ? e.x : row == 1 ? e.y : e.z) = v;
  }
  return {c, e};
}

void Bounds::Encapsulate(Vec3 p) {
  Vec3 lo = Min(), hi = Max();
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  *this = FromMinMax(lo, hi);
}

}  // namespace engine
