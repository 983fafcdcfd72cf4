#include "engine/platform/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Render.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

// Sections: shaders; set-up; warm-up; per-frame collection; meshes; shadows; particles; interface.

namespace engine::platform {
namespace {

// Towards the sun: above, a little to the left and behind the usual camera.
const Vec3 kSun = Vec3{-0.35f, 1.f, -0.55f}.Normalized();
// Glyph atlases baked ahead up to this size (bold ones further, see WarmUp): the large ones
// cost megabytes each, and only titles use them.
constexpr float kWarmGlyphPixels = 64.f;
// A mesh with a lighter stand-in draws it while its bounds' radius spans fewer pixels than this.
constexpr float kLodPixels = 40.f;

// ---- shaders ----

// A soft key light with a wrapped falloff and a sky/ground ambient, so shaded sides stay
// coloured instead of going dark; a faint highlight gives painted surfaces some gloss. The
// meshes are flat-faced, so lighting per vertex looks the same as per pixel and keeps the
// fragment work (what a software rasteriser pays for) to one write.
const char* kLitVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
// Per instance: where it stands, how its normals turn, "_Color", and "_Albedo" with the grey.
layout(location = 3) in mat4 iModel;
layout(location = 7) in mat3 iNormalMat;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iAlbedoGray;
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uEye;
out vec4 vColor;
void main() {
  vec4 world = iModel * vec4(aPos, 1.0);
  vec3 n = normalize(iNormalMat * aNormal);
  // A vertex's alpha is how much "_Color" paints it: 1 but on the parts of a painted mesh that
  // keep their own colour (a car's glass, tyres and lights). The instance's alpha is the mesh's.
  vec4 base = vec4(aColor.rgb * mix(vec3(1.0), iColor.rgb, aColor.a), iColor.a);
  vec3 c = base.rgb + iAlbedoGray.rgb;
  float lum = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(c, vec3(lum), clamp(iAlbedoGray.a, 0.0, 1.0));
  float ndl = dot(n, uSunDir);
  float diffuse = clamp(ndl * 0.7 + 0.3, 0.0, 1.0);
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 v = normalize(uEye - world.xyz);
  float gloss = pow(max(dot(n, normalize(uSunDir + v)), 0.0), 24.0) * 0.14 * step(0.0, ndl);
  vColor = vec4(c * (ambient + uSun * diffuse) + uSun * gloss, base.a);
  gl_Position = uViewProj * world;
}
)";

const char* kLitFs = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// The parking pattern: the lit colour with painted bays ("_LineColor" lines, three bays per
// tile, "_Tiling" tiles across the piece's local x and z) that fade out as "_BlendCoef" goes
// from 0 (pattern) to 1 (clear).
const char* kPatternVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
uniform mat3 uNormalMat;
uniform vec4 uColor;
uniform vec3 uSunDir;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec4 uTiling;
out vec4 vBase;
out vec3 vLight;
out vec2 vUv;
void main() {
  vec3 n = normalize(uNormalMat * aNormal);
  vBase = aColor * uColor;
  float diffuse = clamp(dot(n, uSunDir) * 0.7 + 0.3, 0.0, 1.0);
  vLight = mix(uGround, uSky, n.y * 0.5 + 0.5) + uSun * diffuse;
  vUv = aPos.xz * uTiling.xy;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

const char* kPatternFs = R"(#version 300 es
precision highp float;
in vec4 vBase;
in vec3 vLight;
in vec2 vUv;
uniform vec4 uLineColor;
uniform float uBlend;
out vec4 oColor;
float Line(float coord, float halfWidth) {
  float d = abs(coord - floor(coord + 0.5));
  float aa = max(fwidth(coord), 1e-4);
  return 1.0 - smoothstep(halfWidth - aa, halfWidth + aa, d);
}
void main() {
  float bays = Line(vUv.x * 3.0, 0.035);
  float ends = Line(vUv.y, 0.03);
  float mask = max(bays, ends) * uLineColor.a * (1.0 - clamp(uBlend, 0.0, 1.0));
  vec3 c = mix(vBase.rgb, uLineColor.rgb, mask);
  oColor = vec4(c * vLight, vBase.a);
}
)";

// Shadows: each caster (or the simpler outline its mesh names for shadows) flattened along the
// sun onto the ground plane, one dark layer (the stencil keeps overlapping triangles from
// darkening twice); what lies on the ground casts none. Casters of one mesh draw together.
// Every vertex knows the other corners of its triangle, so a triangle lying wholly on the ground
// goes as a whole: the fragment shader then never discards, and the depth and stencil tests can
// turn pixels away before any shading.
const char* kShadowVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aCornerB;
layout(location = 12) in vec3 aCornerC;
layout(location = 3) in mat4 iModel;
layout(location = 7) in mat3 iNormalMat;
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform float uPlane;
void main() {
  vec4 w = iModel * vec4(aPos, 1.0);
  float height = w.y - uPlane;
  float top = max(height, max((iModel * vec4(aCornerB, 1.0)).y, (iModel * vec4(aCornerC, 1.0)).y) - uPlane);
  w.xz -= uSunDir.xz * (height / max(uSunDir.y, 0.1));
  w.y = uPlane;
  gl_Position = uViewProj * w;
  // The sides of a shape outline its shadow; faces that look up or down would only fill it in
  // again under the shape (or cover themselves on the ground). Sent out of view they cost
  // nothing: faces of the low-poly meshes have vertices of their own.
  if (abs(normalize(iNormalMat * aNormal).y) > 0.7 || top < 0.03) gl_Position = vec4(0.0, 0.0, -2.0, 1.0);
}
)";

