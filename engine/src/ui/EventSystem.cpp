/*
 * Turns touches into pointer events on UI objects. A rebuild walks the root canvases in drawing
 * order, settles their rects and lists the graphics that can be hit as screen quads; ray casts
 * read that list from the end, so what is drawn last is hit first. The list is kept while layout,
 * screen size and transforms stay the same, though not with a world-space canvas among the roots.
 * Each finger has one record, which Press fills, Move updates and Release closes. RaycastTop and
 * Targets do not refresh by themselves, so Refresh must come before them.
 */
#include "engine/ui/EventSystem.h"

#include "internal/UiEvents.h"

#include <algorithm>
#include <optional>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {
namespace {

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// Handed down the walk by value, so what a canvas or group changes reaches its descendants but not
// its siblings.
struct WalkState {
  int sortOrder = 0;
  int rootRank = 0;  // place of the root canvas in drawing order
  bool blocks = true;
  Camera* camera = nullptr;  // set for world-space canvases
  bool world = false;
  bool overlay = true;
};

// A world transform: scale and offset while nothing above is rotated (the usual case, and
// cheap), else a full matrix.
struct Placement {
  bool simple = true;
  Vec3 scale{1, 1, 1}, offset;
  std::optional<Mat4> full;  // only when something above is rotated

  Placement Child(const Transform& t) const {
    Placement c;
    Quat q = t.LocalRotation();
    // Without rotation, scale and offset are enough: under scale 2 and offset 100, a child at 10
    // with scale 0.5 gets offset 120 and scale 1. One rotated transform switches its whole subtree
    // to matrices, since a child is simple only under a simple parent.
    if (simple && q == Quat::Identity()) {
      Vec3 lp = t.LocalPosition();
      c.scale = Scale(scale, t.LocalScale());
      c.offset = offset + Scale(scale, lp);
      return c;
    }
    c.simple = false;
    c.full = Full() * Mat4::TRS(t.LocalPosition(), q, t.LocalScale());
    return c;
  }
  // Reads the matrix whenever simple is false, so whoever clears that flag must also set the
  // matrix, as Child and Rebuild do.
  Mat4 Full() const { return simple ? Mat4::TRS(offset, Quat::Identity(), scale) : *full; }
  Vec3 Apply(Vec3 p) const { return simple ? offset + Scale(scale, p) : full->MultiplyPoint(p); }
};

using internal::LayoutNode;
using LayoutNodes = std::vector<LayoutNode>;

// Goes depth first with parents before children, which yields targets in drawing order. Each
// visited object also leaves a node, and SameTree later replays the walk against those nodes, so a
// change to which objects are visited here must be made there too.
void Walk(SceneObject& o, RectTransform* rt, const Placement& parentPlace, Vec2 parentSize, Vec2 parentPivot,
          bool hasParentRect, WalkState st, std::vector<HitTarget>& out, LayoutNodes& nodes) {
  const Transform& t = o.GetTransform();
  // Kept as an index, because the recursion grows the vector and a reference into it could dangle.
  size_t node = nodes.size();
  // Recorded before the early returns, so an object at which the walk stops is still known, marked
  // as not descended into.
  nodes.push_back({&t, 0, o.ActiveInHierarchy(), false});
  if (!o.ActiveInHierarchy()) return;
  Vec2 size;
  if (rt) {
    if (hasParentRect) {
      // Takes the parent's size from the walk, so the size needs one multiplication and no climb
      // through the ancestors.
      rt->SyncLocal(parentSize, parentPivot);
      size = Mul(rt->AnchorMax() - rt->AnchorMin(), parentSize) + rt->SizeDelta();
    } else {
      size = rt->Size();
    }
  }
  // Read only after SyncLocal, which may have just moved this transform.
  Placement place = parentPlace.Child(t);

  if (rt) {
    if (Canvas* c = rt->OwnCanvas()) {
      // A disabled canvas takes everything below it out of the targets, nested canvases included.
      if (!c->Enabled()) return;
      if (c->OverrideSorting()) st.sortOrder = c->SortOrder();
    }
    // A group that ignores its parents starts afresh and can make its subtree block again; any
    // other can only take blocking away.
    if (CanvasGroup* g = rt->GetGroup(); g && g->Enabled())
      st.blocks = g->IgnoreParentGroups() ? g->BlocksRaycasts() : st.blocks && g->BlocksRaycasts();
    Graphic* gr = rt->GetGraphic();
    if (gr && st.blocks && gr->RaycastTarget() && gr->IsActiveAndEnabled()) {
      Vec2 pivot = rt->Pivot();
      float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
      Vec3 corners[4] = {{x0, y0, 0}, {x0, y0 + size.y, 0}, {x0 + size.x, y0 + size.y, 0}, {x0 + size.x, y0, 0}};
      HitTarget h;
      h.object = &o;
      h.sortOrder = st.sortOrder;
      h.rootRank = st.rootRank;
      h.overlay = st.overlay;
      bool ok = true;
      for (int i = 0; i < 4; ++i) {
        Vec3 w = place.Apply(corners[i]);
        if (st.world) {
          // Without a camera the depth is set to -1, which fails the test below, so the graphic
          // cannot be hit.
          w = st.camera ? st.camera->WorldToScreenPoint(w) : Vec3{0, 0, -1};
          // A single corner at or behind the camera drops the graphic, since its screen quad would
          // be meaningless.
          ok = ok && w.z > 0;
        }
        h.quad[i] = {w.x, w.y};
      }
      if (ok) {
        float bx0 = h.quad[0].x, bx1 = bx0, by0 = h.quad[0].y, by1 = by0;
        for (const Vec2& q : h.quad) {
          bx0 = std::min(bx0, q.x);
          bx1 = std::max(bx1, q.x);
          by0 = std::min(by0, q.y);
          by1 = std::max(by1, q.y);
        }
        // The upright box around the quad, stored so that Hits can turn most points away without
        // the edge tests.
        h.box = {bx0, by0, bx1 - bx0, by1 - by0};
        out.push_back(h);
      }
    }
  }
  // An object without a rect is still walked through. Its children get no parent rect and so find
  // their size through Size.
  Vec2 pivot = rt ? rt->Pivot() : Vec2{};
  nodes[node].children = static_cast<uint32_t>(t.Children().size());
  nodes[node].descended = true;
  for (Transform* child : t.Children())
    Walk(child->Object(), RectOf(child->Object()), place, size, pivot, rt != nullptr, st, out, nodes);
}

// Whether walking from `t` now would reach the objects the recorded walk reached, in the same
// order, in the same activation, none of them moved since. Only live objects are followed, so
// a recorded pointer to a freed object is compared but never read.
bool SameTree(const Transform& t, const LayoutNodes& nodes, size_t& next, uint64_t newest) {
  // The tree now holds more objects than were recorded.
  if (next == nodes.size()) return false;
  const LayoutNode& n = nodes[next++];
  if (n.transform != &t || n.active != t.Object().ActiveInHierarchy() || t.Version() > newest) return false;
  // The walk stopped here, so changes further down cannot have affected the targets while this
  // object stays as it was.
  if (!n.descended) return true;
  if (t.Children().size() != n.children) return false;
  for (const Transform* child : t.Children())
    if (!SameTree(*child, nodes, next, newest)) return false;
  return true;
}

bool Hits(const HitTarget& h, Vec2 p) {
  // Points on the border pass, in agreement with QuadContains.
  if (p.x < h.box.x || p.y < h.box.y || p.x > h.box.x + h.box.width || p.y > h.box.y + h.box.height) return false;
  return QuadContains(h.quad, p);
}

}  // namespace

