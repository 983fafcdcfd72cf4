#include "content/ShowroomScene.h"

#include "content/DrivingTemplates.h"
#include "content/PuzzleTemplates.h"
#include "content/TemplateKit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Render.h"
#include "engine/RigidBody.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace content {
namespace {

using namespace engine;

constexpr float kCell = 3.4f;         // spacing of the display stands
constexpr float kFit = 2.6f;          // the largest side a shown template keeps
constexpr float kGroupGap = 2.4f;     // extra space above each shelf of key groups, for the headers
constexpr float kStandHeight = 0.08f;

// A caption that follows a point of the world on the screen.
class ShowroomLabel final : public Component {
 public:
  const char* TypeName() const override { return "ShowroomLabel"; }
  Vec3 anchor;
  void OnLateUpdate() override { Place(); }
  void OnStart() override { Place(); }

 private:
  void Place() {
    Camera* cam = Camera::Main();
    ui::RectTransform* rt = ui::RectOf(GetObject());
    ui::Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    if (!cam || !canvas) return;
    Vec3 s = cam->WorldToScreenPoint(anchor);
    float scale = canvas->ScaleFactor();
    rt->SetAnchoredPosition({s.x / scale, s.y / scale});
    if (auto* g = GetObject().GetComponent<ui::Graphic>()) g->SetEnabled(s.z > 0);
  }
};

struct Shown {
  std::string key;
  SceneObject* root = nullptr;
  Bounds bounds;
};

// The box of the meshes that will show. Scene building defers activation, so what counts is
// each object's own active flag along the tree, not its live state.
bool MeshBounds(SceneObject& o, Bounds& out, bool any = false) {
  if (!o.ActiveSelf()) return any;
  if (auto* r = o.GetComponent<MeshRenderer>(); r && r->Enabled() && r->GetMesh()) {
    Bounds b = r->WorldBounds();
    if (!any) out = b;
    out.Encapsulate(b.Min());
    out.Encapsulate(b.Max());
    any = true;
  }
  for (Transform* child : o.GetTransform().Children()) any = MeshBounds(child->Object(), out, any);
  return any;
}

// Builds a template, scales it to fit a stand and puts it on the floor centred on `spot`.
bool Show(const std::string& key, Vec3 spot, Shown& out) {
  const Template* tpl = Templates::Find(key);
  SceneObject* root = tpl ? Instantiate(*tpl) : nullptr;
  if (!root) return false;
  Bounds b;
  if (!MeshBounds(*root, b)) {
    SceneObject::Destroy(root);
    return false;
  }
  // On display nothing falls or drifts away.
  std::vector<RigidBody*> bodies;
  root->GetComponentsInChildren(bodies, true);
  for (RigidBody* body : bodies) body->SetKinematic(true);
  Transform& t = root->GetTransform();
  Vec3 size = b.Size();
  float largest = std::max({size.x, size.y, size.z, 1e-3f});
  // Big pieces shrink onto the stand; props smaller than a unit grow up to twice their size so
  // they can be made out from the camera.
  float s = largest > kFit ? kFit / largest : largest < 1.f ? std::min(2.f, 1.f / largest) : 1.f;
  t.SetLocalScale(t.LocalScale() * s);
  MeshBounds(*root, b);
  t.SetPosition(t.Position() + Vec3{spot.x - b.center.x, kStandHeight - b.Min().y, spot.z - b.center.z});
  MeshBounds(*root, b);
  out = {key, root, b};
  return true;
}

std::string GroupOf(const std::string& key) { return key.substr(0, key.rfind('/')); }
std::string NameOf(const std::string& key) { return key.substr(key.rfind('/') + 1); }

void AddFloor(float width, float depth, Vec3 center) {
  SceneObject* floor = SceneObject::Create("ShowroomFloor");
  floor->GetTransform().SetPosition({center.x, -0.05f, center.z});
  auto* r = floor->AddComponent<MeshRenderer>();
  auto mesh = Meshes::Box({width, 0.1f, depth}, {0.98f, 0.92f, 0.8f, 1}, "ShowroomFloor");
  r->SetMesh(mesh);
  auto mat = std::make_shared<Material>("ShowroomFloor");
  mat->SetMainColor(Color::White());
  r->SetSharedMaterial(mat);
  floor->AddComponent<BoxCollider>()->SetSize({width, 0.1f, depth});
}

// A round plinth under each template, in the colour of its group.
void AddStand(Vec3 spot, Color color) {
  static std::shared_ptr<Mesh> mesh = Meshes::Cylinder(kCell * 0.42f, kStandHeight, 28, Color::White(), "ShowroomStand");
  SceneObject* stand = SceneObject::Create("ShowroomStand");
  stand->GetTransform().SetPosition({spot.x, kStandHeight * 0.5f, spot.z});
  auto* r = stand->AddComponent<MeshRenderer>();
  r->SetMesh(mesh);
  auto mat = std::make_shared<Material>("ShowroomStand");
  mat->SetMainColor(color);
  r->SetSharedMaterial(mat);
}

void AddSparkles(Vec3 at) {
  SceneObject* o = SceneObject::Create("ShowroomSparkles");
  o->GetTransform().SetPosition(at);
  o->GetTransform().SetRotation(Quat::LookRotation(Vec3::Up(), Vec3::Forward()));
  auto* p = o->AddComponent<ParticleEffect>();
  p->settings.loop = true;
  p->settings.duration = 2.f;
  p->settings.rate = 28.f;
  p->settings.lifetime = 2.2f;
  p->settings.lifetimeJitter = 0.3f;
  p->settings.speed = 3.2f;
  p->settings.coneAngle = 35.f;
  p->settings.gravity = 2.2f;
  p->settings.startSize = 0.35f;
  p->settings.endSize = 0.12f;
  p->settings.startColor = {1.f, 0.85f, 0.3f, 1.f};
  p->settings.endColor = {1.f, 0.45f, 0.7f, 0.f};
  p->settings.playOnEnable = true;
}

// `width` in canvas units; names wrap at their underscores when they are too long for it.
void AddLabel(Transform* canvas, std::string text, Vec3 anchor, Vec2 pivot, float width, int size, Color color,
              bool bold) {
  std::replace(text.begin(), text.end(), '_', ' ');
  ui::Text* t = AddText(canvas, "Label " + text, text, size, color, bold, {width, size * 2.6f});
  ui::RectTransform* rt = ui::RectOf(t->GetObject());
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetPivot(pivot);
  t->SetAlignment(pivot.x == 0 ? ui::TextAnchor::LowerLeft : ui::TextAnchor::UpperCenter);
  t->GetObject().AddComponent<ShowroomLabel>()->anchor = anchor;
}

// Moves the camera back along its view until every corner of `box` is on the screen between the
// title card and the bottom margin; returns the distance.
float Frame(Camera& cam, const Bounds& box, float pitch) {
  Transform& t = cam.GetTransform();
  t.SetRotation(Quat::Euler(pitch, 0, 0));
  Vec3 forward = t.Forward();
  float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  float dist = 4.f;
  for (; dist < 2000.f; dist *= 1.03f) {
    t.SetPosition(box.center - forward * dist);
    bool fits = true;
    float top = 0, bottom = h;
    for (int i = 0; i < 8 && fits; ++i) {
      Vec3 e{(i & 1) ? box.extents.x : -box.extents.x, (i & 2) ? box.extents.y : -box.extents.y,
             (i & 4) ? box.extents.z : -box.extents.z};
      Vec3 s = cam.WorldToScreenPoint(box.center + e);
      fits = s.z > cam.NearClip() && s.x > w * 0.03f && s.x < w * 0.97f;
      top = std::max(top, s.y);
      bottom = std::min(bottom, s.y);
    }
    // The title card covers the top fifth; what is left is shared out evenly.
    if (fits && top - bottom < h * 0.72f) {
      float shift = (h * 0.05f + h * 0.79f) * 0.5f - (top + bottom) * 0.5f;
      Vec3 aim = cam.ScreenToWorldPoint({w * 0.5f, h * 0.5f - shift, dist});
      t.SetPosition(t.Position() + (aim - (t.Position() + forward * dist)));
      return dist;
    }
  }
  return dist;
}

const Color kGroupColors[] = {{0.35f, 0.7f, 1.f, 1},  {1.f, 0.62f, 0.3f, 1},  {0.48f, 0.85f, 0.45f, 1},
                              {0.95f, 0.5f, 0.75f, 1}, {0.7f, 0.55f, 1.f, 1},  {1.f, 0.85f, 0.3f, 1},
                              {0.35f, 0.85f, 0.8f, 1}, {0.95f, 0.45f, 0.45f, 1}};

struct Header {
  std::string text;
  Vec3 at;
};
struct Spot {
  std::string key;
  Vec3 at;
  Color color;
};
struct Plan {
  std::vector<Spot> spots;
  std::vector<Header> headers;
  Bounds box;
};

using Groups = std::map<std::string, std::vector<std::string>>;

// Each key group is a block of stands `columns` wide under its header; blocks flow left to right
// onto shelves at most `shelf` stands wide.
Plan PlanLayout(const Groups& groups, int columns, int shelf) {
  Plan plan;
  float shelfTop = 0, shelfBottom = 0;
  int x = 0, widest = 1;
  size_t groupIndex = 0;
  for (const auto& [group, keys] : groups) {
    Color color = kGroupColors[groupIndex++ % std::size(kGroupColors)];
    int cols = std::min(columns, static_cast<int>(keys.size()));
    int rows = (static_cast<int>(keys.size()) + cols - 1) / cols;
    // A header is about two stands wide: a narrower group still keeps that much room.
    int room = std::max(cols, 2);
    if (x > 0 && x + room > shelf) {
      x = 0;
      shelfTop = shelfBottom - kGroupGap;
    }
    float left = static_cast<float>(x) * kCell + (x > 0 ? kGroupGap * 0.5f : 0.f);
    plan.headers.push_back({group, {left - kCell * 0.45f, 0, shelfTop + kCell * 0.55f}});
    for (size_t i = 0; i < keys.size(); ++i) {
      int c = static_cast<int>(i) % cols, r = static_cast<int>(i) / cols;
      plan.spots.push_back({keys[i], {left + static_cast<float>(c) * kCell, 0, shelfTop - static_cast<float>(r) * kCell}, color});
    }
    shelfBottom = std::min(shelfBottom, shelfTop - static_cast<float>(rows) * kCell);
    x += room;
    widest = std::max(widest, x);
  }
  float right = -kCell * 0.5f;
  for (const Spot& sp : plan.spots) right = std::max(right, sp.at.x + kCell * 0.5f);
  plan.box = Bounds::FromMinMax({-kCell * 0.5f, 0, shelfBottom + kCell * 0.5f}, {right, 1.2f, kCell * 0.5f + 1.2f});
  return plan;
}

void BuildShowroom(Scene&) {
  // The puzzle's templates are what designers preview most; registering twice does nothing.
  RegisterPuzzleTemplates();
  RegisterDrivingTemplates();
  RenderSettings::SetAmbientColor({0.56f, 0.58f, 0.62f, 1});

  Groups groups;
  for (const std::string& key : Templates::Keys())
    if (key.find('/') != std::string::npos) groups[GroupOf(key)].push_back(key);

  SceneObject* camObj = SceneObject::Create("Main Camera");
  camObj->SetTag(Tags::kMainCamera);
  auto* cam = camObj->AddComponent<Camera>();
  cam->SetFieldOfView(40.f);
  cam->SetBackgroundColor({0.62f, 0.82f, 0.97f, 1});
  constexpr float kPitch = 58.f;

  // The arrangement that lets the camera come closest shows the templates largest.
  Plan plan;
  float best = 1e9f;
  for (int columns = 1; columns <= 6; ++columns)
    for (int shelf = columns; shelf <= 14; ++shelf) {
      Plan p = PlanLayout(groups, columns, shelf);
      float d = Frame(*cam, p.box, kPitch);
      if (d < best - 1e-3f) {
        best = d;
        plan = std::move(p);
      }
    }
  Frame(*cam, plan.box, kPitch);

  std::vector<Shown> shown;
  std::vector<std::string> notShown;
  for (const Spot& spot : plan.spots) {
    Shown s;
    if (!Show(spot.key, spot.at, s)) {
      notShown.push_back(spot.key);
      continue;
    }
    AddStand(spot.at, spot.color);
    shown.push_back(s);
  }
  AddFloor(plan.box.Size().x + kCell * 8, plan.box.Size().z + kCell * 8, plan.box.center);
  AddSparkles({plan.box.center.x, 0.1f, plan.box.Min().z - kCell * 0.3f});

  // Interface: a title card and a caption under every template.
  bool portrait = Screen::Height() >= Screen::Width();
  SceneObject* canvas = ui::CreateCanvas("ShowroomCanvas", portrait ? Vec2{1080, 1920} : Vec2{1920, 1080}, 0.5f);
  Transform* root = &canvas->GetTransform();
  SceneObject* card = ui::CreateElement("TitleCard", root, {880, 230});
  auto* cardRt = ui::RectOf(*card);
  cardRt->SetAnchors({0.5f, 1}, {0.5f, 1});
  cardRt->SetPivot({0.5f, 1});
  cardRt->SetAnchoredPosition({0, -50});
  card->AddComponent<ui::Image>()->SetColor({1, 1, 1, 0.92f});
  ui::Text* title = AddText(&card->GetTransform(), "Title", "Showroom", 96, {0.16f, 0.33f, 0.62f, 1}, true, {860, 130});
  ui::RectOf(title->GetObject())->SetAnchoredPosition({0, 38});
  std::string subtitle = std::to_string(shown.size()) + (shown.size() == 1 ? " template" : " templates") +
                         (groups.empty() ? " registered yet" : " in " + std::to_string(groups.size()) + " groups");
  ui::Text* sub = AddText(&card->GetTransform(), "Subtitle", subtitle, 40, {0.35f, 0.42f, 0.52f, 1}, false, {860, 60});
  ui::RectOf(sub->GetObject())->SetAnchoredPosition({0, -62});

  // Captions as wide as a stand looks from the camera.
  float scale = canvas->GetComponent<ui::Canvas>()->ScaleFactor();
  for (const Shown& s : shown) {
    Vec3 at{s.bounds.center.x, 0, s.bounds.Min().z - 0.1f};
    float width = (cam->WorldToScreenPoint(at + Vec3{kCell * 0.5f, 0, 0}).x -
                   cam->WorldToScreenPoint(at - Vec3{kCell * 0.5f, 0, 0}).x) / scale;
    AddLabel(root, NameOf(s.key), at, {0.5f, 1.f}, std::max(width, 120.f), 22, {0.2f, 0.24f, 0.3f, 1}, false);
  }
  for (const Header& h : plan.headers)
    AddLabel(root, h.text, h.at, {0.f, 0.f}, 600, 34, {0.16f, 0.33f, 0.62f, 1}, true);

  if (!notShown.empty()) {
    std::string list;
    for (const std::string& k : notShown) list += (list.empty() ? "" : ", ") + k;
    Log::Info("Showroom: without meshes, not shown: " + list);
    ui::Text* foot = AddText(root, "NotShown", "Not shown (no meshes): " + list, 28, {0.3f, 0.35f, 0.42f, 1}, false,
                             {1000, 80});
    auto* rt = ui::RectOf(foot->GetObject());
    rt->SetAnchors({0.5f, 0}, {0.5f, 0});
    rt->SetPivot({0.5f, 0});
    rt->SetAnchoredPosition({0, 30});
  }
}

}  // namespace

