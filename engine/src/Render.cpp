/*
 * Holds the data a renderer works from: meshes and their builders, materials with properties, the
 * renderer component that joins them, and global settings. Property names become small integer ids
 * once, and values are then found by id. A renderer looks in its own property block first and in
 * the material second. Materials stay shared until a renderer asks for an instance, which clones
 * them for that slot. Settings live in one process-wide object, where a pipeline asset, when set,
 * takes over the shadow distance.
 */
#include "engine/Render.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Reset.h"
#include "engine/SceneObject.h"

namespace engine {

// Has to be called again after vertices are edited directly, since bounds is a stored copy. An
// empty mesh gets default bounds.
void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = {};
    return;
  }
  // Starts at the first vertex, not at the origin: for vertices with x from 10 to 12, a default
  // box would wrongly stretch from 0 to 12.
  bounds = {vertices.front(), {}};
  for (Vec3 v : vertices) bounds.Encapsulate(v);
}

void Mesh::Append(const Mesh& other, const Mat4& m) {
  // Taken before anything is added, because the other mesh counts its indices from 0. With 24
  // vertices already here, its index 2 becomes 26.
  auto base = static_cast<uint32_t>(vertices.size());
  for (size_t i = 0; i < other.vertices.size(); ++i) {
    vertices.push_back(m.MultiplyPoint(other.vertices[i]));
    // Missing normals become up and missing colours white, so each added vertex gets one of both.
    // Normals are renormalized because scale in the matrix changes their length.
    normals.push_back(i < other.normals.size() ? m.MultiplyVector(other.normals[i]).Normalized() : Vec3::Up());
    colors.push_back(i < other.colors.size() ? other.colors[i] : Color::White());
  }
  for (uint32_t i : other.indices) indices.push_back(base + i);
  RecalculateBounds();
}

namespace {

// One quad: corners in order around the face, seen from outside clockwise.
void AddQuad(Mesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal, Color color) {
  // Each quad gets four vertices of its own, even where it touches another one, because a shared
  // corner could hold only one normal and the edge would look rounded.
  auto base = static_cast<uint32_t>(mesh.vertices.size());
  for (Vec3 v : {a, b, c, d}) {
    mesh.vertices.push_back(v);
    mesh.normals.push_back(normal);
    mesh.colors.push_back(color);
  }
  // Two triangles, a-b-c and a-c-d, that keep the turning direction of the corners.
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
}

}  // namespace

namespace Meshes {

std::shared_ptr<Mesh> Box(Vec3 size, Color color, std::string name) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = std::move(name);
  Vec3 h = size * 0.5f;
  // Each face: normal n, and two in-face axes u, v with u x v = n seen in this frame.
  struct Face {
    Vec3 n, u, v;
  };
  const Face faces[] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
  for (const Face& f : faces) {
    // c is the middle of the face, u and v are half its edges. For size (2, 4, 6) the +x face has
    // c = (1, 0, 0), u = (0, 0, 3), v = (0, 2, 0), so its first corner is (1, -2, -3).
    Vec3 c = Scale(f.n, h), u = Scale(f.u, h), v = Scale(f.v, h);
    AddQuad(*mesh, c - u - v, c - u + v, c + u + v, c + u - v, f.n, color);
  }
  mesh->RecalculateBounds();
  return mesh;
}

