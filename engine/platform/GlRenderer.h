// The OpenGL ES 3 renderer: draws the headless scene state each frame. Per camera, by depth:
// clear, lit meshes (vertex colours times "_Color" where the vertex alpha lets it paint, "_Albedo"
// added, grey blend by "_GrayscaleIntensity"), then particles as camera-facing soft quads. Then the interface:
// world-space and camera-space canvases, then screen overlays, each by sort order; images as
// rounded coloured quads and texts from baked glyph atlases.
//
// Needs a current GL ES 3 context for its whole life; it joins the engine's frame on
// construction and leaves it on destruction.
#pragma once
#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"
#include "engine/Geometry.h"
#include "engine/platform/GlFont.h"

namespace engine {
class Camera;
class MeshRenderer;
class ParticleEffect;
struct Mesh;
namespace ui {
class Canvas;
class Graphic;
class Text;
}
}  // namespace engine

namespace engine::platform {

class GlRenderer final : public EngineSystem {
 public:
  GlRenderer();
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // False when the shaders did not build; Error() says why. A renderer that is not ready draws
  // nothing.
  bool Ready() const { return ready_; }
  const std::string& Error() const { return error_; }

  void OnRender() override {
    if (drawEachFrame_) Draw();
  }
  // Off, frames are drawn only when Draw is called (a scripted run draws only its pictures).
  void SetDrawEachFrame(bool on) { drawEachFrame_ = on; }
  // Draws the scene as it stands into the current framebuffer.
  void Draw();

  // Gets ready what the first frames of a scene would otherwise stop for: every program drawn
  // once in every way the frames draw it (so the driver builds its code), every named sprite
  // uploaded, the glyph atlases baked, and the scene loaded by then drawn once, unseen. Takes a
  // few hundred milliseconds: call it while a still picture (the splash) is on the screen.
  void WarmUp();

  // Meshes uploaded and still cached.
  size_t CachedMeshCount() const { return meshes_.size(); }

  // A graphic to draw with the alpha of its canvas groups and its nested sort order.
  struct UiItem {
    ui::Graphic* graphic;
    float alpha;
    int sortOrder;
    // The look of the button it belongs to: 0 as drawn, or kPressed and kUnavailable (greyed).
    static constexpr uint8_t kPressed = 1, kUnavailable = 2;
    uint8_t buttonLook = 0;
  };

  struct UiVertex {
    float x, y, z;         // pixels on the screen, or a point in the world for a world canvas
    float u, v;
    float r, g, b, a;
    float lx, ly;          // pixels from the rectangle's centre, along its own axes
    float hw, hh, radius;  // half size and corner radius in pixels
  };

 private:
  struct GpuMesh {
    std::weak_ptr<Mesh> owner;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;  // drawn: without the triangles that cover no pixel
    size_t vertexCount = 0, meshIndices = 0;  // the mesh's own counts when it was uploaded
    // The mesh as a shadow caster, made on its first use as one: its triangles one by one, each
    // vertex with the other two corners of its triangle; shadowVertices < 0 until made.
    GLuint shadowVao = 0, shadowVbo = 0;
    GLsizei shadowVertices = -1;
    GLsizei shadowSides = 0;  // the first ones: all but the triangles that face straight up or down
  };
  struct Program {
    GLuint id = 0;
    std::vector<std::pair<const char*, GLint>> uniforms;  // names are the callers' literals
    GLint U(const char* name);
  };
  // What one drawn copy of a mesh needs, laid out as the instanced attributes read it.
  struct Instance {
    float model[16];
    float normal[9];
    float color[4];
    float albedoGray[4];
  };
  // A renderer the camera sees: its squared distance, the mesh it draws this frame (its
  // stand-in when small on the screen), its instance data and the batch it joins.
  struct Visible {
    MeshRenderer* renderer;
    float distance;
    const GpuMesh* gpu;
    uint32_t slot;
    int batch;
    bool pattern, mirrored;
  };
  // Consecutive instances drawn by one call; a blended patterned mesh is a batch of its own.
  struct Batch {
    const GpuMesh* gpu;
    bool mirrored;
    uint32_t first, count;
    MeshRenderer* patterned;
    bool whole = false;  // a shadow caster with its flat faces: copies that lean
  };

  void Collect();
  void DrawCamera(Camera& camera, bool first);
  // Instance data of a renderer into scratch_; the mesh draws mirrored when the result is true.
  bool FillInstance(MeshRenderer& r, Instance& out);
  int JoinBatch(std::vector<Batch>& batches, const GpuMesh* gpu, bool mirrored, bool whole = false);
  void DrawBatches(const std::vector<Batch>& batches);
  void SetUpInstances();
  void PointInstances(uint32_t first);
  struct PatternLook {
    Vec4 tiling;
    float blend = 0;
    Color line = Color::White();
  };
  static PatternLook PatternOf(const MeshRenderer& r);
  void DrawPatterned(const GpuMesh& gpu, const Instance& instance, const PatternLook& look);

