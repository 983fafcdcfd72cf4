/*
 * Collects coloured triangles in one mesh and hands it out with its bounds. Boxes and cylinders
 * come from the engine and are merged through Append; tapered boxes, cones and flat rectangles are
 * made here face by face through Quad, which settles winding and normal. The filters and the sort
 * see only what mesh_ holds at that moment, so they belong after the last part and before Finish,
 * which empties the builder. SharedMesh runs this path once per key.
 */
#include "content/MeshKit.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace content {

using engine::Color;
using engine::Mat4;
using engine::Quat;
using engine::Vec3;

// Swapping b and d reverses the winding but keeps the diagonal from a to c that both triangles
// share. The outward vector may have any length except zero, since it also becomes the normal of
// all four corners.
void MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Color color) {
  // The engine's meshes wind so that (b - a) x (d - a) points out of the face.
  if (Dot(Cross(b - a, d - a), outward) < 0) std::swap(b, d);
  const auto base = static_cast<uint32_t>(mesh_.vertices.size());
  const Vec3 n = outward.Normalized();
  for (Vec3 v : {a, b, c, d}) {
    mesh_.vertices.push_back(v);
    mesh_.normals.push_back(n);
    mesh_.colors.push_back(color);
  }
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh_.indices.push_back(base + i);
}

MeshBuilder& MeshBuilder::Box(Vec3 center, Vec3 size, Color color, Quat rotation) {
  return Append(*engine::Meshes::Box(size, color), Mat4::TRS(center, rotation, {1, 1, 1}));
}

MeshBuilder& MeshBuilder::Tapered(Vec3 c, float bx, float bz, float tx, float tz, float h, float shift, Color color) {
  const float x0 = bx * 0.5f, z0 = bz * 0.5f, x1 = tx * 0.5f, z1 = tz * 0.5f;
  const Vec3 b[4] = {c + Vec3{-x0, 0, -z0}, c + Vec3{x0, 0, -z0}, c + Vec3{x0, 0, z0}, c + Vec3{-x0, 0, z0}};
  const Vec3 t[4] = {c + Vec3{-x1, h, shift - z1}, c + Vec3{x1, h, shift - z1}, c + Vec3{x1, h, shift + z1},
                     c + Vec3{-x1, h, shift + z1}};
  // The cross product of a side may point inwards, so it is compared with the middle of the box
  // and turned. It starts from the bottom edge, so the bottom sizes must not be 0; a top size of 0
  // still works.
  const Vec3 mid = c + Vec3{0, h * 0.5f, shift * 0.5f};
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const Vec3 faceMid = (b[i] + b[j] + t[i] + t[j]) * 0.25f;
    Vec3 n = Cross(b[j] - b[i], t[i] - b[i]);
    if (Dot(n, faceMid - mid) < 0) n = -n;
    Quad(b[i], b[j], t[j], t[i], n, color);
  }
  Quad(t[0], t[1], t[2], t[3], Vec3::Up(), color);
  Quad(b[0], b[1], b[2], b[3], -Vec3::Up(), color);
  return *this;
}

MeshBuilder& MeshBuilder::Cylinder(Vec3 center, float radius, float height, int segments, Color color, Quat rotation) {
  return Append(*engine::Meshes::Cylinder(radius, height, segments, color), Mat4::TRS(center, rotation, {1, 1, 1}));
}

MeshBuilder& MeshBuilder::Cone(Vec3 base, float radius, float height, int segments, Color color) {
  segments = segments < 3 ? 3 : segments;
  const Vec3 apex = base + Vec3{0, height, 0};
  auto rim = [&](int i) {
    const float a = 2.f * engine::kPi * static_cast<float>(i) / static_cast<float>(segments);
    return base + Vec3{std::sin(a) * radius, 0, std::cos(a) * radius};
  };
  for (int i = 0; i < segments; ++i) {
    const Vec3 p0 = rim(i), p1 = rim(i + 1);
    Vec3 out = Cross(p1 - p0, apex - p0);
    if (Dot(out, (p0 + p1) * 0.5f - base) < 0) out = -out;
    // Degenerate fourth corner at the apex keeps one code path for every face.
    Quad(p0, p1, apex, apex, out, color);
    // The first and last corners coincide, so the test in Quad comes to 0 and never swaps. The
    // order p1, p0 alone makes this face look down.
    Quad(base, p1, p0, base, -Vec3::Up(), color);
  }
  return *this;
}