// Centred on the origin at height 0, with a single quad facing up; the underside has no triangles.
std::shared_ptr<Mesh> Plane(float width, float depth, Color color, std::string name) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = std::move(name);
  float x = width * 0.5f, z = depth * 0.5f;
  AddQuad(*mesh, {-x, 0, -z}, {-x, 0, z}, {x, 0, z}, {x, 0, -z}, Vec3::Up(), color);
  mesh->RecalculateBounds();
  return mesh;
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments, Color color, std::string name) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = std::move(name);
  // Fewer than three sides enclose no volume, and zero would divide by zero in rim.
  segments = std::max(segments, 3);
  float h = height * 0.5f;
  // Starts on +z and turns towards +x: with 4 segments, rim(0) is (0, 0, radius) and rim(1) is
  // (radius, 0, 0). The last side asks for rim(segments), a full turn, which closes the ring up to
  // rounding.
  auto rim = [&](int i) {
    float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    return Vec3{std::sin(a) * radius, 0, std::cos(a) * radius};
  };
  for (int i = 0; i < segments; ++i) {
    Vec3 p0 = rim(i), p1 = rim(i + 1);
    // The direction through the middle of the side, used for all four corners, so each side is
    // shaded flat.
    Vec3 n = ((p0 + p1) * 0.5f).Normalized();
    // The rim runs clockwise seen from above, so each face lists its corners against that turn.
    AddQuad(*mesh, p0 + Vec3{0, -h, 0}, p1 + Vec3{0, -h, 0}, p1 + Vec3{0, h, 0}, p0 + Vec3{0, h, 0}, n, color);
    // Caps as fans of one triangle per side (a degenerate fourth corner at the centre).
    AddQuad(*mesh, {0, h, 0}, p0 + Vec3{0, h, 0}, p1 + Vec3{0, h, 0}, {0, h, 0}, Vec3::Up(), color);
    // p1 and p0 are swapped compared with the top cap, because this face is seen from below.
    AddQuad(*mesh, {0, -h, 0}, p1 + Vec3{0, -h, 0}, p0 + Vec3{0, -h, 0}, {0, -h, 0}, -Vec3::Up(), color);
  }
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace Meshes

// ---- properties ----

void PropertySet::Set(int id, MaterialValue v) {
  // A linear search that keeps one entry per id. The new value may have another type than the old
  // one.
  for (auto& [key, value] : entries_)
    if (key == id) {
      value = std::move(v);
      return;
    }
  entries_.emplace_back(id, std::move(v));
}

// Points into the stored entries, so it should not be kept across a Set.
const MaterialValue* PropertySet::Find(int id) const {
  for (auto& [key, value] : entries_)
    if (key == id) return &value;
  return nullptr;
}

// The fallback covers a missing id and a value of another type alike: a Color is not read as a
// Vec4 or the reverse.
float PropertySet::GetFloat(int id, float fallback) const {
  const MaterialValue* v = Find(id);
  return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : fallback;
}

Vec4 PropertySet::GetVector(int id, Vec4 fallback) const {
  const MaterialValue* v = Find(id);
  return v && std::holds_alternative<Vec4>(*v) ? std::get<Vec4>(*v) : fallback;
}

Color PropertySet::GetColor(int id, Color fallback) const {
  const MaterialValue* v = Find(id);
  return v && std::holds_alternative<Color>(*v) ? std::get<Color>(*v) : fallback;
}

std::string PropertySet::GetTexture(int id) const {
  const MaterialValue* v = Find(id);
  return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string();
}

namespace {

// The id is the position in names, and ids maps back to it, so both must grow together. Nothing is
// ever removed, which keeps an id valid for the whole run.
struct PropertyNames {
  std::map<std::string, int, std::less<>> ids;
  std::vector<std::string> names;
};

PropertyNames& Names() {
  static PropertyNames n;
  return n;
}

}  // namespace

// Ids follow the order of first use (0, 1, 2, ...), which can differ between runs, so store the
// name and not the id.
int Material::PropertyId(std::string_view name) {
  PropertyNames& n = Names();
  if (auto it = n.ids.find(name); it != n.ids.end()) return it->second;
  int id = static_cast<int>(n.names.size());
  n.names.emplace_back(name);
  n.ids.emplace(std::string(name), id);
  return id;
}

// An unknown id gives an empty string. A later PropertyId call that adds a name can move the
// strings, so copy the result if it has to last.
const std::string& Material::PropertyName(int id) {
  static const std::string none;
  auto& names = Names().names;
  return id >= 0 && static_cast<size_t>(id) < names.size() ? names[static_cast<size_t>(id)] : none;
}

Material::Material(std::string name, std::string shader) : name_(std::move(name)), shader_(std::move(shader)) {}

Color Material::GetMainColor() const {
  // Looked up once and remembered, which holds because ids never change during a run.
  static const int id = PropertyId("_Color");
  return props_.GetColor(id);
}

void Material::SetMainColor(Color c) {
  static const int id = PropertyId("_Color");
  props_.SetColor(id, c);
}

// ---- renderer ----

std::shared_ptr<Material> MeshRenderer::SharedMaterial(size_t index) const {
  return index < materials_.size() ? materials_[index] : nullptr;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m, size_t index) {
  if (index >= materials_.size()) {
    materials_.push_back(std::move(m));
    instanced_.resize(materials_.size(), false);
    return;
  }
  materials_[index] = std::move(m);
  // The slot now holds a shared material again, so InstanceMaterial must clone before handing it
  // out for edits.
  if (index < instanced_.size()) instanced_[index] = false;
}

