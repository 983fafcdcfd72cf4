#include "engine/platform/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Render.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

// Sections: shaders; set-up; per-frame collection; meshes; particles; interface.

namespace engine::platform {
namespace {

// ---- shaders ----

// A soft key light with a wrapped falloff and a sky/ground ambient, so shaded sides stay
// coloured instead of going dark; a faint highlight gives painted surfaces some gloss. The
// meshes are flat-faced, so lighting per vertex looks the same as per pixel and keeps the
// fragment work (what a software rasteriser pays for) to one write.
const char* kLitVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec4 uColor;
uniform vec3 uAlbedo;
uniform float uGray;
uniform vec3 uSunDir;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uEye;
out vec4 vColor;
void main() {
  vec3 world = (uModel * vec4(aPos, 1.0)).xyz;
  vec3 n = normalize(uNormalMat * aNormal);
  vec4 base = aColor * uColor;
  vec3 c = base.rgb + uAlbedo;
  float lum = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(c, vec3(lum), clamp(uGray, 0.0, 1.0));
  float ndl = dot(n, uSunDir);
  float diffuse = clamp(ndl * 0.7 + 0.3, 0.0, 1.0);
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 v = normalize(uEye - world);
  float spec = pow(max(dot(n, normalize(uSunDir + v)), 0.0), 24.0) * 0.14 * step(0.0, ndl);
  vColor = vec4(c * (ambient + uSun * diffuse) + uSun * spec, base.a);
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

const char* kLitFs = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

const char* kParticleVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kParticleFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() {
  float d = length(vUv * 2.0 - 1.0);
  oColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.55, 1.0, d)));
}
)";

const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec4 aPosUv;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
void main() {
  vUv = aPosUv.zw;
  vColor = aColor;
  vLocal = aLocal;
  vShape = aShape;
  gl_Position = vec4(aPosUv.xy / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shapes are rounded rectangles by their distance field, anti-aliased over one pixel.
const char* kUiFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
uniform sampler2D uAtlas;
out vec4 oColor;
void main() {
  float a;
  if (vShape.w > 1.5) {
    // Sprites are uploaded premultiplied so filtering never darkens their edges.
    vec4 t = texture(uAtlas, vUv);
    oColor = vec4(t.rgb / max(t.a, 1e-4) * vColor.rgb, t.a * vColor.a);
    return;
  }
  if (vShape.w > 0.5) {
    a = texture(uAtlas, vUv).r;
  } else {
    vec2 q = abs(vLocal) - (vShape.xy - vShape.z);
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
    a = clamp(0.5 - dist, 0.0, 1.0);
  }
  oColor = vec4(vColor.rgb, vColor.a * a);
}
)";

GLuint Compile(GLenum kind, const char* source, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Upper 3x3 of the inverse transpose, so normals stay perpendicular under uneven scale.
std::array<float, 9> NormalMatrix(const Mat4& m) {
  float a = m.At(0, 0), b = m.At(0, 1), c = m.At(0, 2);
  float d = m.At(1, 0), e = m.At(1, 1), f = m.At(1, 2);
  float g = m.At(2, 0), h = m.At(2, 1), i = m.At(2, 2);
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  if (std::fabs(det) < 1e-12f) return {a, d, g, b, e, h, c, f, i};
  float k = 1.f / det;
  // Inverse transpose = cofactor matrix / det; stored column-major.
  float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
  float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
  return {A * k, B * k, C * k, D * k, E * k, F * k, G * k, H * k, I * k};
}

void SetColor3(GLint loc, Color c, float s = 1.f) { glUniform3f(loc, c.r * s, c.g * s, c.b * s); }

const int kColorId = Material::PropertyId("_Color");
const int kAlbedoId = Material::PropertyId("_Albedo");
const int kGrayId = Material::PropertyId("_GrayscaleIntensity");

// A property as drawn when it is set at all: the block's, else the first material's.
const MaterialValue* EffectiveValue(const MeshRenderer& r, int id) {
  if (const MaterialValue* v = r.PropertyBlock().Find(id)) return v;
  auto m = r.SharedMaterial(0);
  return m ? m->Properties().Find(id) : nullptr;
}

Color ColorOr(const MaterialValue* v, Color fallback) {
  if (!v) return fallback;
  if (auto* c = std::get_if<Color>(v)) return *c;
  if (auto* q = std::get_if<Vec4>(v)) return {q->x, q->y, q->z, q->w};
  return fallback;
}

}  // namespace

GLint GlRenderer::Program::U(const char* name) {
  auto it = uniforms.find(name);
  if (it != uniforms.end()) return it->second;
  GLint loc = glGetUniformLocation(id, name);
  uniforms.emplace(name, loc);
  return loc;
}

// ---- set-up ----

bool GlRenderer::Build(Program& p, const char* vs, const char* fs, const char* what) {
  std::string err;
  GLuint v = Compile(GL_VERTEX_SHADER, vs, err);
  GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, err) : 0;
  if (!v || !f) {
    error_ = std::string(what) + " shader: " + err;
    if (v) glDeleteShader(v);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, v);
  glAttachShader(p.id, f);
  glLinkProgram(p.id);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
    error_ = std::string(what) + " program: " + log;
    return false;
  }
  return true;
}

