// The driving scene "gameplay": every driving level of assets/driving/levels.json laid out in one
// yard (hidden until the manager shows the chosen one), the four garage cars, the chase camera,
// and the in-level interface: counters, on-screen controls, pause, complete and fail panels.
#include "content/DrivingScene.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/AdvertFrame.h"
#include "content/DrivingTemplates.h"
#include "content/MeshKit.h"
#include "content/Scenes.h"
#include "content/ShellUi.h"
#include "content/TemplateKit.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "kit/CarCamera.h"
#include "kit/ControlSettings.h"
#include "kit/DrivingControls.h"
#include "src/driving/Col.h"
#include "src/driving/DrivingLevels.h"
#include "src/driving/GManager.h"
#include "src/driving/ParkingBay.h"
#include "src/shell/MainMenu.h"
#include "src/shell/MissionSelection_CS.h"

namespace content {

namespace {

using namespace engine;
using engine::ui::RectOf;

constexpr Color kPanelBlue = Rgb(0x1D3557);
constexpr Color kGreen = Rgb(0x2DC653);
constexpr Color kOrange = Rgb(0xFF9F1C);
constexpr Color kRed = Rgb(0xE63946);
constexpr Color kWhite = Rgb(0xFFFFFF);
constexpr Color kInk = Rgb(0x14213D);
// Deeper shades of the green, orange and red for letters on the white cards, where the bright
// ones do not stand out enough to read.
constexpr Color kGreenInk = Rgb(0x1A7A35);
constexpr Color kOrangeInk = Rgb(0xA84E00);
constexpr Color kRedInk = Rgb(0xB8232D);

// 1 once the player has closed the first drive's controls help.
constexpr const char* kControlsHelpKey = "DrivingControlsHelp";

std::filesystem::path& LevelsFileSetting() {
  static std::filesystem::path file = std::filesystem::path(LOTWHIRL_ASSETS_DIR) / "driving" / "levels.json";
  return file;
}

// --- Interface pieces -----------------------------------------------------------------------

SceneObject* Element(const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  SceneObject* o = ui::CreateElement(name, &parent->GetTransform(), size);
  ui::RectTransform* rt = RectOf(*o);
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(anchor);
  rt->SetAnchoredPosition(position);
  return o;
}

// Covers its parent.
SceneObject* Fill(const std::string& name, SceneObject* parent, Color color) {
  SceneObject* o = ui::CreateElement(name, &parent->GetTransform());
  ui::RectTransform* rt = RectOf(*o);
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  o->AddComponent<ui::Image>()->SetColor(color);
  return o;
}

ui::Text* Label(SceneObject* parent, const std::string& name, const std::string& text, int size, Color color,
                Vec2 anchor, Vec2 position, Vec2 box) {
  ui::Text* t = AddText(&parent->GetTransform(), name, text, size, color, true, box);
  ui::RectTransform* rt = RectOf(t->GetObject());
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(anchor);
  rt->SetAnchoredPosition(position);
  t->SetAlignment(ui::TextAnchor::MiddleCenter);
  return t;
}

// A button named after what it sends, so scripts can press it by name.
SceneObject* Button(SceneObject* parent, const std::string& name, const std::string& caption, Color color, Vec2 anchor,
                    Vec2 position, Vec2 size, std::function<void()> onClick) {
  SceneObject* b = Element(name, parent, anchor, position, size);
  b->AddComponent<ui::Image>()->SetColor(color);
  b->AddComponent<ui::Button>()->onClick.AddListener(std::move(onClick));
  Outlined(Label(b, "Caption", caption, static_cast<int>(size.y * 0.42f), kWhite, {0.5f, 0.5f}, {0, 0}, size));
  return b;
}

// A centred card of a panel with its title.
// A panel's card, in the room the rectangle advert (shown with every panel) leaves free.
SceneObject* Card(SceneObject* panel, const std::string& title, Color titleColor, Vec2 size) {
  AdvertFrame* frame = AdvertFrame::Create("Frame", &panel->GetTransform(), true);
  SceneObject* card = Element("Card", &frame->GetObject(), {0.5f, 0.5f}, {0, 0}, size);
  frame->Fit(card);
  card->AddComponent<ui::Image>()->SetColor(kWhite);
  Label(card, "Title", title, 84, titleColor, {0.5f, 1}, {0, -40}, {size.x, 110});
  return card;
}

ui::Slider* VolumeSlider(SceneObject* parent, const std::string& name, const std::string& caption, Vec2 position,
                         std::function<void()> onChange) {
  SceneObject* row = Element(name + "Row", parent, {0.5f, 0.5f}, position, {700, 70});
  Label(row, "Caption", caption, 38, kInk, {0, 0.5f}, {0, 0}, {200, 60});
  SceneObject* track = Element(name, row, {1, 0.5f}, {0, 0}, {460, 36});
  track->AddComponent<ui::Image>()->SetColor(Rgb(0xD9E2EC));
  SceneObject* fill = ui::CreateElement("Fill", &track->GetTransform());
  RectOf(*fill)->SetAnchors({0, 0}, {1, 1});
  RectOf(*fill)->SetSizeDelta({0, 0});
  fill->AddComponent<ui::Image>()->SetColor(kGreen);
  SceneObject* handle = ui::CreateElement("Handle", &track->GetTransform(), {50, 50});
  // The slider stretches its handle over the track's height; the handle's own height is what it
  // adds to that, so that it stands 50 high and clear of the slider below it.
  RectOf(*handle)->SetSizeDelta({50, 50 - 36});
  handle->AddComponent<ui::Image>()->SetColor(kPanelBlue);
  auto* slider = track->AddComponent<ui::Slider>();
  slider->SetFillRect(RectOf(*fill));
  slider->SetHandleRect(RectOf(*handle));
  slider->SetMinValue(0.0001f);
  slider->SetMaxValue(1.f);
  slider->SetValueWithoutNotify(1.f);
  slider->onValueChanged.AddListener([onChange](float) { onChange(); });
  return slider;
}

// Draws the kit's on-screen controls where the kit reads them, for the control mode in use:
// steer buttons in the buttons mode, a steering wheel in the steering mode, pedals in both.
class OnScreenControlsView final : public Component {
 public:
  const char* TypeName() const override { return "OnScreenControlsView"; }
  Ref<Tarnwick::DrivingControls> controls;
  Ref<SceneObject> left, right, gas, brake, wheel;