EventSystem& EventSystem::Current() {
  static EventSystem* s = new EventSystem();  // never freed: the engine keeps a pointer to it
  return *s;
}

EventSystem::EventSystem() { Engine::Get().AddSystem(this); }
EventSystem::~EventSystem() = default;

// Only stores the canvas, which is still under construction when it calls this.
void EventSystem::NoteCanvas(Canvas* canvas) { canvases_.emplace_back(canvas); }

void EventSystem::OnReset() {
  // Live canvases stay listed: each one registers once, in its constructor, and would not come
  // back after a full clear.
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  targets_.clear();
  layoutNodes_.clear();
  layoutRoots_.clear();
  layoutCached_ = false;
  pointers_.clear();
  dragThreshold_ = 10.f;
  enabled_ = true;
}

void EventSystem::Rebuild() {
  targets_.clear();
  layoutNodes_.clear();
  // Has to precede the loop below, which uses each reference without testing it.
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  std::vector<Canvas*>& roots = layoutRoots_;
  roots.clear();
  bool anyWorld = false;
  for (auto& r : canvases_) {
    Canvas* c = r.Get();
    // Nested canvases are left out here because the walk from their root reaches them.
    if (c->GetObject().ActiveInHierarchy() && c->Enabled() && c->IsRoot()) roots.push_back(c);
  }
  SortInDrawOrder(roots);
  for (size_t rank = 0; rank < roots.size(); ++rank) {
    Canvas* c = roots[rank];
    // Sets the root's position, scale and size before Walk derives everything below from them.
    c->ApplyScreenLayout();
    WalkState st;
    st.sortOrder = c->SortOrder();
    st.rootRank = static_cast<int>(rank);
    st.overlay = c->Mode() == RenderMode::ScreenSpaceOverlay;
    st.world = !c->IsScreenSpace();
    st.camera = st.world ? c->WorldCamera() : nullptr;
    anyWorld = anyWorld || st.world;
    Transform* parent = c->GetTransform().Parent();
    Placement above;
    // A root canvas may still hang under ordinary objects. Their combined transform is taken as a
    // matrix, whether or not any of them is rotated.
    if (parent) {
      above.simple = false;
      above.full = Mat4::World(*parent);
    }
    Walk(c->GetObject(), RectOf(c->GetObject()), above, {}, {}, false, st, targets_, layoutNodes_);
  }
  // Nested canvases with their own sort order may break the order of the walk: they move among
  // the overlays by their order, and within their own root canvas in the world.
  auto bySort = [](const HitTarget& a, const HitTarget& b) {
    // Overlays come after the rest and compare by sort order alone, so a nested canvas at 5 in one
    // overlay rises above another overlay at 3. Elsewhere the root's rank decides first and the
    // sort order only within that root.
    if (a.overlay != b.overlay) return !a.overlay;
    if (!a.overlay && a.rootRank != b.rootRank) return a.rootRank < b.rootRank;
    return a.sortOrder < b.sortOrder;
  };
  // Usually the walk is in order already. When it is not, the sort must be stable, as targets with
  // equal keys depend on the walk for which one is on top.
  if (!std::is_sorted(targets_.begin(), targets_.end(), bySort))
    std::stable_sort(targets_.begin(), targets_.end(), bySort);

  // Taken after the walk, which itself moves transforms and sizes to match the anchors.
  layoutTransforms_ = 0;
  for (const LayoutNode& n : layoutNodes_) layoutTransforms_ = std::max(layoutTransforms_, n.transform->Version());
  // Canvases outside the walk, such as inactive ones, count too, because LayoutCurrent compares
  // every listed canvas with this number.
  for (const Ref<Canvas>& c : canvases_) layoutTransforms_ = std::max(layoutTransforms_, c->GetTransform().Version());
  layoutVersion_ = UiComponent::LayoutVersion();
  layoutWidth_ = Screen::Width();
  layoutHeight_ = Screen::Height();
  // World-space quads depend on the camera as well, and its movement is not among the things
  // LayoutCurrent compares. With such a canvas each refresh therefore rebuilds.
  layoutCached_ = !anyWorld;
}