GlRenderer::GlRenderer() {
  ready_ = Build(lit_, kLitVs, kLitFs, "mesh") && Build(particle_, kParticleVs, kParticleFs, "particle") &&
           Build(ui_, kUiVs, kUiFs, "interface");
  if (!ready_) {
    Log::Error("Renderer: " + error_);
    return;
  }
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  const GLsizei ps = 9 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ps, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(5 * sizeof(float)));

  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  const GLsizei us = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, r)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, lx)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, hw)));
  glBindVertexArray(0);

  // Shapes sample nothing, but a texture must be bound; one white texel does.
  const unsigned char white = 255;
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  Engine::Get().AddSystem(this);
}

GlRenderer::~GlRenderer() {
  Engine::Get().RemoveSystem(this);
  for (auto& [mesh, gpu] : meshes_) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ibo);
  }
  for (GLuint* vao : {&particleVao_, &uiVao_})
    if (*vao) glDeleteVertexArrays(1, vao);
  for (GLuint* vbo : {&particleVbo_, &uiVbo_})
    if (*vbo) glDeleteBuffers(1, vbo);
  if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
  for (auto& [name, tex] : sprites_) glDeleteTextures(1, &tex.id);
  for (Program* p : {&lit_, &particle_, &ui_})
    if (p->id) glDeleteProgram(p->id);
}

// ---- per-frame collection ----

void GlRenderer::Collect() {
  renderers_.clear();
  effects_.clear();
  canvases_.clear();
  for (const auto& object : Engine::Get().Objects()) {
    if (!object->ActiveInHierarchy() || object->IsBeingDestroyed()) continue;
    for (const auto& c : object->Components()) {
      Component* comp = c.get();
      if (auto* r = dynamic_cast<MeshRenderer*>(comp)) {
        if (r->IsDrawn()) renderers_.push_back(r);
      } else if (auto* p = dynamic_cast<ParticleEffect*>(comp)) {
        if (p->IsActiveAndEnabled() && p->AliveCount() > 0) effects_.push_back(p);
      } else if (auto* cv = dynamic_cast<ui::Canvas*>(comp)) {
        if (cv->Enabled() && cv->IsRoot()) canvases_.push_back(cv);
      }
    }
  }
}

void GlRenderer::Draw() {
  if (!ready_) return;
  ++frames_;
  if (frames_ % 600 == 0) SweepMeshes();
  Collect();
  std::vector<Camera*> cameras = Camera::AllCameras();
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->Depth() < b->Depth(); });

  int w = Screen::Width(), h = Screen::Height();
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  if (cameras.empty()) {
    // Nothing looks at the world: the interface sits on the project's clear colour.
    Color c = RenderSettings::ClearColor();
    glClearColor(c.r, c.g, c.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (size_t i = 0; i < cameras.size(); ++i) DrawCamera(*cameras[i], i == 0);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  DrawInterface();
  glBindVertexArray(0);
}

// ---- meshes ----

const GlRenderer::GpuMesh* GlRenderer::Upload(const std::shared_ptr<Mesh>& mesh) {
  GpuMesh& gpu = meshes_[mesh.get()];
  // A cached entry is stale when its mesh died and another took its address, or was reshaped.
  bool fresh = gpu.vao && !gpu.owner.expired() && gpu.owner.lock() == mesh && gpu.vertexCount == mesh->vertices.size() &&
               gpu.indexCount == static_cast<GLsizei>(mesh->indices.size());
  if (fresh) return &gpu;
  if (!gpu.vao) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
  }
  gpu.owner = mesh;
  gpu.vertexCount = mesh->vertices.size();
  gpu.indexCount = static_cast<GLsizei>(mesh->indices.size());
  std::vector<float> data;
  data.reserve(gpu.vertexCount * 10);
  for (size_t i = 0; i < gpu.vertexCount; ++i) {
    Vec3 p = mesh->vertices[i];
    Vec3 n = i < mesh->normals.size() ? mesh->normals[i] : Vec3::Up();
    Color c = i < mesh->colors.size() ? mesh->colors[i] : Color::White();
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
  }
  // Indices past the vertex array would read outside the buffer: such a mesh draws nothing.
  for (uint32_t idx : mesh->indices)
    if (idx >= gpu.vertexCount) {
      Log::Warning("Renderer: mesh '" + mesh->name + "' has an index past its vertices and is not drawn");
      gpu.indexCount = 0;
      break;
    }
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = 10 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glBindVertexArray(0);
  return &gpu;
}