// Every painted sprite on a grid with its name, over a mid-grey so white icons show.
void BuildSpriteSheet(Scene&) {
  std::vector<std::string> names = ui::Sprites::PaintedNames();
  SceneObject* canvas = ui::CreateCanvas("SpriteCanvas", {1080, 1920}, 0.5f);
  Transform* root = &canvas->GetTransform();
  auto* ground = ui::CreateElement("Ground", root)->AddComponent<ui::Image>();
  ground->SetColor({0.42f, 0.47f, 0.55f, 1});
  ui::RectOf(ground->GetObject())->SetAnchors({0, 0}, {1, 1});
  ui::RectOf(ground->GetObject())->SetSizeDelta({0, 0});
  const int columns = 6;
  const float cell = 1080.f / columns;
  for (size_t i = 0; i < names.size(); ++i) {
    float x = (static_cast<float>(i % columns) + 0.5f) * cell, y = -(static_cast<float>(i / columns) + 0.5f) * cell * 1.15f - 20;
    SceneObject* item = ui::CreateElement(names[i], root);
    ui::RectTransform* rt = ui::RectOf(*item);
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetAnchoredPosition({x, y + 16});
    bool wide = names[i].find("preview") != std::string::npos || names[i].find("toggle") != std::string::npos;
    rt->SetSizeDelta(wide ? Vec2{cell * 0.9f, cell * 0.6f} : Vec2{cell * 0.72f, cell * 0.72f});
    item->AddComponent<ui::Image>()->SetSprite(names[i]);
    ui::RectTransform* label = ui::RectOf(AddText(root, names[i] + " label", names[i], 20, {1, 1, 1, 1}, false, {cell, 30})->GetObject());
    label->SetAnchors({0, 1}, {0, 1});
    label->SetAnchoredPosition({x, y - cell * 0.42f});
  }
}

void RegisterShowroomScene() {
  Scenes::Register(kShowroomScene, BuildShowroom);
  Scenes::Register(kSpriteSheetScene, BuildSpriteSheet);
}

}  // namespace content