MeshBuilder& MeshBuilder::Flat(Vec3 center, float width, float depth, Color color) {
  const float x = width * 0.5f, z = depth * 0.5f;
  Quad(center + Vec3{-x, 0, -z}, center + Vec3{-x, 0, z}, center + Vec3{x, 0, z}, center + Vec3{x, 0, -z}, Vec3::Up(),
       color);
  return *this;
}

MeshBuilder& MeshBuilder::Append(const engine::Mesh& other, const Mat4& m) {
  mesh_.Append(other, m);
  return *this;
}

template <typename Keep>
engine::Mesh MeshBuilder::Kept(const engine::Mesh& mesh, Keep keep) {
  engine::Mesh kept;
  // Holds the new index of each old vertex, or -1 until it is copied, so shared corners stay
  // shared: triangles 8, 9, 10 and 8, 10, 11 become 0, 1, 2 and 0, 2, 3.
  std::vector<int> moved(mesh.vertices.size(), -1);
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t* corner = &mesh.indices[t];
    // The first corner answers for the whole triangle, which suits flat faces whose corners carry
    // one normal.
    if (!keep(mesh.normals[corner[0]].Normalized())) continue;
    for (int k = 0; k < 3; ++k) {
      int& to = moved[corner[k]];
      if (to < 0) {
        to = static_cast<int>(kept.vertices.size());
        kept.vertices.push_back(mesh.vertices[corner[k]]);
        kept.normals.push_back(mesh.normals[corner[k]]);
        kept.colors.push_back(mesh.colors[corner[k]]);
      }
      kept.indices.push_back(static_cast<uint32_t>(to));
    }
  }
  return kept;
}

MeshBuilder& MeshBuilder::BoxFaces(Vec3 center, Vec3 size, Color color, unsigned faces) {
  // With faces = 40 (kTopFace | kFrontFace) the top normal (0, 1, 0) gives 8 and stays, while the
  // bottom gives 4 and goes.
  const engine::Mesh box = Kept(*engine::Meshes::Box(size, color), [faces](Vec3 n) {
    const unsigned face = n.x < -0.5f  ? kLeftFace
                          : n.x > 0.5f ? kRightFace
                          : n.y < -0.5f ? kBottomFace
                          : n.y > 0.5f  ? kTopFace
                          : n.z < -0.5f ? kBackFace
                                        : kFrontFace;
    return (faces & face) != 0;
  });
  return Append(box, Mat4::TRS(center, Quat::Identity(), {1, 1, 1}));
}

// The same bound the shadow pass puts on the faces it draws.
MeshBuilder& MeshBuilder::KeepSides() {
  // A 45 degree slope has an n.y of about 0.707, so it is dropped too.
  mesh_ = Kept(mesh_, [](Vec3 n) { return std::fabs(n.y) <= 0.7f; });
  return *this;
}

MeshBuilder& MeshBuilder::DropUndersides() {
  mesh_ = Kept(mesh_, [](Vec3 n) { return n.y > -0.99f; });
  return *this;
}

MeshBuilder& MeshBuilder::HighestFirst() {
  const std::vector<uint32_t>& at = mesh_.indices;
  std::vector<size_t> order(at.size() / 3);
  for (size_t t = 0; t < order.size(); ++t) order[t] = t;
  auto height = [&](size_t t) { return mesh_.vertices[at[3 * t]].y + mesh_.vertices[at[3 * t + 1]].y + mesh_.vertices[at[3 * t + 2]].y; };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return height(a) > height(b); });
  std::vector<uint32_t> sorted;
  sorted.reserve(at.size());
  for (size_t t : order) sorted.insert(sorted.end(), at.begin() + 3 * t, at.begin() + 3 * t + 3);
  // Both at and height read mesh_.indices, so it is replaced only once sorted is complete.
  mesh_.indices = std::move(sorted);
  return *this;
}

std::shared_ptr<engine::Mesh> MeshBuilder::Finish(std::string name) {
  auto mesh = std::make_shared<engine::Mesh>(std::move(mesh_));
  mesh->name = std::move(name);
  mesh->RecalculateBounds();
  mesh_ = {};
  return mesh;
}

// Only the key counts: a later call with the same key and another build gets the first mesh. If
// build throws, the slot stays empty and the next call tries again.
std::shared_ptr<engine::Mesh> SharedMesh(const std::string& key, const std::function<void(MeshBuilder&)>& build) {
  static std::map<std::string, std::shared_ptr<engine::Mesh>> cache;
  auto& slot = cache[key];
  if (!slot) {
    MeshBuilder builder;
    build(builder);
    slot = builder.Finish(key);
  }
  return slot;
}

}  // namespace content