// The first call for a slot replaces its material with a clone, later calls return that same
// clone, so edits do not reach other renderers using the original.
std::shared_ptr<Material> MeshRenderer::InstanceMaterial(size_t index) {
  if (index >= materials_.size() || !materials_[index]) return nullptr;
  instanced_.resize(materials_.size(), false);
  if (!instanced_[index]) {
    materials_[index] = materials_[index]->Clone();
    instanced_[index] = true;
  }
  return materials_[index];
}

float MeshRenderer::EffectiveFloat(int id, size_t materialIndex) const {
  // The block wins over the material. With neither, the result is zero here and in
  // EffectiveVector, but white in EffectiveColor.
  if (block_.Has(id)) return block_.GetFloat(id);
  auto m = SharedMaterial(materialIndex);
  return m ? m->GetFloat(id) : 0.f;
}

Vec4 MeshRenderer::EffectiveVector(int id, size_t materialIndex) const {
  if (block_.Has(id)) return block_.GetVector(id);
  auto m = SharedMaterial(materialIndex);
  return m ? m->GetVector(id) : Vec4{};
}

Color MeshRenderer::EffectiveColor(int id, size_t materialIndex) const {
  if (block_.Has(id)) return block_.GetColor(id);
  auto m = SharedMaterial(materialIndex);
  return m ? m->GetColor(id) : Color::White();
}

Bounds MeshRenderer::WorldBounds() const {
  Mat4 world = Mat4::World(GetTransform());
  // Without a mesh, the result is a box of zero size at the object's position.
  if (!mesh_) return {world.MultiplyPoint({}), {}};
  return mesh_->bounds.Transformed(world);
}

// ---- settings ----

namespace {

struct Settings {
  float shadowDistance = 50.f;  // of the default pipeline
  std::shared_ptr<RenderPipelineAsset> pipeline;
  Color ambient{0.45f, 0.47f, 0.52f, 1.f};
  Color clear{0.53f, 0.76f, 0.92f, 1.f};
};

Settings& RS() {
  static Settings s;
  // Created with the first use of the settings; its function restores the defaults above and lets
  // go of the pipeline.
  static const ResetHook resetHook{[] { RS() = Settings{}; }};
  return s;
}

// NaN needs its own test because it would pass the comparison below. NaN keeps the previous value,
// and -5 becomes 0.
float CheckedShadowDistance(float d, float previous) {
  if (std::isnan(d)) return previous;
  return d < 0 ? 0 : d;
}

}  // namespace

// There is no previous distance yet, so NaN falls back to 50, the same as the default in Settings.
RenderPipelineAsset::RenderPipelineAsset(std::string name, float shadowDistance)
    : name_(std::move(name)), shadowDistance_(CheckedShadowDistance(shadowDistance, 50.f)) {}
void RenderPipelineAsset::SetShadowDistance(float d) { shadowDistance_ = CheckedShadowDistance(d, shadowDistance_); }

void RenderSettings::SetPipeline(std::shared_ptr<RenderPipelineAsset> pipeline) { RS().pipeline = std::move(pipeline); }
const std::shared_ptr<RenderPipelineAsset>& RenderSettings::Pipeline() { return RS().pipeline; }
// A pipeline hides the distance in Settings without changing it, so that value returns once the
// pipeline is set to null.
float RenderSettings::ShadowDistance() {
  const Settings& s = RS();
  return s.pipeline ? s.pipeline->ShadowDistance() : s.shadowDistance;
}
void RenderSettings::SetShadowDistance(float d) {
  Settings& s = RS();
  // Changes the asset itself, so other holders of it see the new distance, and restoring the
  // default settings does not undo it.
  if (s.pipeline) s.pipeline->SetShadowDistance(d);
  else s.shadowDistance = CheckedShadowDistance(d, s.shadowDistance);
}
Color RenderSettings::AmbientColor() { return RS().ambient; }
void RenderSettings::SetAmbientColor(Color c) { RS().ambient = c; }
Color RenderSettings::ClearColor() { return RS().clear; }
void RenderSettings::SetClearColor(Color c) { RS().clear = c; }

}  // namespace engine
