// Geometry shared by cameras, renderers and the interface: four-component vectors, 4x4
// matrices, axis-aligned bounds, rays and planes. Matrices are column-major (the layout OpenGL
// reads) and act on column vectors: world = M * local.
#pragma once
#include <array>

#include "engine/Math.h"

namespace engine {

class Transform;

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vec4() = default;
  constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vec4 operator+(Vec4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vec4 operator-(Vec4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr bool operator==(const Vec4&) const = default;
};

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[col * 4 + row]

  float& At(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
  float At(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }
  static Mat4 Identity() { return {}; }
  static Mat4 Translation(Vec3 t);
  static Mat4 Rotation(Quat q);
  static Mat4 TRS(Vec3 t, Quat q, Vec3 s);
  // The local-to-world matrix of a transform, through all its parents.
  static Mat4 World(const Transform& t);
  // Left-handed perspective looking along +z; clip z in -1..1.
  static Mat4 Perspective(float verticalFovDegrees, float aspect, float nearClip, float farClip);

  Mat4 operator*(const Mat4& o) const;
  Vec3 MultiplyPoint(Vec3 p) const;   // affine: ignores the bottom row
  Vec3 MultiplyVector(Vec3 v) const;  // no translation
  Vec4 operator*(Vec4 v) const;
  // Inverse of a rotation-translation matrix (no scale), as a view matrix needs.
  Mat4 RigidInverse() const;
};

// Axis-aligned box by centre and half extents.
struct Bounds {
  Vec3 center, extents;
  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  Vec3 Size() const { return extents * 2.f; }
  static Bounds FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  bool Contains(Vec3 p) const;
  // The box that holds this one after `m` is applied (the box of its eight transformed corners).
  Bounds Transformed(const Mat4& m) const;
  void Encapsulate(Vec3 p);
};

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