  void OnLateUpdate() override {
    Tarnwick::DrivingControls* c = controls.Get();
    ui::RectTransform* rt = RectOf(GetObject());
    ui::Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    if (!c || !canvas) return;
    const Tarnwick::ControlMode mode = Tarnwick::ControlSettings::Mode();
    const Tarnwick::OnScreenControls l = c->Layout();
    const float scale = canvas->ScaleFactor();
    const Tarnwick::DriveInput& in = c->LastInput();
    const bool buttons = mode == Tarnwick::ControlMode::TouchButtons, steering = mode == Tarnwick::ControlMode::SteeringWheel;
    Place(left, l.steerLeft, scale, buttons, Lit(in.steering < -0.01f));
    Place(right, l.steerRight, scale, buttons, Lit(in.steering > 0.01f));
    Place(gas, l.gas, scale, mode != Tarnwick::ControlMode::Joystick, Lit(in.throttle > 0));
    Place(brake, l.brake, scale, mode != Tarnwick::ControlMode::Joystick, Lit(in.brake > 0 || in.reverse > 0));
    const float r = l.wheelRadius;
    Place(wheel, Rect{l.wheelCenter.x - r, l.wheelCenter.y - r, 2 * r, 2 * r}, scale, steering, 0.f);
    if (SceneObject* w = wheel.Get()) w->GetTransform().SetLocalEulerAngles({0, 0, -c->WheelAngle()});
  }

 private:
  static float Lit(bool pressed) { return pressed ? 0.95f : 0.6f; }
  // `alpha` of the pad's plate: brighter while held; 0 shows the icon alone.
  static void Place(const Ref<SceneObject>& o, Rect r, float scale, bool shown, float alpha) {
    SceneObject* obj = o.Get();
    if (!obj) return;
    if (obj->ActiveSelf() != shown) obj->SetActive(shown);
    if (!shown) return;
    ui::RectTransform* rt = RectOf(*obj);
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition({(r.x + 0.5f * r.width) / scale, (r.y + 0.5f * r.height) / scale});
    rt->SetSizeDelta({r.width / scale, r.height / scale});
    if (auto* image = obj->GetComponent<ui::Image>()) {
      Color c = image->GetColor();
      c.a = alpha;
      image->SetColor(c);
    }
  }
};

// A pad of the on-screen controls: a rounded plate with a white icon, or the icon alone.
SceneObject* ControlPad(SceneObject* parent, const std::string& name, const std::string& icon, Color plate) {
  SceneObject* o = ui::CreateElement(name, &parent->GetTransform());
  auto* image = o->AddComponent<ui::Image>();
  image->SetColor(plate);
  image->SetRaycastTarget(false);
  SceneObject* glyph = ui::CreateElement("Icon", &o->GetTransform());
  RectOf(*glyph)->SetAnchors({0.15f, 0.15f}, {0.85f, 0.85f});
  RectOf(*glyph)->SetSizeDelta({0, 0});
  auto* picture = glyph->AddComponent<ui::Image>();
  picture->SetSprite(icon);
  picture->SetRaycastTarget(false);
  return o;
}

// The first drive's help: each control of the scheme in use beside the keys that do the same on
// a desktop. The steering picture follows the scheme (the two arrow pads, or the wheel).
class ControlsHelpView final : public Component {
 public:
  const char* TypeName() const override { return "ControlsHelpView"; }
  Ref<SceneObject> arrows, wheel;