void GlRenderer::SweepMeshes() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlRenderer::DrawCamera(Camera& camera, bool first) {
  Rect px = camera.PixelRect();
  auto x = static_cast<GLint>(std::lround(px.x)), y = static_cast<GLint>(std::lround(px.y));
  auto w = static_cast<GLsizei>(std::lround(px.width)), h = static_cast<GLsizei>(std::lround(px.height));
  if (w <= 0 || h <= 0) return;
  glViewport(x, y, w, h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glDepthMask(GL_TRUE);
  // The first camera paints its background; later ones draw over it with fresh depth.
  if (first) {
    Color bg = camera.BackgroundColor();
    glClearColor(bg.r, bg.g, bg.b, 1.f);
  }
  glClear(first ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);

  Mat4 viewProj = camera.ProjectionMatrix() * camera.ViewMatrix();
  Vec3 eye = camera.GetTransform().Position();
  uint32_t mask = camera.CullingMask();

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Triangles wind clockwise seen from outside, and the view keeps that handedness on screen.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);

  glUseProgram(lit_.id);
  Vec3 sun = Vec3{-0.35f, 1.f, -0.55f}.Normalized();
  glUniform3f(lit_.U("uSunDir"), sun.x, sun.y, sun.z);
  glUniform3f(lit_.U("uSun"), 0.47f, 0.45f, 0.41f);
  Color amb = RenderSettings::AmbientColor();
  SetColor3(lit_.U("uSky"), {amb.r * 0.95f + 0.08f, amb.g * 0.95f + 0.1f, amb.b * 0.95f + 0.16f, 1}, 1.f);
  SetColor3(lit_.U("uGround"), amb, 0.78f);
  glUniform3f(lit_.U("uEye"), eye.x, eye.y, eye.z);

  transparent_.clear();
  for (MeshRenderer* r : renderers_) {
    if (!(mask & (1u << r->GetObject().Layer()))) continue;
    Bounds b = r->WorldBounds();
    if (!camera.IsVisible(b)) continue;
    if (ColorOr(EffectiveValue(*r, kColorId), Color::White()).a < 0.999f) {
      transparent_.push_back({r, (b.center - eye).SqrLength()});
      continue;
    }
    DrawRenderer(*r, viewProj);
  }
  if (!transparent_.empty()) {
    std::sort(transparent_.begin(), transparent_.end(),
              [](const Transparent& a, const Transparent& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Transparent& t : transparent_) DrawRenderer(*t.renderer, viewProj);
    glDepthMask(GL_TRUE);
  }
  DrawParticles(camera, viewProj);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

void GlRenderer::DrawRenderer(MeshRenderer& r, const Mat4& viewProj) {
  std::shared_ptr<Mesh> mesh = r.GetMesh();
  if (!mesh || mesh->indices.empty()) return;
  const GpuMesh* gpu = Upload(mesh);
  if (gpu->indexCount == 0) return;
  Mat4 model = Mat4::World(r.GetTransform());
  Mat4 mvp = viewProj * model;
  glUniformMatrix4fv(lit_.U("uMvp"), 1, GL_FALSE, mvp.m.data());
  glUniformMatrix4fv(lit_.U("uModel"), 1, GL_FALSE, model.m.data());
  glUniformMatrix3fv(lit_.U("uNormalMat"), 1, GL_FALSE, NormalMatrix(model).data());
  Color c = ColorOr(EffectiveValue(r, kColorId), Color::White());
  glUniform4f(lit_.U("uColor"), c.r, c.g, c.b, c.a);
  SetColor3(lit_.U("uAlbedo"), ColorOr(EffectiveValue(r, kAlbedoId), Color::Black()));
  glUniform1f(lit_.U("uGray"), r.EffectiveFloat(kGrayId));
  // A mirrored object turns its triangles' winding over.
  Vec3 ax{model.At(0, 0), model.At(1, 0), model.At(2, 0)}, ay{model.At(0, 1), model.At(1, 1), model.At(2, 1)},
      az{model.At(0, 2), model.At(1, 2), model.At(2, 2)};
  bool mirrored = Dot(Cross(ax, ay), az) < 0;
  if (mirrored) glFrontFace(GL_CCW);
  glBindVertexArray(gpu->vao);
  glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
  if (mirrored) glFrontFace(GL_CW);
}

// ---- particles ----

void GlRenderer::DrawParticles(Camera& camera, const Mat4& viewProj) {
  particleVerts_.clear();
  const Transform& ct = camera.GetTransform();
  Vec3 right = ct.Right(), up = ct.Up();
  uint32_t mask = camera.CullingMask();
  for (ParticleEffect* e : effects_) {
    if (!(mask & (1u << e->GetObject().Layer()))) continue;
    bool local = !e->settings.worldSpace;
    Mat4 world = local ? Mat4::World(e->GetTransform()) : Mat4::Identity();
    for (const Particle& p : e->Particles()) {
      Vec3 c = local ? world.MultiplyPoint(p.position) : p.position;
      float h = p.size * 0.5f;
      Vec3 rx = right * h, uy = up * h;
      const Vec3 corners[4] = {c - rx - uy, c - rx + uy, c + rx + uy, c + rx - uy};
      const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      for (int k : {0, 1, 2, 0, 2, 3})
        particleVerts_.insert(particleVerts_.end(), {corners[k].x, corners[k].y, corners[k].z, uv[k][0], uv[k][1],
                                                     p.color.r, p.color.g, p.color.b, p.color.a});
    }
  }
  if (particleVerts_.empty()) return;
  glUseProgram(particle_.id);
  glUniformMatrix4fv(particle_.U("uViewProj"), 1, GL_FALSE, viewProj.m.data());
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVerts_.size() * sizeof(float)), particleVerts_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVerts_.size() / 9));
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// ---- interface ----

