/*
 * Works out where UI rectangles sit, within their parents and on the screen, and in what order
 * canvases draw. A rectangle's size comes from its anchors, its parent's size and a size delta;
 * its transform position is derived from an anchored position, and a move made directly on the
 * transform is read back into it. This sync runs from the root down, because a child's place
 * depends on its parent's size and pivot. A screen-space canvas without a parent takes its
 * placement from the screen instead. Group state and scale are computed on request from the
 * components found.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {
namespace {

// Raised before it is read, so the first canvas gets 1 and later ones get higher numbers.
// SortInDrawOrder uses it as the last tie-break.
uint64_t g_canvasSerial = 0;

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

}  // namespace

// Construction and destruction both raise the generation. RescanParts stores that number beside
// its component pointers, so a set found earlier can be told to be old.
UiComponent::UiComponent() {
  ++generation_;
  NoteLayoutChange();
}
UiComponent::~UiComponent() {
  ++generation_;
  NoteLayoutChange();
}

RectTransform* RectOf(const SceneObject& o) {
  // The rect transform is nearly always the first component, so look there before scanning.
  auto& comps = o.Components();
  if (!comps.empty()) {
    const Component& first = *comps.front();
    // The exact type match is what makes the static_cast valid. Anything else in front falls
    // through to the lookup below.
    if (typeid(first) == typeid(RectTransform)) return static_cast<RectTransform*>(comps.front().get());
  }
  return o.GetComponent<RectTransform>();
}

// A point inside a convex quad lies on the same side of all four edges, so cross products of both
// signs mean it is outside. Either winding works, but the corners must run in order around the
// quad. A zero counts for neither sign, which puts points on an edge inside.
bool QuadContains(const Vec2 q[4], Vec2 p) {
  bool anyPos = false, anyNeg = false;
  for (int i = 0; i < 4; ++i) {
    Vec2 a = q[i], b = q[(i + 1) % 4];
    float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    anyPos = anyPos || cross > 0;
    anyNeg = anyNeg || cross < 0;
  }
  return !(anyPos && anyNeg);
}

// ---- rect transform ----

RectTransform::RectTransform() { EventSystem::Current(); }

RectTransform* RectTransform::ParentRect() const {
  Transform* p = GetTransform().Parent();
  return p ? RectOf(p->Object()) : nullptr;
}

// The three pointers are only as good as the generation stored with them: a UI component created
// or destroyed later moves the number on.
void RectTransform::RescanParts() {
  graphic_ = GetObject().GetComponent<Graphic>();
  group_ = GetObject().GetComponent<CanvasGroup>();
  canvas_ = GetObject().GetComponent<Canvas>();
  partsGen_ = UiComponent::Generation();
}

Canvas* RectTransform::GetCanvas() const {
  for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
    RectTransform* r = RectOf(t->Object());
    if (Canvas* c = r ? r->OwnCanvas() : t->Object().GetComponent<Canvas>()) return c;
  }
  return nullptr;
}

Vec2 RectTransform::Size() const {
  // Anchors span a share of the parent and the delta is added on top: anchors 0.25 to 0.75 in a
  // parent 400 wide with a delta of 20 give 220. The parent's size is found the same way, up to
  // the first rect without a parent rect.
  if (RectTransform* p = ParentRect()) return Mul(anchorMax_ - anchorMin_, p->Size()) + sizeDelta_;
  Canvas* c = GetObject().GetComponent<Canvas>();
  // The canvas is measured in its own units, not pixels: a screen 1920 wide at scale 1.5 is 1280
  // units wide.
  if (c && c->IsScreenSpace()) {
    float s = c->ScaleFactor();
    return Vec2{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())} / s;
  }
  return sizeDelta_;
}

// Solves Size for the delta: a wanted width of 300 over an anchor span of 200 stores 100. The
// delta is relative to the parent's size at this moment, so a later parent resize still stretches
// the rect.
void RectTransform::SetSize(Vec2 size) {
  RectTransform* p = ParentRect();
  Vec2 anchorSpan = p ? Mul(anchorMax_ - anchorMin_, p->Size()) : Vec2{};
  SetSizeDelta(size - anchorSpan);
}

Rect RectTransform::LocalRect() const {
  Vec2 size = Size();
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// Works in the parent's space, whose origin is the parent's pivot. The reference point lies in the
// anchor box at this rect's own pivot. With a parent 200 wide, pivot 0.5 and both anchors at 1,
// the origin is -100 and the reference 100; an anchored x of -10 gives a local x of 90.
void RectTransform::SyncLocal(Vec2 parentSize, Vec2 parentPivot) {
  Vec2 origin = -Mul(parentPivot, parentSize);
  Vec2 amin = origin + Mul(anchorMin_, parentSize), amax = origin + Mul(anchorMax_, parentSize);
  Vec2 ref = amin + Mul(amax - amin, pivot_);
  Transform& t = GetTransform();
  Vec3 lp = t.LocalPosition();
  // A position other than the one last written was set elsewhere, so it becomes the new anchored
  // position instead of being overwritten. Before the first write there is nothing to compare
  // with, and the anchored position wins.
  if (hasWritten_ && (lp.x != written_.x || lp.y != written_.y)) anchored_ = Vec2{lp.x, lp.y} - ref;
  Vec2 want = ref + anchored_;
  if (lp.x != want.x || lp.y != want.y) t.SetLocalPosition({want.x, want.y, lp.z});
  written_ = want;
  hasWritten_ = true;
}

void RectTransform::SyncUp() {
  if (RectTransform* p = ParentRect()) {
    // The ancestors settle first, since the parent's size and pivot are the inputs for this rect.
    p->SyncUp();
    SyncLocal(p->Size(), p->Pivot());
    return;
  }
  Canvas* c = OwnCanvas();
  if (c && c->IsScreenSpace()) c->ApplyScreenLayout();
  else SyncLocal({}, {});
}

Vec2 RectTransform::AnchoredPosition() {
  SyncUp();
  return anchored_;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  // Takes in any move made directly on the transform. Without this, the second sync would see that
  // move and replace the new value with it.
  SyncUp();
  anchored_ = p;
  SyncUp();
}

void RectTransform::WorldCorners(Vec3 out[4]) {
  // Must come before the matrix is read, as it may still move this transform or those above it.
  // The corners then go around the rect, the order QuadContains relies on.
  SyncUp();
  Mat4 w = Mat4::World(GetTransform());
  Rect r = LocalRect();
  out[0] = w.MultiplyPoint({r.x, r.y, 0});
  out[1] = w.MultiplyPoint({r.x, r.y + r.height, 0});
  out[2] = w.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
  out[3] = w.MultiplyPoint({r.x + r.width, r.y, 0});
}

Rect RectTransform::ScreenRect() {
  Vec3 c[4];
  WorldCorners(c);
  Canvas* canvas = GetCanvas();
  // Only world-space corners need projecting. Under a screen-space canvas they are used as pixels
  // already, because ApplyScreenLayout puts the root at pixel positions.
  if (canvas && !canvas->IsScreenSpace()) {
    Camera* cam = canvas->WorldCamera();
    if (!cam) return {};
    for (Vec3& p : c) p = cam->WorldToScreenPoint(p);
  }
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec3& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsScreenPoint(Vec2 p) {
  Vec3 c[4];
  WorldCorners(c);
  Canvas* canvas = GetCanvas();
  Vec2 q[4];
  for (int i = 0; i < 4; ++i) {
    Vec3 s = c[i];
    if (canvas && !canvas->IsScreenSpace()) {
      Camera* cam = canvas->WorldCamera();
      if (!cam) return false;
      s = cam->WorldToScreenPoint(s);
      // One corner at or behind the camera rejects the point, since its projection would not form
      // a meaningful quad with the others.
      if (s.z <= 0) return false;
    }
    q[i] = {s.x, s.y};
  }
  return QuadContains(q, p);
}

// ---- canvas ----

Canvas::Canvas() : serial_(++g_canvasSerial) { EventSystem::Current().NoteCanvas(this); }

Camera* Canvas::WorldCamera() const { return camera_ ? camera_.Get() : Camera::Main(); }
void Canvas::SetWorldCamera(Camera* c) {
  camera_ = Ref<Camera>(c);
  NoteLayoutChange();
}

// A scaler wins over the fixed factor, and both count only in screen space; a world-space canvas
// is at 1.
float Canvas::ScaleFactor() const {
  if (auto* scaler = GetObject().GetComponent<CanvasScaler>(); scaler && IsScreenSpace())
    return scaler->ScaleFactorFor(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
  return IsScreenSpace() ? scaleFactor_ : 1.f;
}

float DrawDistance(const Canvas& canvas) {
  switch (canvas.Mode()) {
    case RenderMode::ScreenSpaceOverlay: return 0.f;
    case RenderMode::ScreenSpaceCamera: return canvas.PlaneDistance();
    case RenderMode::WorldSpace: break;
  }
  Camera* cam = canvas.WorldCamera();
  if (!cam) return 0.f;
  return cam->WorldToScreenPoint(canvas.GetTransform().Position()).z;
}

// Orders canvases back to front, so the last one is on top. Those that are not overlays come
// first, the farthest leading: distance 10 goes before 5. Overlays follow, and ties fall to the
// sort order, then the serial. Distances are computed once per canvas, not in each comparison.
void SortInDrawOrder(std::vector<Canvas*>& roots) {
  struct Keyed {
    Canvas* canvas;
    bool overlay;
    float distance;
  };
  // Kept between calls: a world-space canvas sorts on every event-system use.
  static std::vector<Keyed> keyed;
  keyed.clear();
  for (Canvas* c : roots)
    keyed.push_back({c, c->Mode() == RenderMode::ScreenSpaceOverlay, DrawDistance(*c)});
  // The serial makes the order total, so an unstable sort (which needs no buffer) gives it.
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.overlay != b.overlay) return !a.overlay;
    if (!a.overlay && a.distance != b.distance) return a.distance > b.distance;
    const Canvas& ca = *a.canvas;
    const Canvas& cb = *b.canvas;
    return ca.SortOrder() != cb.SortOrder() ? ca.SortOrder() < cb.SortOrder() : ca.Serial() < cb.Serial();
  });
  for (size_t i = 0; i < roots.size(); ++i) roots[i] = keyed[i].canvas;
}

bool Canvas::IsRoot() const {
  for (Transform* t = GetTransform().Parent(); t; t = t->Parent())
    if (t->Object().GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::ApplyScreenLayout() {
  // Pixel positions hold only at the top of the hierarchy, so a canvas with any parent is left
  // alone.
  if (!IsScreenSpace() || GetTransform().Parent()) return;
  RectTransform* rt = RectOf(GetObject());
  if (!rt) return;
  auto w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  float s = ScaleFactor();
  Transform& t = GetTransform();
  // Putting the pivot at its share of the screen makes the rect cover it exactly: with pivot 0.5,
  // 1920 pixels and scale 1.5, the position is 960 and the left edge 960 - 0.5 * 1280 * 1.5 = 0.
  Vec3 pos{rt->Pivot().x * w, rt->Pivot().y * h, 0};
  if (t.LocalPosition() != pos) t.SetLocalPosition(pos);
  if (t.LocalRotation() != Quat::Identity()) t.SetLocalRotation(Quat::Identity());
  if (t.LocalScale() != Vec3{s, s, s}) t.SetLocalScale({s, s, s});
  rt->SetSizeDelta(Vec2{w, h} / s);
}

float CanvasScaler::ScaleFactorFor(float w, float h) const {
  if (reference_.x <= 0 || reference_.y <= 0 || w <= 0 || h <= 0) return 1.f;
  // Blending logarithms makes doubling and halving cancel out: twice the reference width and half
  // its height at match 0.5 give exactly 1. Match 0 follows the width, 1 the height. The test
  // above keeps zero and negative sizes out of the logarithm.
  float logW = std::log2(w / reference_.x), logH = std::log2(h / reference_.y);
  return std::exp2(Lerp(logW, logH, match_));
}

GroupState StateOf(const SceneObject& object) {
  GroupState s;
  bool groupsDone = false, sortDone = false;
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
    const SceneObject& o = t->Object();
    if (!groupsDone)
      if (auto* g = o.GetComponent<CanvasGroup>(); g && g->Enabled()) {
        s.alpha *= g->Alpha();
        s.interactable = s.interactable && g->Interactable();
        s.blocksRaycasts = s.blocksRaycasts && g->BlocksRaycasts();
        // Ends only the collecting of groups; the walk goes on, because canvases further up still
        // count.
        groupsDone = g->IgnoreParentGroups();
      }
    if (auto* c = o.GetComponent<Canvas>()) {
      if (!s.canvas) s.canvas = c;
      s.canvasesEnabled = s.canvasesEnabled && c->Enabled();
      // The nearest canvas that overrides sorting decides, or else the root canvas. A nested
      // canvas without the override has no say.
      if (!sortDone && (c->OverrideSorting() || c->IsRoot())) {
        s.sortOrder = c->SortOrder();
        sortDone = true;
      }
    }
  }
  return s;
}

SceneObject* CreateElement(std::string name, Transform* parent, Vec2 size) {
  SceneObject* o = SceneObject::Create(std::move(name), parent);
  o->AddComponent<RectTransform>()->SetSizeDelta(size);
  return o;
}

SceneObject* CreateCanvas(std::string name, Vec2 referenceResolution, float match, int sortOrder) {
  SceneObject* o = SceneObject::Create(std::move(name));
  // Added first, the rect transform is where RectOf looks before it scans.
  o->AddComponent<RectTransform>();
  o->AddComponent<Canvas>()->SetSortOrder(sortOrder);
  auto* scaler = o->AddComponent<CanvasScaler>();
  scaler->SetReferenceResolution(referenceResolution);
  scaler->SetMatchWidthOrHeight(match);
  return o;
}

}  // namespace engine::ui