const char* kShadowFs = R"(#version 300 es
precision mediump float;
uniform vec4 uShadow;
out vec4 oColor;
void main() { oColor = uShadow; }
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
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec3 aShape;
uniform vec2 uScreen;
uniform mat4 uViewProj;
uniform float uWorld;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec3 vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vShape = aShape;
  // Screen canvases give pixels; world canvases give points in the world.
  gl_Position = uWorld > 0.5 ? uViewProj * vec4(aPos, 1.0) : vec4(aPos.xy / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One source for the interface's programs, chosen by KIND (follows the version line): a program
// does only its own kind's work, which a software rasteriser pays for on every pixel. Colours
// come out premultiplied by their alpha, as the sprites are stored. Shapes are rounded
// rectangles by their distance field, anti-aliased over one pixel (measured on the screen, so
// tilted world canvases stay crisp).
const char* kUiFs = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec3 vShape;
uniform sampler2D uAtlas;
out vec4 oColor;
void main() {
#if KIND == 2
  // Sprites are uploaded premultiplied so filtering never darkens their edges.
  oColor = texture(uAtlas, vUv) * vec4(vColor.rgb * vColor.a, vColor.a);
#elif KIND == 1
  float a = vColor.a * texture(uAtlas, vUv).r;
  oColor = vec4(vColor.rgb * a, a);
#else
  vec2 q = abs(vLocal) - (vShape.xy - vShape.z);
  float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
  float a = vColor.a * clamp(0.5 - dist / max(fwidth(dist), 1e-3), 0.0, 1.0);
  oColor = vec4(vColor.rgb * a, a);
#endif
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
const int kTilingId = Material::PropertyId("_Tiling");
const int kBlendId = Material::PropertyId("_BlendCoef");
const int kLineColorId = Material::PropertyId("_LineColor");
constexpr const char* kPatternShader = "ParkingPattern";
const int kAlbedoId = Material::PropertyId("_Albedo");
const int kGrayId = Material::PropertyId("_GrayscaleIntensity");

// A property as drawn when it is set at all: the block's, else the first material's.
const MaterialValue* EffectiveValue(const MeshRenderer& r, int id) {
  if (const MaterialValue* v = r.PropertyBlock().Find(id)) return v;
  auto m = r.SharedMaterial(0);
  return m ? m->Properties().Find(id) : nullptr;
}

// A triangle (from index t) with two corners in one place, as the fans of the builders' caps and
// cones end: it covers no pixel, so it is left out of what the driver shades and sets up.
bool Degenerate(const Mesh& mesh, size_t t) {
  const Vec3 a = mesh.vertices[mesh.indices[t]], b = mesh.vertices[mesh.indices[t + 1]], c = mesh.vertices[mesh.indices[t + 2]];
  auto same = [](Vec3 p, Vec3 q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
  return same(a, b) || same(b, c) || same(a, c);
}

// Whether a model matrix (by columns) keeps its mesh's up along the world's up, turned about it
// and scaled: faces flat in the mesh are flat in the world.
bool Upright(const float* m) {
  auto length = [m](int column) { return std::sqrt(m[column * 4] * m[column * 4] + m[column * 4 + 1] * m[column * 4 + 1] +
                                                   m[column * 4 + 2] * m[column * 4 + 2]); };
  constexpr float kSlack = 1e-3f;
  return std::fabs(m[1]) <= kSlack * length(0) && std::fabs(m[9]) <= kSlack * length(2) &&
         std::fabs(m[4]) <= kSlack * length(1) && std::fabs(m[6]) <= kSlack * length(1);
}

// In place and stable without the buffer std::stable_sort takes: the lists are short (cameras)
// or nearly in order already (interface elements, mostly of one sort order).
template <typename T, typename Less>
void StableSort(std::vector<T>& v, Less less) {
  for (size_t i = 1; i < v.size(); ++i)
    for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

Color ColorOr(const MaterialValue* v, Color fallback) {
  if (!v) return fallback;
  if (auto* c = std::get_if<Color>(v)) return *c;
  if (auto* q = std::get_if<Vec4>(v)) return {q->x, q->y, q->z, q->w};
  return fallback;
}

}  // namespace

// A handful of names a program: a short list compared as text allocates nothing per draw.
GLint GlRenderer::Program::U(const char* name) {
  for (const auto& [known, loc] : uniforms)
    if (known == name || std::strcmp(known, name) == 0) return loc;
  GLint loc = glGetUniformLocation(id, name);
  uniforms.emplace_back(name, loc);
  return loc;
}

// ---- set-up ----

bool GlRenderer::BuildUi() {
  for (int kind = 0; kind < kUiKinds; ++kind) {
    const std::string fs = "#version 300 es\n#define KIND " + std::to_string(kind) + kUiFs;
    if (!Build(ui_[kind], kUiVs, fs.c_str(), "interface")) return false;
  }
  return true;
}

template <typename F>
void GlRenderer::ForUiPrograms(F set) {
  for (Program& p : ui_) {
    glUseProgram(p.id);
    set(p);
  }
}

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

void GlRenderer::StreamBuffer::Create(size_t bytes) {
  glGenBuffers(1, &id);
  glBindBuffer(GL_ARRAY_BUFFER, id);
  capacity = bytes;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
}

GLint GlRenderer::StreamBuffer::Write(const void* data, size_t bytes, size_t stride) {
  glBindBuffer(GL_ARRAY_BUFFER, id);
  size_t at = (next + stride - 1) / stride * stride;
  if (at + bytes > capacity) {
    at = 0;
    if (bytes > capacity) {
      capacity = std::max(bytes, capacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
  }
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
  next = at + bytes;
  return static_cast<GLint>(at / stride);
}

GlRenderer::GlRenderer() {
  ready_ = Build(lit_, kLitVs, kLitFs, "mesh") && Build(pattern_, kPatternVs, kPatternFs, "pattern") &&
           Build(shadow_, kShadowVs, kShadowFs, "shadow") && Build(particle_, kParticleVs, kParticleFs, "particle") &&
           BuildUi();
  if (!ready_) {
    Log::Error("Renderer: " + error_);
    return;
  }
  glGenBuffers(1, &instanceVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  instanceCapacity_ = 256;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  particleVbo_.Create(64 * 1024);
  const GLsizei ps = 9 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ps, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(5 * sizeof(float)));

  glGenVertexArrays(1, &uiVao_);
  glBindVertexArray(uiVao_);
  uiVbo_.Create(512 * 1024);
  const GLsizei us = sizeof(UiVertex);
  auto attr = [](GLuint index, GLint size, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offset));
  };
  attr(0, 3, offsetof(UiVertex, x));
  attr(1, 2, offsetof(UiVertex, u));
  attr(2, 4, offsetof(UiVertex, r));
  attr(3, 2, offsetof(UiVertex, lx));
  attr(4, 3, offsetof(UiVertex, hw));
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
  for (auto& [mesh, gpu] : meshes_) Release(gpu);
  for (GLuint* vao : {&particleVao_, &uiVao_})
    if (*vao) glDeleteVertexArrays(1, vao);
  for (GLuint* vbo : {&particleVbo_.id, &uiVbo_.id, &instanceVbo_})
    if (*vbo) glDeleteBuffers(1, vbo);
  if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
  for (auto& [name, tex] : sprites_) glDeleteTextures(1, &tex.id);
  for (Program* p : {&lit_, &pattern_, &shadow_, &particle_})
    if (p->id) glDeleteProgram(p->id);
  for (Program& p : ui_)
    if (p.id) glDeleteProgram(p.id);
}

// ---- warm-up ----

// The driver turns a program into machine code for each way it is drawn (blending, depth and
// stencil tests, the kind of texture bound) the first time it is drawn that way: one speck of a
// triangle per program and way the frames use, drawn and cleared away, builds them all. The
// named sprites are painted and uploaded and the glyph atlases of the usual sizes baked too.
void GlRenderer::WarmUp() {
  if (!ready_) return;
  for (const std::string& name : ui::Sprites::PaintedNames()) SpriteTexture(name);
  // Titles, the largest texts, are bold: that face is baked up to a twelfth of the screen.
  const float boldPixels = std::max(kWarmGlyphPixels, static_cast<float>(Screen::Height()) / 12.f);
  for (bool bold : {false, true})
    for (float size = 1; size <= (bold ? boldPixels : kWarmGlyphPixels); size = FontLibrary::BucketFor(size) + 1) {
      if (size > 128) break;
      fonts_.Atlas("DejaVuSans", bold, size);
    }
  auto speck = std::make_shared<Mesh>();
  speck->vertices = {{0, 0, 0}, {0, 0.001f, 0}, {0.001f, 0, 0}};
  speck->normals = {Vec3::Up(), Vec3::Up(), Vec3::Up()};
  speck->colors = {Color::White(), Color::White(), Color::White()};
  speck->indices = {0, 1, 2};
  speck->RecalculateBounds();
  const GpuMesh* gpu = UploadCaster(speck);
  instances_.assign(1, Instance{});
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::copy(identity, identity + 16, instances_[0].model);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(Instance), instances_.data());
  uploaded_.clear();
  batches_.assign(1, {gpu, false, 0, 1, nullptr});
  int w = std::max(Screen::Width(), 1), h = std::max(Screen::Height(), 1);
  glViewport(0, 0, w, h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  viewProj_ = Mat4::Identity();
  // Opaque and blended lit meshes, the patterned ground.
  program_ = &lit_;
  glUseProgram(lit_.id);
  glUniformMatrix4fv(lit_.U("uViewProj"), 1, GL_FALSE, viewProj_.m.data());
  DrawBatches(batches_);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawBatches(batches_);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  DrawPatterned(*gpu, instances_[0], {});
  // Shadows.
  shadowBatches_ = batches_;
  DrawShadows(viewProj_);
  // Particles.
  particleVerts_.assign(27, 0.f);
  DrawParticleVerts(viewProj_);
  // The interface: shapes and glyphs (one-channel textures) and sprites (colour pictures with
  // their chain of levels), on the screen and in the world over a surface. A software driver
  // builds its sampling code per kind of texture (a side that is not a power of two samples
  // another way), so every sprite is drawn once, not only one picture.
  ForUiPrograms([&](Program& p) {
    glUniform2f(p.U("uScreen"), static_cast<float>(w), static_cast<float>(h));
    glUniform1i(p.U("uAtlas"), 0);
    glUniformMatrix4fv(p.U("uViewProj"), 1, GL_FALSE, viewProj_.m.data());
  });
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(uiVao_);
  uiVerts_.assign(3, UiVertex{});
  const GLint first = uiVbo_.Write(uiVerts_.data(), uiVerts_.size() * sizeof(UiVertex), sizeof(UiVertex));
  uiVerts_.clear();
  const GlyphAtlas* glyphs = fonts_.Atlas("DejaVuSans", false, 16.f);
  const GLuint atlases[] = {whiteTexture_, glyphs ? glyphs->Texture() : whiteTexture_};
  UiBlending();
  for (bool world : {false, true})
    for (int kind = 0; kind < kUiKinds; ++kind) {
      glUseProgram(ui_[kind].id);
      glUniform1f(ui_[kind].U("uWorld"), world ? 1.f : 0.f);
      if (world) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
      } else {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
      }
      auto draw = [first](GLuint texture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glDrawArrays(GL_TRIANGLES, first, 3);
      };
      if (kind != kUiSprite) draw(atlases[kind]);
      else
        for (const auto& [name, sprite] : sprites_) draw(sprite.id);
    }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glBindVertexArray(0);
  // Nothing of it stays on the screen.
  glClearColor(0, 0, 0, 1);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  instances_.clear();
  batches_.clear();
  shadowBatches_.clear();
  particleVerts_.clear();
  // The scene loaded by now drawn once and cleared away: its meshes are uploaded and the driver
  // builds its code for every way the scene's first frame draws (states the specks above miss).
  Draw();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glFinish();
}

// ---- per-frame collection ----

void GlRenderer::Collect() {
  renderers_.clear();
  effects_.clear();
  canvases_.clear();
  for (const auto& object : SceneObject::All()) {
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
  if (frames_ % 600 == 0) {
    SweepMeshes();
    SweepTexts();
  }
  Collect();
  Camera::AllCameras(cameras_);
  std::vector<Camera*>& cameras = cameras_;
  StableSort(cameras, [](Camera* a, Camera* b) { return a->Depth() < b->Depth(); });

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
  lastCamera_ = cameras.empty() ? nullptr : cameras.back();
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
               gpu.meshIndices == mesh->indices.size();
  if (fresh) return &gpu;
  if (!gpu.vao) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
  }
  gpu.owner = mesh;
  gpu.shadowVertices = -1;
  gpu.vertexCount = mesh->vertices.size();
  gpu.meshIndices = mesh->indices.size();
  std::vector<float> data;
  data.reserve(gpu.vertexCount * 10);
  for (size_t i = 0; i < gpu.vertexCount; ++i) {
    Vec3 p = mesh->vertices[i];
    Vec3 n = i < mesh->normals.size() ? mesh->normals[i] : Vec3::Up();
    Color c = i < mesh->colors.size() ? mesh->colors[i] : Color::White();
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
  }
  // Indices past the vertex array would read outside the buffer: such a mesh draws nothing.
  std::vector<uint32_t> drawn;
  if (std::any_of(mesh->indices.begin(), mesh->indices.end(), [&](uint32_t i) { return i >= gpu.vertexCount; }))
    Log::Warning("Renderer: mesh '" + mesh->name + "' has an index past its vertices and is not drawn");
  else
    for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3)
      if (!Degenerate(*mesh, t)) drawn.insert(drawn.end(), mesh->indices.begin() + t, mesh->indices.begin() + t + 3);
  gpu.indexCount = static_cast<GLsizei>(drawn.size());
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(drawn.size() * sizeof(uint32_t)), drawn.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = 10 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  SetUpInstances();
  glBindVertexArray(0);
  return &gpu;
}

const GlRenderer::GpuMesh* GlRenderer::UploadCaster(const std::shared_ptr<Mesh>& mesh) {
  Upload(mesh);
  GpuMesh& gpu = meshes_[mesh.get()];
  if (gpu.shadowVertices >= 0) return &gpu;
  if (!gpu.shadowVao) {
    glGenVertexArrays(1, &gpu.shadowVao);
    glGenBuffers(1, &gpu.shadowVbo);
  }
  // Per vertex: where it is, its normal, and the other two corners of its triangle. The triangles
  // that face straight up or down come last: the shadow pass drops them, so copies standing
  // upright draw the others alone.
  std::vector<float> data;
  const size_t corners = gpu.indexCount > 0 ? mesh->indices.size() / 3 * 3 : 0;
  data.reserve(corners * 12);
  auto normal = [&](uint32_t i) { return i < mesh->normals.size() ? mesh->normals[i] : Vec3::Up(); };
  auto flat = [&](size_t t) {
    return std::all_of(&mesh->indices[t], &mesh->indices[t] + 3, [&](uint32_t i) {
      const Vec3 n = normal(i);
      return std::fabs(n.y) > 0.999f * n.Length();
    });
  };
  for (bool flats : {false, true}) {
    for (size_t t = 0; t < corners; t += 3) {
      if (Degenerate(*mesh, t) || flat(t) != flats) continue;
      for (size_t k = 0; k < 3; ++k) {
        const uint32_t a = mesh->indices[t + k], b = mesh->indices[t + (k + 1) % 3], c = mesh->indices[t + (k + 2) % 3];
        const Vec3 p = mesh->vertices[a], pb = mesh->vertices[b], pc = mesh->vertices[c], n = normal(a);
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, pb.x, pb.y, pb.z, pc.x, pc.y, pc.z});
      }
    }
    if (!flats) gpu.shadowSides = static_cast<GLsizei>(data.size() / 12);
  }
  gpu.shadowVertices = static_cast<GLsizei>(data.size() / 12);
  glBindVertexArray(gpu.shadowVao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.shadowVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  const GLsizei stride = 12 * sizeof(float);
  const GLuint locations[4] = {0, 1, 2, 12};
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(locations[i]);
    glVertexAttribPointer(locations[i], 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(i * 3 * sizeof(float)));
  }
  SetUpInstances();
  glBindVertexArray(0);
  return &gpu;
}

