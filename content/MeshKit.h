// Low-poly modelling for the templates: a builder that merges boxes, tapered boxes, cylinders,
// cones and flat quads into one vertex-coloured mesh, and a process-wide cache so every mesh is
// built once and shared by all instances.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Render.h"

namespace content {

// 0xRRGGBB as an opaque colour.
constexpr engine::Color Rgb(uint32_t hex) {
  return {static_cast<float>((hex >> 16) & 0xFF) / 255.f, static_cast<float>((hex >> 8) & 0xFF) / 255.f,
          static_cast<float>(hex & 0xFF) / 255.f, 1.f};
}

// The faces of an axis box by the way they look: -x, +x, -y, +y, -z, +z.
enum BoxFace : unsigned { kLeftFace = 1, kRightFace = 2, kBottomFace = 4, kTopFace = 8, kBackFace = 16, kFrontFace = 32 };

class MeshBuilder {
 public:
  // An axis box centred on `center`, turned by `rotation` about that centre.
  MeshBuilder& Box(engine::Vec3 center, engine::Vec3 size, engine::Color color,
                   engine::Quat rotation = engine::Quat::Identity());
  // The same box with only the faces named in `faces` (BoxFace bits), for a stand-in whose other
  // faces never show.
  MeshBuilder& BoxFaces(engine::Vec3 center, engine::Vec3 size, engine::Color color, unsigned faces);
  // A box whose top face is narrower (topX, topZ) and shifted along z by `topShiftZ`: cabins,
  // roofs, bonnets. `center` is the middle of the bottom face.
  MeshBuilder& Tapered(engine::Vec3 center, float bottomX, float bottomZ, float topX, float topZ, float height,
                       float topShiftZ, engine::Color color);
  // A cylinder along the rotated y axis (a wheel is rotated 90 degrees about z).
  MeshBuilder& Cylinder(engine::Vec3 center, float radius, float height, int segments, engine::Color color,
                        engine::Quat rotation = engine::Quat::Identity());
  // An upright pyramid-like cone standing on `base`.
  MeshBuilder& Cone(engine::Vec3 base, float radius, float height, int segments, engine::Color color);
  // A flat rectangle lying in the x-z plane at height `center.y`, facing up.
  MeshBuilder& Flat(engine::Vec3 center, float width, float depth, engine::Color color);
  MeshBuilder& Append(const engine::Mesh& other, const engine::Mat4& m);
  // Drops the faces that look up or down, for a mesh that only casts a shadow: the renderer's
  // shadow pass draws a shape's sides alone, so those faces would cost it vertices for nothing.
  MeshBuilder& KeepSides();
  // Drops the faces that look straight down, for a stand-in only ever seen from above.
  MeshBuilder& DropUndersides();
  // Orders the triangles from the highest down: seen from above, the depth test then turns away
  // the pixels of what lies under what is already drawn. Only for meshes with no two faces in
  // one plane over each other, whose order would then decide which shows.
  MeshBuilder& HighestFirst();

  std::shared_ptr<engine::Mesh> Finish(std::string name);
  size_t TriangleCount() const { return mesh_.TriangleCount(); }

 private:
  void Quad(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, engine::Vec3 outward,
            engine::Color color);
  // Keeps the triangles whose normal `keep` takes.
  template <typename Keep>
  static engine::Mesh Kept(const engine::Mesh& mesh, Keep keep);
  engine::Mesh mesh_;
};

// The mesh cached under `key`, built by `build` the first time it is asked for.
std::shared_ptr<engine::Mesh> SharedMesh(const std::string& key, const std::function<void(MeshBuilder&)>& build);

}  // namespace content