bool EventSystem::LayoutCurrent() const {
  if (!layoutCached_ || layoutVersion_ != UiComponent::LayoutVersion() || layoutWidth_ != Screen::Width() ||
      layoutHeight_ != Screen::Height())
    return false;
  // Transform versions only grow, so anything moved since the rebuild is newer than all it saw.
  // A canvas moved in the hierarchy may have become a root or stopped being one.
  for (const Ref<Canvas>& r : canvases_) {
    const Canvas* c = r.Get();
    // This also guards the raw pointers in layoutRoots_ read below: a root that has gone shows up
    // here as an empty reference, and the function returns before touching it.
    if (!c || c->GetTransform().Version() > layoutTransforms_) return false;
  }
  size_t next = 0;
  for (const Canvas* c : layoutRoots_)
    if (!SameTree(c->GetTransform(), layoutNodes_, next, layoutTransforms_)) return false;
  // All recorded nodes must be used up, otherwise the earlier walk saw more than there is now.
  return next == layoutNodes_.size();
}

void EventSystem::Refresh() {
  if (!LayoutCurrent()) Rebuild();
}

const std::vector<HitTarget>& EventSystem::Targets() { return targets_; }

SceneObject* EventSystem::RaycastTop(Vec2 screen) {
  for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
    if (Hits(*it, screen)) return it->object;
  return nullptr;
}

// A negative id asks about the mouse, any other about the touch with that finger id. A finger that
// is not down gives false.
bool EventSystem::IsPointerOverUI(int pointerId) {
  Vec2 pos;
  if (pointerId < 0) {
    pos = Input::MousePosition();
  } else {
    bool found = false;
    for (const Touch& t : Input::Touches())
      if (t.fingerId == pointerId) {
        pos = t.position;
        found = true;
      }
    if (!found) return false;
  }
  EventSystem& es = Current();
  es.Refresh();
  return es.RaycastTop(pos) != nullptr;
}

bool EventSystem::SendSubmit(SceneObject& target) {
  BaseEventData e;
  e.eventSystem = this;
  return ExecuteOn<ISubmitHandler>(&target, [&](ISubmitHandler& h) { h.OnSubmit(e); });
}