namespace {

struct UiState {
  float alpha = 1;
  int sortOrder = 0;
  Camera* camera = nullptr;  // projects a world-space canvas
  bool world = false;
};

struct UiItem {
  ui::Graphic* graphic;
  float alpha;
  int sortOrder;
  Camera* camera;
  bool world;
};

void Gather(SceneObject& o, UiState st, std::vector<UiItem>& out) {
  if (!o.ActiveInHierarchy()) return;
  if (auto* c = o.GetComponent<ui::Canvas>()) {
    if (!c->Enabled()) return;
    if (c->OverrideSorting()) st.sortOrder = c->SortOrder();
  }
  if (auto* g = o.GetComponent<ui::CanvasGroup>(); g && g->Enabled())
    st.alpha = g->IgnoreParentGroups() ? g->Alpha() : st.alpha * g->Alpha();
  if (st.alpha <= 0) return;
  if (auto* gr = o.GetComponent<ui::Graphic>(); gr && gr->IsActiveAndEnabled())
    out.push_back({gr, st.alpha, st.sortOrder, st.camera, st.world});
  for (Transform* child : o.GetTransform().Children()) Gather(child->Object(), st, out);
}

// Canvas corners on the screen: a screen canvas's world units are pixels already.
bool ScreenCorners(ui::RectTransform& rt, const UiItem& item, Vec2 out[4]) {
  Vec3 c[4];
  rt.WorldCorners(c);
  for (int i = 0; i < 4; ++i) {
    if (item.world) {
      if (!item.camera) return false;
      Vec3 s = item.camera->WorldToScreenPoint(c[i]);
      if (s.z <= 0) return false;
      out[i] = {s.x, s.y};
    } else {
      out[i] = {c[i].x, c[i].y};
    }
  }
  return true;
}

}  // namespace