  void OnLateUpdate() override {
    const bool steering = Tarnwick::ControlSettings::Mode() == Tarnwick::ControlMode::SteeringWheel;
    if (SceneObject* a = arrows.Get(); a && a->ActiveSelf() == steering) a->SetActive(!steering);
    if (SceneObject* w = wheel.Get(); w && w->ActiveSelf() != steering) w->SetActive(steering);
  }
};

// A pad of the help, as the on-screen pads look, `size` square at `x` on the help's icon row.
SceneObject* HelpPad(SceneObject* parent, const std::string& name, const std::string& icon, Color plate, float x,
                     float size) {
  SceneObject* pad = ControlPad(parent, name, icon, plate);
  ui::RectTransform* rt = RectOf(*pad);
  rt->SetAnchors({0.5f, 1}, {0.5f, 1});
  rt->SetPivot({0.5f, 1});
  rt->SetAnchoredPosition({x, -20});
  rt->SetSizeDelta({size, size});
  return pad;
}

void AddControlsHelp(SceneObject* hud) {
  if (Prefs::GetInt(kControlsHelpKey) == 1) return;
  const bool desktop = Application::IsDesktop();
  const int columns = desktop ? 4 : 3;
  constexpr float kColumn = 275, kPad = 100;
  SceneObject* help = Element("ControlsHelp", hud, {0.5f, 0.5f}, {0, -70}, {kColumn * columns, desktop ? 330.f : 285.f});
  help->AddComponent<ui::Image>()->SetColor({1, 1, 1, 0.92f});
  auto* view = help->AddComponent<ControlsHelpView>();
  struct Control {
    const char* caption;
    const char* keys;
  };
  const Control controls[] = {
      {"STEER", "\u2190 \u2192  or  A D"}, {"GAS", "\u2191  or  W"}, {"REVERSE", "\u2193  or  S"}, {"BRAKE", ""}};
  for (int i = 0; i < columns; ++i) {
    const float x = kColumn * (static_cast<float>(i) - 0.5f * static_cast<float>(columns - 1));
    SceneObject* column = Element("Control" + std::to_string(i), help, {0.5f, 1}, {x, 0}, {kColumn, 240});
    switch (i) {
      case 0: {
        SceneObject* arrows = Element("Arrows", column, {0.5f, 1}, {0, 0}, {kColumn, 140});
        HelpPad(arrows, "SteerLeft", "icon/arrow_left", kPanelBlue, -55, kPad);
        HelpPad(arrows, "SteerRight", "icon/arrow_right", kPanelBlue, 55, kPad);
        view->arrows = arrows;
        view->wheel = HelpPad(column, "SteeringWheel", "icon/steering_wheel", {0, 0, 0, 0}, 0, kPad);
        break;
      }
      case 1: HelpPad(column, "Gas", "icon/pedal_gas", kGreen, 0, kPad); break;
      case 2: HelpPad(column, "Brake", "icon/pedal_brake", kRed, 0, kPad); break;
      default: {
        // The space bar as a key cap.
        SceneObject* cap = Element("SpaceKey", column, {0.5f, 1}, {0, -45}, {210, 60});
        cap->AddComponent<ui::Image>()->SetColor(kInk);
        Label(cap, "Text", "SPACE", 30, kWhite, {0.5f, 0.5f}, {0, 0}, {210, 60});
      }
    }
    Label(column, "Caption", controls[i].caption, 32, kInk, {0.5f, 1}, {0, -130}, {kColumn, 46});
    if (desktop && *controls[i].keys)
      Label(column, "Keys", controls[i].keys, 30, Rgb(0x495057), {0.5f, 1}, {0, -180}, {kColumn, 44});
  }
  Ref<SceneObject> helpRef = help;
  Button(help, "CloseControlsHelp", "GOT IT", kGreen, {0.5f, 0}, {0, 18}, {260, 70}, [helpRef] {
    Prefs::SetInt(kControlsHelpKey, 1);
    SceneObject::Destroy(helpRef.Get());
  });
}

// --- The world ------------------------------------------------------------------------------

void AddGround() {
  SceneObject* ground = SceneObject::Create("Ground");
  AddRenderer(*ground, SharedMesh("DrivingGround", [](MeshBuilder& m) {
                m.Flat({0, 0, 0}, 400, 400, Rgb(0x7CC46A));
              }),
              SceneryMaterial());
  auto* box = ground->AddComponent<BoxCollider>();
  box->SetSize({400, 1, 400});
  box->SetCenter({0, -0.5f, 0});
}

// The bay's paint: side and end lines around a tinted floor, open at its way in.
void AddBayPaint(const DrivingPose& spot, Transform* parent) {
  SceneObject* paint = Node("BayPaint", &parent->Object(), {spot.position.x, 0.012f, spot.position.y}, {0, spot.yaw, 0});
  AddRenderer(*paint, SharedMesh("DrivingBayPaint", [](MeshBuilder& m) {
                const float hw = 0.5f * kBayWidth, hl = 0.5f * kBayLength;
                m.Flat({0, 0, 0}, kBayWidth, kBayLength, Rgb(0xFFE066));
                for (float side : {-1.f, 1.f}) m.Flat({side * (hw - 0.08f), 0.004f, 0}, 0.16f, kBayLength, kWhite);
                m.Flat({0, 0.004f, hl - 0.08f}, kBayWidth, 0.16f, kWhite);
                m.Flat({0, 0.004f, 0.4f}, 1.2f, 0.5f, Rgb(0xFFB703));  // "P" block
              }),
              SceneryMaterial());
}

// Bushes and trees round a yard, outside its fence: scenery only, nothing to hit. Close
// to the fence everything stays low, so the chase camera (which may stand outside the yard
// behind a car starting near the fence) never looks through a tree.
void Surroundings(MeshBuilder& m, float w, float d) {
  int n = 0;
  auto ring = [&n](float hw, float hd, float step, const std::function<void(float, float, float)>& put) {
    for (float x = -hw; x <= hw + 0.01f; x += step) {
      put(x, hd, 0.8f + 0.1f * static_cast<float>(n++ % 4));
      put(x + 0.5f * step, -hd, 0.8f + 0.1f * static_cast<float>(n++ % 4));
    }
    for (float z = -hd + step; z < hd - 0.5f * step; z += step) {
      put(hw, z, 0.8f + 0.1f * static_cast<float>(n++ % 4));
      put(-hw, z + 0.5f * step, 0.8f + 0.1f * static_cast<float>(n++ % 4));
    }
  };
  ring(0.5f * w + 2.5f, 0.5f * d + 2.5f, 3.5f, [&m, &n](float x, float z, float s) {
    m.Cone({x, 0, z}, 0.9f * s, 0.9f * s, 8, n % 3 ? Rgb(0x3FAF6A) : Rgb(0x66C98A));
  });
  ring(0.5f * w + 15.f, 0.5f * d + 15.f, 6.f, [&m, &n](float x, float z, float s) {
    m.Cylinder({x, 0.6f * s, z}, 0.25f * s, 1.2f * s, 6, Rgb(0x8D5A3B));
    m.Cone({x, 1.f * s, z}, 1.8f * s, 2.4f * s, 8, n % 3 ? Rgb(0x2D9D5C) : Rgb(0x43B581));
    m.Cone({x, 2.5f * s, z}, 1.3f * s, 2.f * s, 8, n % 3 ? Rgb(0x37B26A) : Rgb(0x5BC98F));
  });
}

void AddYard(const DrivingLevel& level, Transform* parent) {
  SceneObject* yard = Node("Yard", &parent->Object());
  const float w = level.area.x, d = level.area.y;
  // Keyed by size: levels of the same size share the mesh, whichever file they came from.
  const std::string size = std::to_string(std::lround(w * 100)) + "x" + std::to_string(std::lround(d * 100));
  AddRenderer(*Node("Surroundings", yard), SharedMesh("DrivingSurroundings" + size, [w, d](MeshBuilder& m) {
                Surroundings(m, w, d);
              }),
              SceneryMaterial());
  AddRenderer(*yard, SharedMesh("DrivingYard" + size, [w, d](MeshBuilder& m) {
                m.Flat({0, 0.006f, 0}, w, d, Rgb(0x5C677D));
                // Dashed lines for a lived-in car park.
                for (float z = -0.5f * d + 2.f; z < 0.5f * d - 2.f; z += 4.f) m.Flat({0, 0.009f, z}, 0.14f, 2.f, Rgb(0xE9ECEF));
              }),
              SceneryMaterial());
  // The yard's fence: four walls just outside its edges, hits like any obstacle.
  const float t = 0.2f;
  struct Side { Vec3 at; float yaw, length; };
  const Side sides[] = {{{0, 0, 0.5f * d + t}, 0, w + 4 * t}, {{0, 0, -0.5f * d - t}, 0, w + 4 * t},
                        {{0.5f * w + t, 0, 0}, 90, d}, {{-0.5f * w - t, 0, 0}, 90, d}};
  for (const Side& s : sides) {
    SceneObject* wall = MakeWall(s.length, parent);
    wall->GetTransform().SetLocalPosition(s.at);
    wall->GetTransform().SetLocalEulerAngles({0, s.yaw, 0});
  }
}

struct BuiltLevels {
  std::vector<Ref<SceneObject>> layouts, starts, spots;
};

BuiltLevels BuildLevels(const std::vector<DrivingLevel>& levels) {
  BuiltLevels out;
  for (size_t i = 0; i < levels.size(); ++i) {
    const DrivingLevel& level = levels[i];
    const int n = static_cast<int>(i);
    SceneObject* layout = SceneObject::Create("Level" + std::to_string(n));
    AddYard(level, &layout->GetTransform());
    for (const DrivingObstacle& o : level.obstacles) MakeObstacle(o, &layout->GetTransform());
    for (Vec2 p : level.markers) {
      SceneObject* marker = Instantiate(*Templates::Find("driving/marker"), &layout->GetTransform());
      marker->GetTransform().SetLocalPosition({p.x, 0, p.y});
    }
    AddBayPaint(level.spot, &layout->GetTransform());
    SceneObject* spot = Instantiate(*Templates::Find("driving/spot"), &layout->GetTransform());
    spot->GetTransform().SetLocalPosition({level.spot.position.x, 0, level.spot.position.y});
    spot->GetTransform().SetLocalEulerAngles({0, level.spot.yaw, 0});
    if (auto* bay = spot->GetComponent<ParkingBay>()) bay->mustStop = level.stopInBay;
    layout->SetActive(false);

    SceneObject* start = SceneObject::Create("Start" + std::to_string(n));
    start->GetTransform().SetPosition({level.start.position.x, 0.05f, level.start.position.y});
    start->GetTransform().SetEulerAngles({0, level.start.yaw, 0});

    out.layouts.push_back(layout);
    out.starts.push_back(start);
    out.spots.push_back(spot);
  }
  return out;
}

// --- The interface --------------------------------------------------------------------------

// A tip under the top row, closed for good by its button.
void AddTip(SceneObject* hud, const std::string& text) {
  SceneObject* tip = Element("TipPanel", hud, {0.5f, 1}, {0, -300}, {1100, 110});
  tip->AddComponent<ui::Image>()->SetColor({1, 1, 1, 0.9f});
  Label(tip, "TipText", text, 34, kInk, {0, 0.5f}, {20, 0}, {920, 100});
  auto* closer = tip->AddComponent<Destruct>();
  Ref<Destruct> closerRef = closer;
  Button(tip, "DestroyCurrentPanel", "OK", kGreen, {1, 0.5f}, {-15, 0}, {130, 80}, [closerRef] {
    if (Destruct* d = closerRef.Get()) d->DestroyCurrentPanel();
  });
}

void BuildInterface(GManager& gm, int level, const DrivingLevel* shown, SceneObject* car, const std::string& problem) {
  Ref<GManager> m = &gm;
  auto send = [m](const char* name) {
    return [m, name] {
      if (GManager* g = m.Get()) g->buttons(name);
    };
  };
  SceneObject* canvas = ui::CreateCanvas("DrivingCanvas", {1920, 1080}, 0.5f);

  // In play: counters, pause and the on-screen controls.
  SceneObject* hud = ui::CreateElement("GameplayPanel", &canvas->GetTransform());
  RectOf(*hud)->SetAnchors({0, 0}, {1, 1});
  RectOf(*hud)->SetSizeDelta({0, 0});
  gm.gameplaypannel = hud;
  // The counters and the pause button keep to the safe area; the pads lay themselves out in it.
  SceneObject* safe = ui::CreateElement("SafeArea", &hud->GetTransform());
  shellui::FitToSafeArea(safe);
  SceneObject* levelTag = Element("LevelTag", safe, {0, 1}, {30, -30}, {300, 90});
  levelTag->AddComponent<ui::Image>()->SetColor(kPanelBlue);
  Outlined(Label(levelTag, "LevelText", "LEVEL " + std::to_string(level + 1), 48, kWhite, {0.5f, 0.5f}, {0, 0}, {300, 90}));
  // The left and right columns keep clear of the banner advert at the top centre, on a 4:3
  // screen too.
  if (shown && !shown->name.empty())
    Outlined(Label(safe, "LevelName", shown->name, 30, kWhite, {0, 1}, {30, -125}, {300, 46}));
  SceneObject* hits = Element("Hits", safe, {0, 1}, {30, -190}, {260, 90});
  hits->AddComponent<ui::Image>()->SetColor(kRed);
  gm.ColText = Outlined(Label(hits, "ColText", "0/3", 56, kWhite, {0.5f, 0.5f}, {0, 0}, {260, 90}));
  SceneObject* coins = Element("Coins", safe, {1, 1}, {-30, -140}, {280, 90});
  coins->AddComponent<ui::Image>()->SetColor(kOrange);
  gm.gamecoinstext = Outlined(Label(coins, "gamecoinstext", "0", 52, kWhite, {0.5f, 0.5f}, {30, 0}, {220, 90}));
  SceneObject* coinIcon = Element("CoinIcon", coins, {0, 0.5f}, {14, 0}, {66, 66});
  coinIcon->AddComponent<ui::Image>()->SetSprite("icon/coin");
  SceneObject* pauseButton = Button(safe, "pause", "", kPanelBlue, {1, 1}, {-30, -30}, {120, 90}, send("pause"));
  SceneObject* pauseIcon = Element("Icon", pauseButton, {0.5f, 0.5f}, {0, 0}, {64, 64});
  pauseIcon->AddComponent<ui::Image>()->SetSprite("icon/pause");
  pauseIcon->GetComponent<ui::Image>()->SetRaycastTarget(false);

  SceneObject* pads = ui::CreateElement("OnScreenControls", &hud->GetTransform());
  RectOf(*pads)->SetAnchors({0, 0}, {1, 1});
  RectOf(*pads)->SetSizeDelta({0, 0});
  auto* view = pads->AddComponent<OnScreenControlsView>();
  if (car) view->controls = car->GetComponent<Tarnwick::DrivingControls>();
  view->left = ControlPad(pads, "SteerLeft", "icon/arrow_left", kPanelBlue);
  view->right = ControlPad(pads, "SteerRight", "icon/arrow_right", kPanelBlue);
  view->brake = ControlPad(pads, "Brake", "icon/pedal_brake", kRed);
  view->gas = ControlPad(pads, "Gas", "icon/pedal_gas", kGreen);
  view->wheel = ControlPad(pads, "SteeringWheel", "icon/steering_wheel", {0, 0, 0, 0});

  AddControlsHelp(hud);

  // The first level says what to do; a level whose bay the camera cannot show yet says where it is.
  if (level == 0)
    AddTip(hud, "Park in the yellow bay. Three bumps or one red post and it's over!");
  else if (shown && BayBehindStart(*shown))
    AddTip(hud, "The bay is behind you: back up into it!");

  // Paused: back to the level, or out of it (again, home, the next level, the garage); sound and
  // control settings.
  SceneObject* pause = Fill("PausePanel", canvas, {0, 0, 0, 0.55f});
  gm.levelpause = pause;
  SceneObject* card = Card(pause, "PAUSED", kPanelBlue, {900, 760});
  Button(card, "resume", "RESUME", kGreen, {0.5f, 1}, {0, -170}, {460, 110}, send("resume"));
  Button(card, "retry", "RETRY", kOrange, {0.5f, 1}, {-327, -300}, {206, 100}, send("retry"));
  Button(card, "home", "HOME", kPanelBlue, {0.5f, 1}, {-109, -300}, {206, 100}, send("home"));
  Button(card, "next", "NEXT", kGreen, {0.5f, 1}, {109, -300}, {206, 100}, send("next"));
  Button(card, "buy_car", "GARAGE", Rgb(0x8338EC), {0.5f, 1}, {327, -300}, {206, 100}, send("buy_car"));
  gm.MusicSlider = VolumeSlider(card, "MusicSlider", "Music", {0, -90}, [m] { if (m) m->SetMusicVolume(); });
  gm.SoundSlider = VolumeSlider(card, "SoundSlider", "Sound", {0, -170}, [m] { if (m) m->SetSoundVolume(); });
  SceneObject* steer = Button(card, "Steering", "WHEEL", Rgb(0x6C757D), {0.5f, 0}, {-150, 40}, {260, 90},
                              [m] { if (m) m->ControlSetting("Steering"); });
  SceneObject* btns = Button(card, "Buttons", "BUTTONS", Rgb(0x6C757D), {0.5f, 0}, {150, 40}, {260, 90},
                             [m] { if (m) m->ControlSetting("Buttons"); });
  gm.SteerImg = Fill("SteerImg", steer, {1, 0.84f, 0.2f, 0.45f});
  gm.BtnsImg = Fill("BtnsImg", btns, {1, 0.84f, 0.2f, 0.45f});
  // The chosen scheme's mark lies on its button's face, under the caption.
  for (SceneObject* mark : {gm.SteerImg.Get(), gm.BtnsImg.Get()}) {
    mark->GetComponent<ui::Image>()->SetRaycastTarget(false);
    mark->GetTransform().SetAsFirstSibling();
  }
  gm.SteerImg->SetActive(false);
  gm.BtnsImg->SetActive(false);
  pause->SetActive(false);

  // Won: on to the next level, or the garage to spend the coins.
  SceneObject* complete = Fill("CompletePanel", canvas, {0, 0, 0, 0.55f});
  gm.levelcomplete = complete;
  card = Card(complete, "PARKED!", kGreenInk, {1000, 760});
  Label(card, "Reward", "+" + std::to_string(GManager::kWinCoins) + " coins", 60, kOrangeInk, {0.5f, 1}, {0, -170}, {600, 90});
  Button(card, "next", "NEXT LEVEL", kGreen, {0.5f, 1}, {0, -300}, {520, 120}, send("next"));
  Button(card, "retry", "RETRY", kOrange, {0.5f, 1}, {-260, -450}, {240, 100}, send("retry"));
  Button(card, "home", "HOME", kPanelBlue, {0.5f, 1}, {0, -450}, {240, 100}, send("home"));
  Button(card, "buy_car", "GARAGE", Rgb(0x8338EC), {0.5f, 1}, {260, -450}, {240, 100}, send("buy_car"));
  Label(card, "RatePrompt", "Enjoying the drive?", 34, kInk, {0.5f, 0}, {-170, 60}, {420, 70});
  Button(card, "rates", "RATE", kOrange, {0.5f, 0}, {120, 60}, {160, 70}, send("rates"));
  Button(card, "later", "LATER", Rgb(0x6C757D), {0.5f, 0}, {310, 60}, {160, 70}, send("later"));
  complete->SetActive(false);

  // Failed: again, home, or skip the level with a video.
  SceneObject* fail = Fill("FailPanel", canvas, {0, 0, 0, 0.55f});
  gm.levelfailpanel = fail;
  card = Card(fail, "OUCH!", kRedInk, {900, 640});
  gm.FailReason = Label(card, "Reason", GManager::FailText(GManager::FailCause::Unknown), 38, kInk, {0.5f, 1},
                        {0, -165}, {800, 70});
  Button(card, "retry", "RETRY", kOrange, {0.5f, 1}, {-140, -290}, {250, 110}, send("retry"));
  Button(card, "home", "HOME", kPanelBlue, {0.5f, 1}, {140, -290}, {250, 110}, send("home"));
  Button(card, "watchVideoBtnLevelSkip", "SKIP LEVEL  (video)", Rgb(0x8338EC), {0.5f, 1}, {0, -440}, {560, 100},
         [m] { if (m) m->watchVideoBtnLevelSkip(); });
  fail->SetActive(false);

  SceneObject* noVideo = Element("notAvailVideo", canvas, {0.5f, 0.5f}, {0, -380}, {820, 110});
  noVideo->AddComponent<ui::Image>()->SetColor(kInk);
  Label(noVideo, "Text", "No video right now. Try again later!", 38, kWhite, {0, 0.5f}, {20, 0}, {640, 100});
  Ref<SceneObject> noVideoRef = noVideo;
  Button(noVideo, "CloseNotice", "OK", kGreen, {1, 0.5f}, {-15, 0}, {120, 80}, [noVideoRef] {
    if (SceneObject* o = noVideoRef.Get()) o->SetActive(false);
  });
  gm.notAvailVideo = noVideo;
  noVideo->SetActive(false);

  // The rectangle shows over both loading screens.
  SceneObject* adLoading = Fill("ADloadingPanel", canvas, {0, 0, 0, 0.35f});
  AdvertFrame* adLoadingFrame = AdvertFrame::Create("Frame", &adLoading->GetTransform(), true);
  adLoadingFrame->Fit(
      &Label(&adLoadingFrame->GetObject(), "Text", "Just a moment...", 56, kWhite, {0.5f, 0.5f}, {0, 0}, {800, 100})
           ->GetObject());
  gm.ADloadingPanel = adLoading;
  adLoading->SetActive(false);

  SceneObject* loading = Fill("Loading", canvas, kPanelBlue);
  AdvertFrame* loadingFrame = AdvertFrame::Create("Frame", &loading->GetTransform(), true);
  loadingFrame->Fit(
      &Label(&loadingFrame->GetObject(), "Text", "LOADING...", 80, kWhite, {0.5f, 0.5f}, {0, 0}, {900, 120})->GetObject());
  gm.loading = loading;
  loading->SetActive(false);

  if (!problem.empty()) {
    // No levels to drive: say why, and offer the way back.
    SceneObject* notice = Fill("LevelsMissing", canvas, kPanelBlue);
    Label(notice, "Title", "The driving levels could not be loaded", 56, kWhite, {0.5f, 0.5f}, {0, 160}, {1700, 90});
    ui::Text* detail = Label(notice, "Detail", problem, 30, Rgb(0xFFD6A5), {0.5f, 0.5f}, {0, 20}, {1700, 160});
    detail->SetBold(false);
    Button(notice, "home", "HOME", kOrange, {0.5f, 0.5f}, {0, -170}, {300, 110}, send("home"));
    hud->SetActive(false);
  }
}

void BuildDrivingScene(Scene&) {
  RegisterDrivingTemplates();
  // Driven with the phone held sideways. The menu turns it so before it loads this scene; a
  // scene opened directly (a designer trying a level) turns it here.
  Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
  RenderSettings::SetAmbientColor({0.6f, 0.62f, 0.66f, 1});

  std::vector<DrivingLevel> levels;
  std::string problem;
  try {
    levels = LoadDrivingLevels(LevelsFileSetting());
  } catch (const DataFileError& e) {
    problem = e.what();
    Log::Error("[Driving] " + problem);
  }

  // The manager first, so that it is registered before the car's referee starts.
  SceneObject* managerObject = SceneObject::Create("GManager");
  auto* gm = managerObject->AddComponent<GManager>();
  GManager::ChooseWithin(static_cast<int>(levels.size()), kDrivingCarCount);
  const int level = MissionSelection_CS::levelno, carIndex = MainMenu::currentcar;

  AddGround();
  BuiltLevels built = BuildLevels(levels);
  gm->Levels = built.layouts;
  gm->strtpos = built.starts;
  gm->finishpoint = built.spots;

  SceneObject* chosen = nullptr;
  for (int i = 0; i < kDrivingCarCount; ++i) {
    SceneObject* car = Instantiate(*Templates::Find(DrivingCarKey(i)));
    car->SetActive(false);
    gm->players.push_back(car);
    if (i == carIndex) chosen = car;
  }

  SceneObject* camObj = SceneObject::Create("Main Camera");
  camObj->SetTag("MainCamera");
  auto* cam = camObj->AddComponent<Camera>();
  cam->SetFieldOfView(50.f);
  cam->SetBackgroundColor(Rgb(0x8ECAE6));
  auto* chase = camObj->AddComponent<Tarnwick::CarCamera>();
  chase->target = chosen;  // it starts behind the car once the manager has placed it

  auto* voice = managerObject->AddComponent<AudioSource>();
  // The menus' mixers: a volume set in either scene reaches the other.
  voice->SetClip(shellui::PanelClip());
  voice->SetOutputGroup(shellui::SoundMixer()->Master());
  gm->panel_voice = voice;
  gm->SoundMixer = shellui::SoundMixer();
  gm->MusicMixer = shellui::MusicMixer();

  BuildInterface(*gm, level, levels.empty() ? nullptr : &levels[static_cast<size_t>(level)], chosen, problem);
}

}  // namespace

void RegisterDrivingScene() { Scenes::Register(kDrivingScene, BuildDrivingScene); }

void SetDrivingLevelsFile(std::filesystem::path file) { LevelsFileSetting() = std::move(file); }
std::filesystem::path DrivingLevelsFile() { return LevelsFileSetting(); }

int DrivingLevelCount() {
  try {
    return static_cast<int>(LoadDrivingLevels(LevelsFileSetting()).size());
  } catch (const DataFileError& e) {
    Log::Error(std::string("[Driving] ") + e.what());
    return 0;
  }
}

}  // namespace content