void GlRenderer::Release(GpuMesh& gpu) {
  glDeleteVertexArrays(1, &gpu.vao);
  glDeleteBuffers(1, &gpu.vbo);
  glDeleteBuffers(1, &gpu.ibo);
  if (gpu.shadowVao) {
    glDeleteVertexArrays(1, &gpu.shadowVao);
    glDeleteBuffers(1, &gpu.shadowVbo);
  }
}

void GlRenderer::SweepMeshes() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      Release(it->second);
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
  glClearStencil(0);
  glClear((first ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  const Mat4 viewProj = viewProj_ = camera.ProjectionMatrix() * camera.ViewMatrix();
  Vec3 eye = camera.GetTransform().Position();
  uint32_t mask = camera.CullingMask();

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Triangles wind clockwise seen from outside, and the view keeps that handedness on screen.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);

  Color amb = RenderSettings::AmbientColor();
  Color sky{amb.r * 0.95f + 0.08f, amb.g * 0.95f + 0.1f, amb.b * 0.95f + 0.16f, 1};
  for (Program* p : {&pattern_, &lit_}) {
    glUseProgram(p->id);
    glUniform3f(p->U("uSunDir"), kSun.x, kSun.y, kSun.z);
    glUniform3f(p->U("uSun"), 0.47f, 0.45f, 0.41f);
    SetColor3(p->U("uSky"), sky);
    SetColor3(p->U("uGround"), amb, 0.78f);
    glUniform3f(p->U("uEye"), eye.x, eye.y, eye.z);
  }
  glUseProgram(lit_.id);
  glUniformMatrix4fv(lit_.U("uViewProj"), 1, GL_FALSE, viewProj.m.data());
  program_ = &lit_;

  // Sorted into what the camera sees: opaque meshes near to far (the depth test then turns away
  // the hidden pixels of what comes later), patterned ground, and blended meshes far to near.
  const float reach = RenderSettings::ShadowDistance();
  const Vec3 forward = camera.GetTransform().Forward();
  // Pixels a unit spans on the screen one unit in front of the camera.
  const float pixelsPerUnit = camera.ProjectionMatrix().At(1, 1) * static_cast<float>(h) * 0.5f;
  transparent_.clear();
  casters_.clear();
  opaque_.clear();
  scratch_.clear();
  instances_.clear();
  batches_.clear();
  shadowBatches_.clear();
  transparentBatches_.clear();
  for (MeshRenderer* r : renderers_) {
    if (!(mask & (1u << r->GetObject().Layer()))) continue;
    const std::shared_ptr<Mesh>& full = r->GetMesh();
    if (full->indices.empty()) continue;
    Bounds b = r->WorldBounds();
    if (!camera.IsVisible(b)) continue;
    // A mesh with a lighter stand-in draws that one while it is small on the screen.
    const float depth = Dot(b.center - eye, forward);
    const bool small = full->lod && depth > 1e-3f && b.extents.Length() * pixelsPerUnit / depth < kLodPixels;
    const GpuMesh* gpu = Upload(small ? full->lod : full);
    if (gpu->indexCount == 0) continue;
    auto material = r->SharedMaterial(0);
    const bool pattern = material && material->Shader() == kPatternShader;
    Visible v{r, (b.center - eye).SqrLength(), gpu, static_cast<uint32_t>(scratch_.size()), -1, pattern, false};
    scratch_.emplace_back();
    v.mirrored = FillInstance(*r, scratch_.back());
    if (scratch_.back().color[3] < 0.999f) {
      transparent_.push_back(v);
      continue;
    }
    opaque_.push_back(v);
    // Only what stands above the ground and lies within the pipeline's shadow distance casts.
    if (reach > 0 && b.Max().y >= 0.05f && (b.center - eye).Length() <= reach) {
      const GpuMesh* caster = UploadCaster(full->shadowCaster ? full->shadowCaster : small ? full->lod : full);
      if (caster->shadowVertices > 0)
        casters_.push_back({r, v.distance, caster, v.slot,
                            JoinBatch(shadowBatches_, caster, false, !Upright(scratch_.back().model)), false, false});
    }
  }
  // One batch per mesh (and winding), in the order of their nearest members; within a batch,
  // near to far.
  std::sort(opaque_.begin(), opaque_.end(), [](const Visible& a, const Visible& b) { return a.distance < b.distance; });
  for (Visible& o : opaque_)
    if (!o.pattern) o.batch = JoinBatch(batches_, o.gpu, o.mirrored);
  auto byBatch = [](const Visible& a, const Visible& b) {
    return a.batch != b.batch ? a.batch < b.batch : a.distance < b.distance;
  };
  std::sort(opaque_.begin(), opaque_.end(), byBatch);
  std::sort(casters_.begin(), casters_.end(), byBatch);
  for (const Visible& o : opaque_)
    if (!o.pattern) {
      Batch& batch = batches_[static_cast<size_t>(o.batch)];
      if (batch.count++ == 0) batch.first = static_cast<uint32_t>(instances_.size());
      instances_.push_back(scratch_[o.slot]);
    }
  for (const Visible& c : casters_) {
    Batch& batch = shadowBatches_[static_cast<size_t>(c.batch)];
    if (batch.count++ == 0) batch.first = static_cast<uint32_t>(instances_.size());
    instances_.push_back(scratch_[c.slot]);
  }
  std::sort(transparent_.begin(), transparent_.end(), [](const Visible& a, const Visible& b) { return a.distance > b.distance; });
  for (const Visible& t : transparent_) {
    // Far to near; neighbours in that order that share a mesh still draw in one call.
    const Batch* last = transparentBatches_.empty() ? nullptr : &transparentBatches_.back();
    if (t.pattern || !last || last->patterned || last->gpu != t.gpu || last->mirrored != t.mirrored)
      transparentBatches_.push_back({t.gpu, t.mirrored, static_cast<uint32_t>(instances_.size()), 0,
                                     t.pattern ? t.renderer : nullptr});
    ++transparentBatches_.back().count;
    instances_.push_back(scratch_[t.slot]);
  }
  // A lot at rest draws the same copies frame after frame: the buffer holds them already.
  const size_t bytes = instances_.size() * sizeof(Instance);
  if (!instances_.empty() && !(uploaded_.size() == instances_.size() &&
                               std::memcmp(uploaded_.data(), instances_.data(), bytes) == 0)) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (instances_.size() > instanceCapacity_) {
      instanceCapacity_ = std::max(instances_.size(), instanceCapacity_ * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
    uploaded_.assign(instances_.begin(), instances_.end());
  }

  DrawBatches(batches_);
  for (const Visible& o : opaque_)
    if (o.pattern) DrawPatterned(*o.gpu, scratch_[o.slot], PatternOf(*o.renderer));
  DrawShadows(viewProj);
  if (!transparentBatches_.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    program_ = &lit_;
    glUseProgram(lit_.id);
    DrawBatches(transparentBatches_);
    glDepthMask(GL_TRUE);
  }
  DrawParticles(camera, viewProj);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

bool GlRenderer::FillInstance(MeshRenderer& r, Instance& out) {
  Mat4 model = Mat4::World(r.GetTransform());
  std::copy(model.m.begin(), model.m.end(), out.model);
  const std::array<float, 9> normal = NormalMatrix(model);
  std::copy(normal.begin(), normal.end(), out.normal);
  Color c = ColorOr(EffectiveValue(r, kColorId), Color::White());
  Color albedo = ColorOr(EffectiveValue(r, kAlbedoId), Color::Black());
  const float color[4] = {c.r, c.g, c.b, c.a}, extra[4] = {albedo.r, albedo.g, albedo.b, r.EffectiveFloat(kGrayId)};
  std::copy(color, color + 4, out.color);
  std::copy(extra, extra + 4, out.albedoGray);
  // A mirrored object turns its triangles' winding over.
  Vec3 ax{model.At(0, 0), model.At(1, 0), model.At(2, 0)}, ay{model.At(0, 1), model.At(1, 1), model.At(2, 1)},
      az{model.At(0, 2), model.At(1, 2), model.At(2, 2)};
  return Dot(Cross(ax, ay), az) < 0;
}

int GlRenderer::JoinBatch(std::vector<Batch>& batches, const GpuMesh* gpu, bool mirrored, bool whole) {
  for (size_t i = 0; i < batches.size(); ++i)
    if (batches[i].gpu == gpu && batches[i].mirrored == mirrored && batches[i].whole == whole) return static_cast<int>(i);
  batches.push_back({gpu, mirrored, 0, 0, nullptr, whole});
  return static_cast<int>(batches.size() - 1);
}

// Each batch: its mesh with the instance attributes pointed at its run of the instance buffer.
void GlRenderer::DrawBatches(const std::vector<Batch>& batches) {
  for (const Batch& batch : batches) {
    if (batch.count == 0) continue;
    if (batch.patterned) {
      DrawPatterned(*batch.gpu, instances_[batch.first], PatternOf(*batch.patterned));
      continue;
    }
    if (program_ != &lit_) {
      program_ = &lit_;
      glUseProgram(lit_.id);
    }
    glBindVertexArray(batch.gpu->vao);
    PointInstances(batch.first);
    if (batch.mirrored) glFrontFace(GL_CCW);
    glDrawElementsInstanced(GL_TRIANGLES, batch.gpu->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(batch.count));
    if (batch.mirrored) glFrontFace(GL_CW);
  }
}

// Attributes 3..11 of the bound vertex array read the instance buffer, one Instance per drawn
// copy; the buffer always has room for one.
void GlRenderer::SetUpInstances() {
  for (GLuint i = 3; i <= 11; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribDivisor(i, 1);
  }
  PointInstances(0);
}

// Attributes 3..11 of the bound vertex array: one Instance per drawn copy, from `first` on.
void GlRenderer::PointInstances(uint32_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  const size_t base = first * sizeof(Instance);
  auto at = [base](size_t offset) { return reinterpret_cast<void*>(base + offset); };
  for (GLuint i = 0; i < 4; ++i)
    glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, model) + i * 4 * sizeof(float)));
  for (GLuint i = 0; i < 3; ++i)
    glVertexAttribPointer(7 + i, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, normal) + i * 3 * sizeof(float)));
  glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
  glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, albedoGray)));
}