void GlRenderer::DrawInterface() {
  if (canvases_.empty()) return;
  // Canvases in the world or before a camera come first; overlays cover everything.
  std::stable_sort(canvases_.begin(), canvases_.end(), [](ui::Canvas* a, ui::Canvas* b) {
    bool ao = a->Mode() == ui::RenderMode::ScreenSpaceOverlay, bo = b->Mode() == ui::RenderMode::ScreenSpaceOverlay;
    if (ao != bo) return !ao;
    return a->SortOrder() != b->SortOrder() ? a->SortOrder() < b->SortOrder() : a->Serial() < b->Serial();
  });
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(ui_.id);
  glUniform2f(ui_.U("uScreen"), static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
  glUniform1i(ui_.U("uAtlas"), 0);
  glActiveTexture(GL_TEXTURE0);
  uiTexture_ = whiteTexture_;
  glBindTexture(GL_TEXTURE_2D, uiTexture_);
  glBindVertexArray(uiVao_);
  uiVerts_.clear();
  for (ui::Canvas* c : canvases_) DrawCanvas(*c);
  FlushUi();
  glDisable(GL_BLEND);
}

const GlRenderer::SpriteTex* GlRenderer::SpriteTexture(const std::string& name) {
  auto pixels = ui::Sprites::Get(name);
  if (!pixels) return nullptr;
  SpriteTex& tex = sprites_[name];
  if (tex.id && tex.serial == pixels->serial) return &tex;
  if (!tex.id) glGenTextures(1, &tex.id);
  tex.serial = pixels->serial;
  tex.width = pixels->width;
  tex.height = pixels->height;
  tex.border = pixels->border;
  std::vector<uint8_t> pre(pixels->rgba.size());
  for (size_t i = 0; i + 3 < pre.size(); i += 4) {
    unsigned a = pixels->rgba[i + 3];
    for (size_t c = 0; c < 3; ++c) pre[i + c] = static_cast<uint8_t>((pixels->rgba[i + c] * a + 127) / 255);
    pre[i + 3] = static_cast<uint8_t>(a);
  }
  glBindTexture(GL_TEXTURE_2D, tex.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels->width, pixels->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pre.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The caller binds what it draws with; the texture unit's binding is its to restore.
  glBindTexture(GL_TEXTURE_2D, uiTexture_);
  return &tex;
}

void GlRenderer::FlushUi() {
  if (uiVerts_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts_.size() * sizeof(UiVertex)), uiVerts_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiVerts_.size()));
  uiVerts_.clear();
}

