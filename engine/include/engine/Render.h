// What the renderer draws, held headless: meshes as vertex and index arrays with colours,
// materials with named properties, per-renderer property overrides, and the mesh renderer that
// ties a mesh and its materials to a scene object. The GL backend reads all of this as is.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Component.h"
#include "engine/Geometry.h"

namespace engine {

struct Mesh {
  std::string name;
  std::vector<Vec3> vertices, normals;
  // One per vertex. The alpha is how much the material's "_Color" paints the vertex: 1 takes it
  // fully, 0 keeps the vertex colour (the glass and tyres of a car painted per copy).
  std::vector<Color> colors;
  std::vector<uint32_t> indices;  // triangles, clockwise seen from outside (left-handed frame)
  Bounds bounds;                  // local, kept by RecalculateBounds
  // Optional stand-ins in the same local frame: a lighter mesh drawn instead while this one is
  // small on the screen, and a simpler outline whose shadow stands for this mesh's.
  std::shared_ptr<Mesh> lod, shadowCaster;

  void RecalculateBounds();
  // Appends another mesh moved by `m`, keeping its colours.
  void Append(const Mesh& other, const Mat4& m = Mat4::Identity());
  size_t TriangleCount() const { return indices.size() / 3; }
};

// Procedural low-poly shapes, centred on the origin.
namespace Meshes {
std::shared_ptr<Mesh> Box(Vec3 size, Color color, std::string name = "Box");
// A flat rectangle in the x-z plane facing +y.
std::shared_ptr<Mesh> Plane(float width, float depth, Color color, std::string name = "Plane");
// An upright cylinder along y with `segments` sides.
std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments, Color color, std::string name = "Cylinder");
}  // namespace Meshes

// A property value: float, vector, colour or texture name.
using MaterialValue = std::variant<float, Vec4, Color, std::string>;

// Named properties keyed by identifiers resolved once from names.
class PropertySet {
 public:
  void SetFloat(int id, float v) { Set(id, v); }
  void SetVector(int id, Vec4 v) { Set(id, v); }
  void SetColor(int id, Color c) { Set(id, c); }
  void SetTexture(int id, std::string texture) { Set(id, std::move(texture)); }
  // Missing properties and properties of another kind read as the default.
  float GetFloat(int id, float fallback = 0) const;
  Vec4 GetVector(int id, Vec4 fallback = {}) const;
  Color GetColor(int id, Color fallback = Color::White()) const;
  std::string GetTexture(int id) const;
  bool Has(int id) const { return Find(id) != nullptr; }
  const MaterialValue* Find(int id) const;
  void Clear() { entries_.clear(); }
  bool IsEmpty() const { return entries_.empty(); }
  const std::vector<std::pair<int, MaterialValue>>& Entries() const { return entries_; }

 private:
  void Set(int id, MaterialValue v);
  std::vector<std::pair<int, MaterialValue>> entries_;
};

class Material {
 public:
  explicit Material(std::string name = "Material", std::string shader = "Lit");
  // Same identifier for the same name for the whole process; never reset.
  static int PropertyId(std::string_view name);
  static const std::string& PropertyName(int id);

  const std::string& Name() const { return name_; }
  const std::string& Shader() const { return shader_; }
  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

  void SetFloat(std::string_view name, float v) { props_.SetFloat(PropertyId(name), v); }
  void SetFloat(int id, float v) { props_.SetFloat(id, v); }
  float GetFloat(std::string_view name) const { return props_.GetFloat(PropertyId(name)); }
  float GetFloat(int id) const { return props_.GetFloat(id); }
  void SetVector(std::string_view name, Vec4 v) { props_.SetVector(PropertyId(name), v); }
  void SetVector(int id, Vec4 v) { props_.SetVector(id, v); }
  Vec4 GetVector(std::string_view name) const { return props_.GetVector(PropertyId(name)); }
  Vec4 GetVector(int id) const { return props_.GetVector(id); }
  void SetColor(std::string_view name, Color c) { props_.SetColor(PropertyId(name), c); }
  void SetColor(int id, Color c) { props_.SetColor(id, c); }
  Color GetColor(std::string_view name) const { return props_.GetColor(PropertyId(name)); }
  Color GetColor(int id) const { return props_.GetColor(id); }
  void SetTexture(std::string_view name, std::string texture) { props_.SetTexture(PropertyId(name), std::move(texture)); }
  std::string GetTexture(std::string_view name) const { return props_.GetTexture(PropertyId(name)); }
  bool HasProperty(std::string_view name) const { return props_.Has(PropertyId(name)); }
  // The main colour, property "_Color".
  Color GetMainColor() const;
  void SetMainColor(Color c);
  const PropertySet& Properties() const { return props_; }

 private:
  std::string name_, shader_;
  PropertySet props_;
};

// Per-renderer overrides: copied into the renderer by SetPropertyBlock, so later edits of the
// block only count once it is set again.
class MaterialPropertyBlock : public PropertySet {};

class MeshRenderer : public Component {
 public:
  const char* TypeName() const override { return "MeshRenderer"; }

  std::shared_ptr<Mesh> GetMesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

  // Shared materials: editing one edits every renderer that uses it.
  const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) { materials_ = std::move(m); }
  std::shared_ptr<Material> SharedMaterial(size_t index = 0) const;
  // Replaces (or appends at the end) the material in slot `index`.
  void SetSharedMaterial(std::shared_ptr<Material> m, size_t index = 0);
  // This renderer's own copy of the material in `index`, made from the shared one on first use,
  // so edits stay on this renderer. Null when the slot is empty.
  std::shared_ptr<Material> InstanceMaterial(size_t index = 0);

  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  const MaterialPropertyBlock& PropertyBlock() const { return block_; }
  // What the draw uses: the block's value when it has the property, else the material's.
  float EffectiveFloat(int id, size_t materialIndex = 0) const;
  Vec4 EffectiveVector(int id, size_t materialIndex = 0) const;
  Color EffectiveColor(int id, size_t materialIndex = 0) const;

  // World-space box of the mesh (a point at the object's position without a mesh).
  Bounds WorldBounds() const;
  // Active, enabled and with something to draw.
  bool IsDrawn() const { return IsActiveAndEnabled() && mesh_ != nullptr; }

 private:
  std::shared_ptr<Mesh> mesh_;
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> instanced_;
  MaterialPropertyBlock block_;
};

// Project-wide render-pipeline settings.
// A render-pipeline asset: the named settings one way of drawing uses. Assets are shared, like
// mixers, and keep their values across scene loads.
class RenderPipelineAsset {
 public:
  explicit RenderPipelineAsset(std::string name, float shadowDistance = 50.f);
  const std::string& Name() const { return name_; }
  // Metres from the camera within which shadows are drawn; negative is 0, not a number is ignored.
  float ShadowDistance() const { return shadowDistance_; }
  void SetShadowDistance(float distance);

 private:
  std::string name_;
  float shadowDistance_;
};

class RenderSettings {
 public:
  // The pipeline in use: one asset, or none (null) for the engine's default pipeline, whose
  // settings live here. An engine reset goes back to none.
  static void SetPipeline(std::shared_ptr<RenderPipelineAsset> pipeline);
  static const std::shared_ptr<RenderPipelineAsset>& Pipeline();
  // Shadow distance of the pipeline in use; the renderer reads this one.
  static float ShadowDistance();
  static void SetShadowDistance(float distance);
  static Color AmbientColor();
  static void SetAmbientColor(Color c);
  static Color ClearColor();
  static void SetClearColor(Color c);
};

}  // namespace engine