PointerEventData& EventSystem::Pointer(int id) {
  for (auto& p : pointers_)
    if (p.pointerId == id) return p;
  pointers_.push_back({});
  pointers_.back().pointerId = id;
  pointers_.back().eventSystem = this;
  return pointers_.back();
}

void EventSystem::OnInputPhase() {
  if (enabled_) ProcessPointers();
}

void EventSystem::ProcessPointers() {
  bool built = false;
  // Copied: handlers may queue input or read the touches while we go.
  std::vector<Touch> touches = Input::Touches();
  for (const Touch& t : touches) {
    // A finger at rest changes nothing, so it does not even cause a refresh.
    if (t.phase == TouchPhase::Stationary) continue;
    // The refresh waits for the first touch that needs it and is done once for the whole pass.
    if (!built) {
      Refresh();
      built = true;
    }
    bool known = std::any_of(pointers_.begin(), pointers_.end(), [&](auto& p) { return p.pointerId == t.fingerId; });
    bool ends = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    if (t.phase == TouchPhase::Moved && !known) continue;  // pressed while events were off
    PointerEventData& d = Pointer(t.fingerId);
    // A touch that ends without a record still gets its press first, so a tap seen only in its
    // final phase goes through press and release like any other.
    if (t.phase == TouchPhase::Began || (ends && !known)) {
      // The press happened where the finger was before this frame's movement.
      Vec2 start = t.position - t.deltaPosition;
      // Starts from an empty record, as finger ids are reused and an older press or drag must not
      // carry over.
      d = PointerEventData{};
      d.eventSystem = this;
      d.pointerId = t.fingerId;
      d.position = d.pressPosition = start;
      Press(d);
      // The movement of this frame follows as a separate step: at 110 with a delta of 10, the
      // press happens at 100 and the move goes to 110.
      if (start != t.position) Move(d, t.position);
    } else if (t.position != d.position) {
      Move(d, t.position);
    }
    if (ends) {
      Release(d);
      int id = t.fingerId;
      // With the record gone, a later move of that id is ignored until a new press creates one.
      std::erase_if(pointers_, [id](const PointerEventData& p) { return p.pointerId == id; });
    }
  }
}

void EventSystem::Press(PointerEventData& d) {
  d.delta = {};
  d.hit = RaycastTop(d.position);
  SceneObject* hit = d.hit.Get();
  SceneObject* press = HandlerInParents<IPointerDownHandler>(hit);
  if (press) ExecuteOn<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  else press = HandlerInParents<IPointerClickHandler>(hit);
  // Set after the down handler has run, so that handler does not find itself here yet. An object
  // that handles only clicks is taken as well and can still be clicked.
  d.pointerPress = press;
  // Looked up separately from the press, so a finger put down on a button inside a draggable panel
  // can press the one and drag the other.
  d.pointerDrag = HandlerInParents<IDragHandler>(hit);
  d.eligibleForClick = press != nullptr;
  d.dragging = false;
}

void EventSystem::Move(PointerEventData& d, Vec2 to) {
  d.delta = to - d.position;
  d.position = to;
  d.hit = RaycastTop(to);
  SceneObject* drag = d.pointerDrag.Get();
  // With nothing to drag, distance does not matter: the press stays eligible, and Release decides
  // by where the finger comes up.
  if (!drag) return;
  // Measured from where the press began, not from the last step, so two moves of 6 in one
  // direction pass a threshold of 10.
  if (!d.dragging && (to - d.pressPosition).Length() >= dragThreshold_) {
    d.dragging = true;
    ExecuteOn<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
  }
  if (!d.dragging) return;
  // Once another object is dragged, the pressed one gets its up event and loses the click. If both
  // are the same object, the press goes on and may still end in a click.
  if (SceneObject* press = d.pointerPress.Get(); press && press != drag) {
    ExecuteOn<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
  }
  ExecuteOn<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Release(PointerEventData& d) {
  d.hit = RaycastTop(d.position);
  SceneObject* press = d.pointerPress.Get();
  if (press) ExecuteOn<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  SceneObject* click = HandlerInParents<IPointerClickHandler>(d.hit.Get());
  // A click needs the finger to come up over the object it went down on, or over a child whose
  // nearest click handler is that object. The up event has been sent by then.
  if (press && d.eligibleForClick && click == press)
    ExecuteOn<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  // Sent only if the drag got under way, which pairs each end with an earlier begin.
  if (d.dragging)
    if (SceneObject* drag = d.pointerDrag.Get())
      ExecuteOn<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  d.dragging = false;
  d.pointerPress = nullptr;
  d.pointerDrag = nullptr;
}

}  // namespace engine::ui