GlRenderer::PatternLook GlRenderer::PatternOf(const MeshRenderer& r) {
  return {r.EffectiveVector(kTilingId), r.EffectiveFloat(kBlendId), ColorOr(EffectiveValue(r, kLineColorId), Color::White())};
}

void GlRenderer::DrawPatterned(const GpuMesh& gpu, const Instance& instance, const PatternLook& look) {
  Program& p = pattern_;
  if (program_ != &p) {
    program_ = &p;
    glUseProgram(p.id);
  }
  Mat4 model;
  std::copy(instance.model, instance.model + 16, model.m.begin());
  Mat4 mvp = viewProj_ * model;
  glUniformMatrix4fv(p.U("uMvp"), 1, GL_FALSE, mvp.m.data());
  glUniformMatrix3fv(p.U("uNormalMat"), 1, GL_FALSE, instance.normal);
  glUniform4f(p.U("uColor"), instance.color[0], instance.color[1], instance.color[2], instance.color[3]);
  glUniform4f(p.U("uTiling"), look.tiling.x, look.tiling.y, look.tiling.z, look.tiling.w);
  glUniform1f(p.U("uBlend"), look.blend);
  glUniform4f(p.U("uLineColor"), look.line.r, look.line.g, look.line.b, look.line.a);
  Vec3 ax{model.At(0, 0), model.At(1, 0), model.At(2, 0)}, ay{model.At(0, 1), model.At(1, 1), model.At(2, 1)},
      az{model.At(0, 2), model.At(1, 2), model.At(2, 2)};
  const bool mirrored = Dot(Cross(ax, ay), az) < 0;
  if (mirrored) glFrontFace(GL_CCW);
  glBindVertexArray(gpu.vao);
  glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
  if (mirrored) glFrontFace(GL_CW);
}