void GlRenderer::DrawCanvas(ui::Canvas& canvas) {
  canvas.ApplyScreenLayout();
  UiState st;
  st.sortOrder = canvas.SortOrder();
  st.world = !canvas.IsScreenSpace();
  st.camera = st.world ? canvas.WorldCamera() : nullptr;
  std::vector<UiItem> items;
  Gather(canvas.GetObject(), st, items);
  // Nested canvases with their own sort order move their elements above or below the rest.
  std::stable_sort(items.begin(), items.end(), [](const UiItem& a, const UiItem& b) { return a.sortOrder < b.sortOrder; });

  auto useTexture = [&](GLuint tex) {
    if (tex == uiTexture_) return;
    FlushUi();
    uiTexture_ = tex;
    glBindTexture(GL_TEXTURE_2D, tex);
  };
  auto screenW = static_cast<float>(Screen::Width());
  for (const UiItem& item : items) {
    ui::RectTransform* rt = item.graphic->Rect();
    if (!rt) continue;
    Vec2 q[4];  // bottom-left, top-left, top-right, bottom-right
    if (!ScreenCorners(*rt, item, q)) continue;
    Vec2 ex = q[3] - q[0], ey = q[1] - q[0];
    float wpx = ex.Length(), hpx = ey.Length();
    if (wpx < 0.5f || hpx < 0.5f) continue;
    Color color = item.graphic->GetColor();
    color.a *= item.alpha;
    if (color.a <= 0.002f) continue;

    if (auto* img = dynamic_cast<ui::Image*>(item.graphic)) {
      float fill = img->FillAmount();
      if (fill <= 0) continue;
      // Rounded corners read as buttons and panels; a bar across the whole screen stays square.
      float radius = wpx >= screenW * 0.98f ? 0.f : std::min(std::min(wpx, hpx) * 0.22f, 36.f * rt->GetTransform().LossyScale().x);
      float hw = wpx * 0.5f, hh = hpx * 0.5f;
      Vec2 fx = ex * fill;
      const Vec2 corners[4] = {q[0], q[0] + ey, q[0] + ey + fx, q[0] + fx};
      const Vec2 local[4] = {{-hw, -hh}, {-hw, hh}, {-hw + wpx * fill, hh}, {-hw + wpx * fill, -hh}};
      if (const SpriteTex* tex = img->Sprite().empty() ? nullptr : SpriteTexture(img->Sprite())) {
        useTexture(tex->id);
        // Rows of the picture run from the top (v = 0); the rect's corners from the bottom-left.
        // A nine-slice sprite keeps its border pixels at their size and stretches the middle.
        float xs[4] = {0, wpx, wpx, wpx}, us[4] = {0, 1, 1, 1}, ys[4] = {0, hpx, hpx, hpx}, vs[4] = {1, 0, 0, 0};
        int cells = 1;
        if (tex->border > 0 && fill >= 1) {
          float scale = rt->GetTransform().LossyScale().x;
          float bx = std::min(static_cast<float>(tex->border) * scale, wpx * 0.5f);
          float by = std::min(static_cast<float>(tex->border) * scale, hpx * 0.5f);
          float bu = static_cast<float>(tex->border) / static_cast<float>(tex->width);
          float bv = static_cast<float>(tex->border) / static_cast<float>(tex->height);
          const float x4[4] = {0, bx, wpx - bx, wpx}, u4[4] = {0, bu, 1 - bu, 1};
          const float y4[4] = {0, by, hpx - by, hpx}, v4[4] = {1, 1 - bv, bv, 0};
          std::copy(x4, x4 + 4, xs), std::copy(u4, u4 + 4, us), std::copy(y4, y4 + 4, ys), std::copy(v4, v4 + 4, vs);
          cells = 3;
        } else {
          xs[1] = wpx * fill;
          us[1] = fill;
        }
        Vec2 ux = ex / wpx, uy = ey / hpx;
        for (int j = 0; j < cells; ++j)
          for (int i = 0; i < cells; ++i) {
            const float cx[4] = {xs[i], xs[i], xs[i + 1], xs[i + 1]}, cy[4] = {ys[j], ys[j + 1], ys[j + 1], ys[j]};
            const float cu[4] = {us[i], us[i], us[i + 1], us[i + 1]}, cv[4] = {vs[j], vs[j + 1], vs[j + 1], vs[j]};
            for (int k : {0, 1, 2, 0, 2, 3}) {
              Vec2 p = q[0] + ux * cx[k] + uy * cy[k];
              uiVerts_.push_back({p.x, p.y, cu[k], cv[k], color.r, color.g, color.b, color.a, 0, 0, 0, 0, 0, 2});
            }
          }
        continue;
      }
      useTexture(whiteTexture_);
      for (int k : {0, 1, 2, 0, 2, 3})
        uiVerts_.push_back({corners[k].x, corners[k].y, 0, 0, color.r, color.g, color.b, color.a, local[k].x, local[k].y,
                            hw, hh, radius, 0});
      continue;
    }
    auto* text = dynamic_cast<ui::Text*>(item.graphic);
    if (!text || text->GetText().empty()) continue;
    Vec2 localSize = rt->Size();
    float unitsToPixels = localSize.x > 0 ? wpx / localSize.x : 1.f;
    float pixelSize = static_cast<float>(text->FontSize()) * unitsToPixels;
    if (pixelSize < 2.f) continue;
    const GlyphAtlas* atlas = fonts_.Atlas(text->Font(), text->Bold(), pixelSize);
    if (!atlas) continue;
    glyphs_.clear();
    LayoutText(*atlas, text->GetText(), pixelSize / atlas->PixelSize(), wpx, hpx, text->Alignment(), glyphs_);
    if (glyphs_.empty()) continue;
    useTexture(atlas->Texture());
    Vec2 ux = ex / wpx, uy = ey / hpx;
    for (const GlyphQuad& g : glyphs_) {
      const Vec2 box[4] = {{g.x0, g.y0}, {g.x0, g.y1}, {g.x1, g.y1}, {g.x1, g.y0}};
      const Vec2 uv[4] = {{g.u0, g.v0}, {g.u0, g.v1}, {g.u1, g.v1}, {g.u1, g.v0}};
      for (int k : {0, 1, 2, 0, 2, 3}) {
        Vec2 p = q[0] + ux * box[k].x + uy * box[k].y;
        uiVerts_.push_back({p.x, p.y, uv[k].x, uv[k].y, color.r, color.g, color.b, color.a, 0, 0, 0, 0, 0, 1});
      }
    }
  }
}

}  // namespace engine::platform