  void DrawShadows(const Mat4& viewProj);
  void DrawParticles(Camera& camera, const Mat4& viewProj);
  void DrawParticleVerts(const Mat4& viewProj);
  void DrawInterface();
  void DrawCanvas(ui::Canvas& canvas);
  void FlushUi();
  struct SpriteTex {
    GLuint id = 0;
    uint64_t serial = 0;
    int width = 0, height = 0, border = 0;
    int levels = 1;     // in its chain, the full picture included
    int baseLevel = 0;  // the level it is drawn from now
    // The box of the texels that show (alpha above 0): u and v (from the top) of its top-left
    // and bottom-right corners; empty (right not past left) when none does.
    float shown[4] = {0, 0, 1, 1};
  };
  // The texture of a named sprite, uploaded on first use; null when there is no such sprite.
  SpriteTex* SpriteTexture(const std::string& name);
  static int SpriteLevel(const SpriteTex& tex, float texels);
  static void UiBlending();
  static void UploadMipmapped(std::vector<uint8_t> level, int width, int height);
  const GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
  const GpuMesh* UploadCaster(const std::shared_ptr<Mesh>& mesh);
  static void Release(GpuMesh& gpu);
  void SweepMeshes();
  bool Build(Program& p, const char* vs, const char* fs, const char* what);
  bool BuildUi();

  // A vertex buffer written anew every frame. Its storage is set once and grows only when a
  // frame needs more; each write goes behind the previous one, starting over at the front when
  // the rest would not hold it, so no draw reads what a later write of the frame replaced.
  // (Storage set again on every upload made the driver take new memory each time.)
  struct StreamBuffer {
    GLuint id = 0;
    size_t capacity = 0, next = 0;  // bytes
    void Create(size_t bytes);
    // Binds the buffer and copies `bytes` in at a multiple of `stride`; returns the vertex index
    // they start at.
    GLint Write(const void* data, size_t bytes, size_t stride);
  };

  bool ready_ = false, drawEachFrame_ = true;
  std::string error_;
  Program lit_, pattern_, shadow_, particle_;
  // The interface's programs by what a run of its vertices draws: every run shares one texture.
  enum UiKind { kUiShape, kUiGlyph, kUiSprite, kUiKinds };
  Program ui_[kUiKinds];
  UiKind uiKind_ = kUiShape;
  int uiLevel_ = 0;  // of the sprite the run being gathered draws
  // Sets the interface's uniforms in each of its programs; the one in use is FlushUi's to choose.
  template <typename F>
  void ForUiPrograms(F set);
  Program* program_ = nullptr;  // in use while meshes are drawn
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  GLuint particleVao_ = 0, uiVao_ = 0;
  StreamBuffer particleVbo_, uiVbo_;
  uint64_t frames_ = 0;

  // Gathered once per frame, reused by every camera.
  std::vector<MeshRenderer*> renderers_;
  std::vector<ParticleEffect*> effects_;
  std::vector<ui::Canvas*> canvases_;
  Camera* lastCamera_ = nullptr;  // drew last this frame: its depth is in the buffer
  std::vector<Visible> transparent_, opaque_, casters_;
  std::vector<Instance> scratch_, instances_;  // by renderer; then in the order they are drawn
  std::vector<Instance> uploaded_;             // what the instance buffer holds from its start
  std::vector<Batch> batches_, shadowBatches_, transparentBatches_;
  GLuint instanceVbo_ = 0;
  Mat4 viewProj_;  // of the camera drawing
  size_t instanceCapacity_ = 0;  // instances the buffer's storage holds
  std::vector<float> particleVerts_;
  std::vector<UiVertex> uiVerts_;
  // A canvas's vertices go up in one upload; each run of them draws with its own texture and program.
  struct UiRun {
    GLuint texture;
    UiKind kind;
    GLint first;
    SpriteTex* sprite;  // null but for sprites, drawn from their `level`
    int level;
  };
  std::vector<UiRun> uiRuns_;
  std::vector<UiItem> uiItems_;
  // Glyphs of each text as last laid out, with what they were laid out for.
  struct TextLayout {
    bool laidOut = false, bold = false;
    std::string text, font;
    float pixelSize = 0, fit = 0, width = 0, height = 0;
    float drawnSize = 0;  // the letters' size once fitted to the width
    ui::TextAnchor alignment{};
    const GlyphAtlas* atlas = nullptr;  // null: nothing to draw
    std::vector<GlyphQuad> glyphs;
    uint64_t lastFrame = 0;
  };
  const TextLayout& LaidOut(const ui::Text& text, float pixelSize, float width, float height);
  void SweepTexts();
  std::unordered_map<const ui::Text*, TextLayout> texts_;
  std::vector<Camera*> cameras_;
  GLuint uiTexture_ = 0, whiteTexture_ = 0;
  std::unordered_map<std::string, SpriteTex> sprites_;
  FontLibrary fonts_;
};

}  // namespace engine::platform