// ---- shadows ----

void GlRenderer::DrawShadows(const Mat4& viewProj) {
  if (shadowBatches_.empty()) return;
  glUseProgram(shadow_.id);
  program_ = &shadow_;
  glUniformMatrix4fv(shadow_.U("uViewProj"), 1, GL_FALSE, viewProj.m.data());
  glUniform3f(shadow_.U("uSunDir"), kSun.x, kSun.y, kSun.z);
  glUniform1f(shadow_.U("uPlane"), 0.f);
  glUniform4f(shadow_.U("uShadow"), 0.08f, 0.1f, 0.22f, 0.26f);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.f, -4.f);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_EQUAL, 0, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  for (const Batch& batch : shadowBatches_) {
    if (batch.count == 0) continue;
    glBindVertexArray(batch.gpu->shadowVao);
    PointInstances(batch.first);
    glDrawArraysInstanced(GL_TRIANGLES, 0, batch.whole ? batch.gpu->shadowVertices : batch.gpu->shadowSides,
                          static_cast<GLsizei>(batch.count));
  }
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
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
  if (!particleVerts_.empty()) DrawParticleVerts(viewProj);
}

// The quads gathered in particleVerts_, blended over what is drawn and writing no depth.
void GlRenderer::DrawParticleVerts(const Mat4& viewProj) {
  glUseProgram(particle_.id);
  glUniformMatrix4fv(particle_.U("uViewProj"), 1, GL_FALSE, viewProj.m.data());
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glBindVertexArray(particleVao_);
  const GLint first = particleVbo_.Write(particleVerts_.data(), particleVerts_.size() * sizeof(float), 9 * sizeof(float));
  glDrawArrays(GL_TRIANGLES, first, static_cast<GLsizei>(particleVerts_.size() / 9));
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// ---- interface ----

namespace {

struct UiState {
  float alpha = 1;
  int sortOrder = 0;
  uint8_t buttonLook = 0;  // as UiItem::buttonLook, passed on to a button's caption and icons
};

using UiItem = GlRenderer::UiItem;

// An unavailable button loses most of its colour and some of its weight. A held one darkens,
// or lightens when it is too dark for darkening to show; a held unavailable one does both, so
// that every finger on a button sees it taken.
Color ButtonLook(Color c, uint8_t look) {
  const auto grey = [](Color k) { return 0.299f * k.r + 0.587f * k.g + 0.114f * k.b; };
  if (look & UiItem::kUnavailable) {
    const float g = grey(c);
    auto mix = [g](float v) { return (g + (v - g) * 0.25f) * 0.8f + 0.12f; };
    c = {mix(c.r), mix(c.g), mix(c.b), c.a * 0.85f};
  }
  if (look & UiItem::kPressed) {
    if (grey(c) < 0.2f) return {c.r + (1 - c.r) * 0.2f, c.g + (1 - c.g) * 0.2f, c.b + (1 - c.b) * 0.2f, c.a};
    return {c.r * 0.72f, c.g * 0.72f, c.b * 0.72f, c.a};
  }
  return c;
}

void Gather(SceneObject& o, UiState st, std::vector<UiItem>& out) {
  if (!o.ActiveInHierarchy()) return;
  if (auto* c = o.GetComponent<ui::Canvas>()) {
    if (!c->Enabled()) return;
    if (c->OverrideSorting()) st.sortOrder = c->SortOrder();
  }
  if (auto* g = o.GetComponent<ui::CanvasGroup>(); g && g->Enabled())
    st.alpha = g->IgnoreParentGroups() ? g->Alpha() : st.alpha * g->Alpha();
  if (st.alpha <= 0) return;
  if (auto* b = o.GetComponent<ui::Button>(); b && b->IsActiveAndEnabled())
    st.buttonLook = (b->LooksUnavailable() ? UiItem::kUnavailable : 0) | (b->IsPressed() ? UiItem::kPressed : 0);
  if (auto* gr = o.GetComponent<ui::Graphic>(); gr && gr->IsActiveAndEnabled())
    out.push_back({gr, st.alpha, st.sortOrder, st.buttonLook});
  for (Transform* child : o.GetTransform().Children()) Gather(child->Object(), st, out);
}

}  // namespace

// Premultiplied colours over what is drawn.
void GlRenderer::UiBlending() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void GlRenderer::DrawInterface() {
  if (canvases_.empty()) return;
  // Canvases in the world or before a camera come first, farthest first; overlays cover them.
  ui::SortInDrawOrder(canvases_);
  glDisable(GL_CULL_FACE);
  UiBlending();
  ForUiPrograms([](Program& p) {
    glUniform2f(p.U("uScreen"), static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    glUniform1i(p.U("uAtlas"), 0);
  });
  glActiveTexture(GL_TEXTURE0);
  uiTexture_ = whiteTexture_;
  uiKind_ = kUiShape;
  uiLevel_ = 0;
  glBindTexture(GL_TEXTURE_2D, uiTexture_);
  glBindVertexArray(uiVao_);
  uiVerts_.clear();
  for (ui::Canvas* c : canvases_) DrawCanvas(*c);
  FlushUi();
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glViewport(0, 0, Screen::Width(), Screen::Height());
}

GlRenderer::SpriteTex* GlRenderer::SpriteTexture(const std::string& name) {
  auto pixels = ui::Sprites::Get(name);
  if (!pixels) return nullptr;
  SpriteTex& tex = sprites_[name];
  if (tex.id && tex.serial == pixels->serial) return &tex;
  if (!tex.id) glGenTextures(1, &tex.id);
  tex.serial = pixels->serial;
  tex.width = pixels->width;
  tex.height = pixels->height;
  tex.border = pixels->border;
  tex.levels = 1 + static_cast<int>(std::floor(std::log2(std::max(std::max(pixels->width, pixels->height), 1))));
  std::vector<uint8_t> pre(pixels->rgba.size());
  int shown[4] = {pixels->width, pixels->height, 0, 0};  // texels: left, top, past the right, past the bottom
  for (size_t i = 0; i + 3 < pre.size(); i += 4) {
    unsigned a = pixels->rgba[i + 3];
    if (a > 0) {
      const int x = static_cast<int>(i / 4 % static_cast<size_t>(pixels->width)), y = static_cast<int>(i / 4 / static_cast<size_t>(pixels->width));
      shown[0] = std::min(shown[0], x), shown[1] = std::min(shown[1], y);
      shown[2] = std::max(shown[2], x + 1), shown[3] = std::max(shown[3], y + 1);
    }
    for (size_t c = 0; c < 3; ++c) pre[i + c] = static_cast<uint8_t>((pixels->rgba[i + c] * a + 127) / 255);
    pre[i + 3] = static_cast<uint8_t>(a);
  }
  for (int i = 0; i < 4; ++i)
    tex.shown[i] = static_cast<float>(shown[i]) / static_cast<float>(std::max(i % 2 ? pixels->height : pixels->width, 1));
  glBindTexture(GL_TEXTURE_2D, tex.id);
  UploadMipmapped(std::move(pre), pixels->width, pixels->height);
  // The caller binds what it draws with; the texture unit's binding is its to restore.
  glBindTexture(GL_TEXTURE_2D, uiTexture_);
  return &tex;
}

// A premultiplied picture into the bound texture with its whole chain of smaller levels, each
// sampled from the one above at its texels' centres as the driver's own mipmap generation does
// (an even side averages pairs; the 3 -> 1 step keeps the middle). Made here, not by the
// driver: on a software driver that would build and compile a drawing program of its own on
// the first picture, a stall of a tenth of a second in the first frame. A draw samples one
// level, the texture's base level, bilinearly (see SpriteLevel): on a software rasteriser
// that costs far less per pixel than blending two levels chosen pixel by pixel.
void GlRenderer::UploadMipmapped(std::vector<uint8_t> level, int width, int height) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::vector<uint8_t> smaller;
  for (GLint mip = 0;; ++mip) {
    glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    if (width == 1 && height == 1) break;
    const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    smaller.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    // Where a texel's centre falls in the level above: the two texels it lies between and the
    // weight of the second.
    auto source = [](int i, int from, int to, int& a, int& b, float& t) {
      const float at = (static_cast<float>(i) + 0.5f) * static_cast<float>(from) / static_cast<float>(to) - 0.5f;
      a = std::clamp(static_cast<int>(std::floor(at)), 0, from - 1);
      b = std::min(a + 1, from - 1);
      t = at - std::floor(at);
    };
    for (int y = 0; y < h; ++y) {
      int y0, y1;
      float ty;
      source(y, height, h, y0, y1, ty);
      for (int x = 0; x < w; ++x) {
        int x0, x1;
        float tx;
        source(x, width, w, x0, x1, tx);
        auto texel = [&](int tx_, int ty_, int c) {
          return static_cast<float>(level[(static_cast<size_t>(ty_) * static_cast<size_t>(width) + static_cast<size_t>(tx_)) * 4 + static_cast<size_t>(c)]);
        };
        for (int c = 0; c < 4; ++c) {
          const float top = texel(x0, y0, c) * (1 - tx) + texel(x1, y0, c) * tx;
          const float bottom = texel(x0, y1, c) * (1 - tx) + texel(x1, y1, c) * tx;
          smaller[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)] =
              static_cast<uint8_t>(std::lround(top * (1 - ty) + bottom * ty));
        }
      }
    }
    level.swap(smaller);
    width = w;
    height = h;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The level of a sprite's chain to draw it from where `texels` of the full picture fall on a
// pixel: the smallest level with at least a texel a pixel, so that bilinear filtering never
// skips a texel (at most two to a pixel) and the picture is not blurred by a level too small.
int GlRenderer::SpriteLevel(const SpriteTex& tex, float texels) {
  if (!(texels > 1.f)) return 0;
  return std::min(static_cast<int>(std::floor(std::log2(texels))), tex.levels - 1);
}

// Laid out again only when the text, its font, size, fit, box or alignment changed: the same
// inputs give the same glyphs, so an entry is good whichever text object asks with them.
const GlRenderer::TextLayout& GlRenderer::LaidOut(const ui::Text& text, float pixelSize, float width, float height) {
  TextLayout& l = texts_[&text];
  l.lastFrame = frames_;
  if (l.laidOut && l.text == text.GetText() && l.font == text.Font() && l.bold == text.Bold() && l.pixelSize == pixelSize &&
      l.fit == text.FitWidth() && l.width == width && l.height == height && l.alignment == text.Alignment())
    return l;
  l.laidOut = true;
  l.text = text.GetText();
  l.font = text.Font();
  l.bold = text.Bold();
  l.pixelSize = pixelSize;
  l.fit = text.FitWidth();
  l.width = width;
  l.height = height;
  l.alignment = text.Alignment();
  l.atlas = nullptr;
  l.glyphs.clear();
  if (l.fit > 0 && pixelSize >= 2.f)
    if (const GlyphAtlas* measure = fonts_.Atlas(l.font, l.bold, pixelSize)) {
      const float widest = WidestLine(*measure, l.text, pixelSize / measure->PixelSize());
      const float room = width * l.fit;
      if (widest > room) pixelSize *= room / widest;
    }
  l.drawnSize = pixelSize;
  if (pixelSize < 2.f) return l;
  l.atlas = fonts_.Atlas(l.font, l.bold, pixelSize);
  if (l.atlas) LayoutText(*l.atlas, l.text, pixelSize / l.atlas->PixelSize(), width, height, l.alignment, l.glyphs);
  return l;
}

// Layouts no text asked for over the last sweep's frames go.
void GlRenderer::SweepTexts() {
  std::erase_if(texts_, [this](const auto& entry) { return frames_ - entry.second.lastFrame > 600; });
}

void GlRenderer::FlushUi() {
  if (!uiVerts_.empty()) {
    const GLint base = uiVbo_.Write(uiVerts_.data(), uiVerts_.size() * sizeof(UiVertex), sizeof(UiVertex));
    for (size_t i = 0; i < uiRuns_.size(); ++i) {
      const GLint end = i + 1 < uiRuns_.size() ? uiRuns_[i + 1].first : static_cast<GLint>(uiVerts_.size());
      if (end == uiRuns_[i].first) continue;
      // Baking a glyph atlas or uploading a sprite binds its own texture on the way.
      glBindTexture(GL_TEXTURE_2D, uiRuns_[i].texture);
      if (SpriteTex* sprite = uiRuns_[i].sprite; sprite && sprite->baseLevel != uiRuns_[i].level) {
        sprite->baseLevel = uiRuns_[i].level;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, sprite->baseLevel);
      }
      glUseProgram(ui_[uiRuns_[i].kind].id);
      glDrawArrays(GL_TRIANGLES, base + uiRuns_[i].first, end - uiRuns_[i].first);
    }
  }
  uiVerts_.clear();
  uiRuns_.clear();
}

// A world-space canvas is drawn in the world like a screen one on the screen: every vertex is a
// point of the canvas's plane projected by its camera (so texts and pictures follow the
// perspective), hidden by what stands in front of it when that camera drew last.
void GlRenderer::DrawCanvas(ui::Canvas& canvas) {
  canvas.ApplyScreenLayout();
  const bool world = !canvas.IsScreenSpace();
  Camera* camera = world ? canvas.WorldCamera() : nullptr;
  if (world && !camera) return;
  FlushUi();
  if (world) {
    Rect px = camera->PixelRect();
    glViewport(static_cast<GLint>(std::lround(px.x)), static_cast<GLint>(std::lround(px.y)),
               static_cast<GLsizei>(std::lround(px.width)), static_cast<GLsizei>(std::lround(px.height)));
    Mat4 viewProj = camera->ProjectionMatrix() * camera->ViewMatrix();
    ForUiPrograms([&viewProj](Program& p) {
      glUniformMatrix4fv(p.U("uViewProj"), 1, GL_FALSE, viewProj.m.data());
      glUniform1f(p.U("uWorld"), 1.f);
    });
    if (camera == lastCamera_) {
      // A canvas laid on a surface (a panel painted on the lot) wins against that surface.
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDepthMask(GL_FALSE);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-4.f, -64.f);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
  } else {
    glViewport(0, 0, Screen::Width(), Screen::Height());
    ForUiPrograms([](Program& p) { glUniform1f(p.U("uWorld"), 0.f); });
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  std::vector<UiItem>& items = uiItems_;
  items.clear();
  UiState st;
  st.sortOrder = canvas.SortOrder();
  Gather(canvas.GetObject(), st, items);
  // Nested canvases with their own sort order move their elements above or below the rest.
  StableSort(items, [](const UiItem& a, const UiItem& b) { return a.sortOrder < b.sortOrder; });

  auto useTexture = [&](GLuint tex, UiKind kind, SpriteTex* sprite = nullptr, int level = 0) {
    if (tex == uiTexture_ && kind == uiKind_ && level == uiLevel_ && !uiRuns_.empty()) return;
    uiTexture_ = tex;
    uiKind_ = kind;
    uiLevel_ = level;
    uiRuns_.push_back({tex, kind, static_cast<GLint>(uiVerts_.size()), sprite, level});
  };
  auto screenW = static_cast<float>(Screen::Width());
  for (const UiItem& item : items) {
    ui::RectTransform* rt = item.graphic->Rect();
    if (!rt) continue;
    // Corners: bottom-left, top-left, top-right, bottom-right; in the world and on the screen.
    Vec3 w[4];
    rt->WorldCorners(w);
    Vec2 q[4];
    bool behind = false;
    for (int i = 0; i < 4; ++i) {
      if (world) {
        Vec3 sp = camera->WorldToScreenPoint(w[i]);
        behind |= sp.z <= 0;
        q[i] = {sp.x, sp.y};
      } else {
        q[i] = {w[i].x, w[i].y};
      }
    }
    if (behind) continue;
    // Sizes on the screen choose corner rounding and glyph sizes; a world canvas uses its
    // longer projected edges.
    float wpx = std::max((q[3] - q[0]).Length(), world ? (q[2] - q[1]).Length() : 0.f);
    float hpx = std::max((q[1] - q[0]).Length(), world ? (q[2] - q[3]).Length() : 0.f);
    // How much further the shorter edges shrink the rect (1 on the screen): where a world
    // canvas's picture is drawn smallest.
    const float farX = world ? wpx / std::max(std::min((q[3] - q[0]).Length(), (q[2] - q[1]).Length()), 1e-3f) : 1.f;
    const float farY = world ? hpx / std::max(std::min((q[1] - q[0]).Length(), (q[2] - q[3]).Length()), 1e-3f) : 1.f;
    if (wpx < 0.5f || hpx < 0.5f) continue;
    Color color = ButtonLook(item.graphic->GetColor(), item.buttonLook);
    color.a *= item.alpha;
    if (color.a <= 0.002f) continue;
    // A point of the rect given in pixels from its bottom-left corner along its own axes.
    auto at = [&](float bx, float by) -> Vec3 {
      float fx = bx / wpx, fy = by / hpx;
      if (world) return w[0] + (w[3] - w[0]) * fx + (w[1] - w[0]) * fy;
      Vec2 p = q[0] + (q[3] - q[0]) * fx + (q[1] - q[0]) * fy;
      return {p.x, p.y, 0};
    };
    auto put = [&](float bx, float by, float u, float v, Vec2 local, float hw, float hh, float radius) {
      Vec3 p = at(bx, by);
      uiVerts_.push_back({p.x, p.y, p.z, u, v, color.r, color.g, color.b, color.a, local.x, local.y, hw, hh, radius});
    };

    if (auto* img = dynamic_cast<ui::Image*>(item.graphic)) {
      float fill = img->FillAmount();
      if (fill <= 0) continue;
      if (SpriteTex* tex = img->Sprite().empty() ? nullptr : SpriteTexture(img->Sprite())) {
        // Rows of the picture run from the top (v = 0); the rect's corners from the bottom-left.
        // A nine-slice sprite keeps its border pixels at their size and stretches the middle.
        float xs[4] = {0, wpx * fill, wpx, wpx}, us[4] = {0, fill, 1, 1}, ys[4] = {0, hpx, hpx, hpx}, vs[4] = {1, 0, 0, 0};
        int cells = 1;
        if (tex->border > 0 && fill >= 1) {
          float scale = world ? wpx / std::max(rt->Size().x, 1e-3f) : rt->GetTransform().LossyScale().x;
          float bx = std::min(static_cast<float>(tex->border) * scale, wpx * 0.5f);
          float by = std::min(static_cast<float>(tex->border) * scale, hpx * 0.5f);
          float bu = static_cast<float>(tex->border) / static_cast<float>(tex->width);
          float bv = static_cast<float>(tex->border) / static_cast<float>(tex->height);
          const float x4[4] = {0, bx, wpx - bx, wpx}, u4[4] = {0, bu, 1 - bu, 1};
          const float y4[4] = {0, by, hpx - by, hpx}, v4[4] = {1, 1 - bv, bv, 0};
          std::copy(x4, x4 + 4, xs);
          std::copy(u4, u4 + 4, us);
          std::copy(y4, y4 + 4, ys);
          std::copy(v4, v4 + 4, vs);
          cells = 3;
        }
        // Texels to a pixel where the picture is drawn smallest: its cells' widths and heights
        // in the picture and on the screen.
        float texels = 0;
        for (int i = 0; i < cells; ++i) {
          const float x = (xs[i + 1] - xs[i]) / farX, y = (ys[i + 1] - ys[i]) / farY;
          if (x > 0.5f) texels = std::max(texels, std::fabs(us[i + 1] - us[i]) * static_cast<float>(tex->width) / x);
          if (y > 0.5f) texels = std::max(texels, std::fabs(vs[i + 1] - vs[i]) * static_cast<float>(tex->height) / y);
        }
        const int level = SpriteLevel(*tex, texels);
        useTexture(tex->id, kUiSprite, tex, level);
        // A picture in one piece is drawn only over its texels that show and as far round them
        // as filtering from its level reaches: the clear rest would change no pixel.
        if (cells == 1) {
          const float reach = std::ldexp(2.f, level);
          const float u0 = std::max(tex->shown[0] - reach / static_cast<float>(tex->width), 0.f);
          const float u1 = std::min(tex->shown[2] + reach / static_cast<float>(tex->width), fill);
          const float v0 = std::max(tex->shown[1] - reach / static_cast<float>(tex->height), 0.f);
          const float v1 = std::min(tex->shown[3] + reach / static_cast<float>(tex->height), 1.f);
          if (u1 <= u0 || v1 <= v0) continue;
          xs[0] = u0 * wpx, xs[1] = u1 * wpx, us[0] = u0, us[1] = u1;
          ys[0] = (1 - v1) * hpx, ys[1] = (1 - v0) * hpx, vs[0] = v1, vs[1] = v0;
        }
        for (int j = 0; j < cells; ++j)
          for (int i = 0; i < cells; ++i) {
            const float cx[4] = {xs[i], xs[i], xs[i + 1], xs[i + 1]}, cy[4] = {ys[j], ys[j + 1], ys[j + 1], ys[j]};
            const float cu[4] = {us[i], us[i], us[i + 1], us[i + 1]}, cv[4] = {vs[j], vs[j + 1], vs[j + 1], vs[j]};
            for (int k : {0, 1, 2, 0, 2, 3}) put(cx[k], cy[k], cu[k], cv[k], {}, 0, 0, 0);
          }
        continue;
      }
      // Rounded corners read as buttons and panels; a bar across the whole screen stays square.
      float radius = !world && wpx >= screenW * 0.98f ? 0.f
                                                      : std::min(std::min(wpx, hpx) * 0.22f,
                                                                 36.f * (world ? wpx / std::max(rt->Size().x, 1e-3f)
                                                                               : rt->GetTransform().LossyScale().x));
      float hw = wpx * 0.5f, hh = hpx * 0.5f;
      const float bx[4] = {0, 0, wpx * fill, wpx * fill}, by[4] = {0, hpx, hpx, 0};
      useTexture(whiteTexture_, kUiShape);
      for (int k : {0, 1, 2, 0, 2, 3}) put(bx[k], by[k], 0, 0, {bx[k] - hw, by[k] - hh}, hw, hh, radius);
      continue;
    }
    auto* text = dynamic_cast<ui::Text*>(item.graphic);
    if (!text || text->GetText().empty()) continue;
    Vec2 localSize = rt->Size();
    float unitsToPixels = localSize.x > 0 ? wpx / localSize.x : 1.f;
    const TextLayout& layout = LaidOut(*text, static_cast<float>(text->FontSize()) * unitsToPixels, wpx, hpx);
    if (!layout.atlas || layout.glyphs.empty()) continue;
    useTexture(layout.atlas->Texture(), kUiGlyph);
    auto letters = [&](Vec2 offset) {
      for (const GlyphQuad& g : layout.glyphs) {
        const float gx[4] = {g.x0, g.x0, g.x1, g.x1}, gy[4] = {g.y0, g.y1, g.y1, g.y0};
        const float gu[4] = {g.u0, g.u0, g.u1, g.u1}, gv[4] = {g.v0, g.v1, g.v1, g.v0};
        for (int k : {0, 1, 2, 0, 2, 3}) put(gx[k] + offset.x, gy[k] + offset.y, gu[k], gv[k], {}, 0, 0, 0);
      }
    };
    // The outline: the letters in its colour, shifted all around, under the letters themselves.
    // It fades with the text and its canvas groups (each of the eight copies takes the share of
    // the alpha that makes the whole where they overlap), and keeps its colour and weight
    // whatever the look of the button it is on, so that greyed letters stay readable.
    if (const Color edge = text->Outline(); edge.a > 0) {
      const Color fill = color;
      constexpr int kCopies = 8;
      const float alpha = std::min(edge.a * text->GetColor().a * item.alpha, 1.f);
      color = {edge.r, edge.g, edge.b, 1.f - std::pow(1.f - alpha, 1.f / kCopies)};
      const float r = std::max(2.f, layout.drawnSize * 0.08f);
      for (int i = 0; i < kCopies; ++i) {
        const float turn = static_cast<float>(i) * 6.283185f / kCopies;
        letters({r * std::cos(turn), r * std::sin(turn)});
      }
      color = fill;
    }
    letters({});
  }
  FlushUi();
}

}  // namespace engine::platform
