#include "content/MainMenuScene.h"

#include <array>

#include "content/AdvertFrame.h"
#include "content/DrivingScene.h"
#include "content/DrivingTemplates.h"
#include "content/ShellUi.h"
#include "content/TemplateKit.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Render.h"
#include "engine/RigidBody.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "src/shell/MainMenu.h"
#include "src/shell/MissionSelection_CS.h"
#include "src/shell/OrbitCamera.h"
#include "src/shell/SetMeFalse.h"
#include "src/shell/ShellConfig.h"
#include "src/shell/StickWithItUI.h"
#include "src/shell/UI_SlideIn.h"
#include "src/shell/garagecamer.h"

namespace content {
namespace {

using namespace engine;
using namespace shellui;

// The garage's four cars are the driving mode's cars, shown standing still.
constexpr int kGarageCarCount = 4;
constexpr std::array<const char*, kGarageCarCount> kCarDetails = {
    "Easy to handle. Your first car.",
    "Sure-footed on every corner.",
    "Quick off the line, tight turns.",
    "Fast, light and a little wild.",
};

// Keeps only what draws and stands: the car's driving parts stay switched off in the garage.
void ParkForShow(SceneObject& car) {
  std::vector<Component*> parts;
  car.GetComponentsInChildren(parts, true);
  for (Component* c : parts) {
    if (auto* body = dynamic_cast<RigidBody*>(c)) body->SetKinematic(true);
    else if (!dynamic_cast<MeshRenderer*>(c) && !dynamic_cast<Collider*>(c))
      c->SetEnabled(false);
  }
}

Ref<SceneObject> R(SceneObject* o) { return Ref<SceneObject>(o); }

// Headings keep their distance from the top edge: the canvas matches width and height halfway, so
// on a phone wider than 16:9 it is less than 1080 units high and a place counted from the middle
// would rise off the screen or behind the banner advert that hangs from the top.
void PinToTop(ui::Text* label, float fromTop) {
  auto* rect = label->GetObject().GetComponent<ui::RectTransform>();
  const float x = rect->AnchoredPosition().x;
  rect->SetAnchors({0.5f, 1}, {0.5f, 1});
  rect->SetAnchoredPosition({x, -fromTop});
}

// Width kept at each side of the menu's mode tiles: the column of buttons hanging from the right
// side, and as much at the left so the tiles stand in the middle.
constexpr float kSideColumn = 280;

// A frame over the panel below the banner advert, for the panel's heading.
AdvertFrame* UnderBanner(Transform* panel) { return AdvertFrame::Create("Frame", panel, false); }

// A panel's card in the room the rectangle advert, shown with the panel, leaves free; shrunk to
// fit there on a narrow screen.
SceneObject* CardBesideRectangle(SceneObject* panel, Vec2 size) {
  AdvertFrame* frame = AdvertFrame::Create("Frame", &panel->GetTransform(), true);
  SceneObject* card = Box("Card", &frame->GetTransform(), size, {0, 0}, palette::kPanel);
  frame->Fit(card);
  return card;
}

// Stops the stand's own spin while the garage camera orbits the car: the two turns together
// would cancel out under the player's drag.
class StandStillInGarage final : public Component {
 public:
  const char* TypeName() const override { return "StandStillInGarage"; }
  Ref<OrbitCamera> stand;
  void OnEnable() override {
    if (stand) stand->SetEnabled(false);
  }
  void OnDisable() override {
    if (stand) stand->SetEnabled(true);
  }
};

// The garage set: floor, back walls, the stand the cars turn on.
SceneObject* BuildGarage(std::vector<Ref<SceneObject>>& cars, SceneObject*& stand) {
  SceneObject* garage = SceneObject::Create("Garage");
  auto material = SceneryMaterial();
  AddRenderer(*Node("Floor", garage, {0, -0.05f, 0}), Meshes::Box({40, 0.1f, 40}, {0.78f, 0.8f, 0.84f, 1}), material);
  AddRenderer(*Node("BackWall", garage, {0, 3, 6}), Meshes::Box({14, 6, 0.2f}, {0.96f, 0.74f, 0.3f, 1}), material);
  AddRenderer(*Node("LeftWall", garage, {-6, 3, 0}), Meshes::Box({0.2f, 6, 14}, {0.92f, 0.92f, 0.95f, 1}), material);
  AddRenderer(*Node("RightWall", garage, {6, 3, 0}), Meshes::Box({0.2f, 6, 14}, {0.92f, 0.92f, 0.95f, 1}), material);
  stand = Node("CarStand", garage);
  for (int i = 0; i < kGarageCarCount; ++i) {
    const Template* tpl = Templates::Find(DrivingCarKey(i));
    SceneObject* car = tpl ? Instantiate(*tpl, Vec3{0, 0, 0}, Quat::Yaw(30), &stand->GetTransform())
                           : Node(DrivingCarName(i), stand);
    car->SetName(std::string("Car") + std::to_string(i));
    ParkForShow(*car);
    car->SetActive(false);
    cars.push_back(R(car));
  }
  return garage;
}

SceneObject* MakeCamera(const char* name, Vec3 at, Vec3 euler, Color background) {
  SceneObject* o = SceneObject::Create(name);
  auto* cam = o->AddComponent<Camera>();
  cam->SetFieldOfView(40.f);
  cam->SetBackgroundColor(background);
  o->GetTransform().SetPosition(at);
  o->GetTransform().SetEulerAngles(euler);
  return o;
}

void BuildMenuPanel(MainMenu& menu, Transform* root) {
  SceneObject* panel = Panel("MenuPanel", root, {0, 0, 0, 0});
  FitToSafeArea(panel);
  Transform* p = &panel->GetTransform();
  // Top left, beside the banner, so the car on its stand stays in full view; on a screen with
  // little room beside the banner the heading shrinks to fit there.
  AdvertFrame* besideBanner = AdvertFrame::Create("HeadingFrame", p, false);
  besideBanner->leftOfBanner = true;
  SceneObject* heading = ui::CreateElement("Heading", &besideBanner->GetTransform(), {480, 140});
  Place(heading, {0, 1}, {480, 140}, {6, -11}, {0, 1});
  PinToTop(Outlined(Label("Title", &heading->GetTransform(), "LOTWHIRL", 76, {480, 100}, {}, palette::kWhite)), 50);
  PinToTop(Label("Subtitle", &heading->GetTransform(), "Choose how you park today", 28, {480, 44}, {}, palette::kInk), 115);
  besideBanner->Fit(heading);

  // The mode tiles between the screen's left side and the column of buttons at the right, shrunk
  // on a screen too narrow for them, and beside the rectangle advert while it shows.
  AdvertFrame* between = AdvertFrame::Create("ModesFrame", p, false);
  between->margin = 0;
  between->insetLeft = between->insetRight = kSideColumn;
  between->clearOfRectangle = true;
  between->rectangleOnlyWhileShown = true;
  SceneObject* modes = ui::CreateElement("Modes", &between->GetTransform(), {1340, 1000});
  Place(modes, {0.5f, 0.5f}, {1340, 1000});
  between->Fit(modes);
  Transform* m = &modes->GetTransform();

  SceneObject* selecter = Box("Selecter", m, {430, 320}, {0, -200}, palette::kWhite);
  auto* stick = selecter->AddComponent<StickWithItUI>();
  menu.selecter = R(selecter);

  struct Tile {
    const char* name;
    const char* caption;
    const char* line;
    int mode;
    float x;
    Color color;
    // The line under the caption: dark on the bright tiles; on the greyed tile (its mode is not
    // out yet) the greying takes the dark letters' contrast away, so it is light and outlined.
    Color lineColor = palette::kInk, lineEdge = Color::Clear();
  };
  const Tile tiles[] = {
      {"DrivingMode", "Drive & Park", "Steer a car to its spot", 1, -470, {0.3f, 0.62f, 0.96f, 1}},
      {"PuzzleMode", "Parking Lot", "Swipe the cars out", 2, 0, {0.98f, 0.56f, 0.26f, 1}},
      {"CommingSoonMode", "More modes", "On the way", 3, 470, palette::kGrey, palette::kWhite, kLetterEdge},
  };
  for (const Tile& t : tiles) {
    ui::Button* b = Button(t.name, m, "", {400, 280}, {t.x, -200}, t.color, nullptr);
    SceneObject* tile = &b->GetObject();
    b->onClick.AddListener([&menu, stick, tile, mode = t.mode] {
      stick->setTarget(tile);
      menu.ModeSelection(mode);
    });
    Outlined(Label("Caption", &tile->GetTransform(), t.caption, 50, {390, 70}, {0, 80}, palette::kWhite));
    Label("Line", &tile->GetTransform(), t.line, 30, {390, 50}, {0, 20}, t.lineColor, false)->SetOutline(t.lineEdge);
    menu.Buttonslist.push_back(R(tile));
  }
  // The puzzle tile's own play button enters the puzzle at once.
  Button("Lotwhirl", m, "Play now", {300, 84}, {0, -275}, palette::kGreen, [&menu] { menu.Lotwhirl(); });

  ui::Button* select = Button("SelectBtn", m, "Start", {420, 100}, {0, -440}, palette::kGreen,
                              [&menu] { menu.SelectedMode(); });
  select->GetObject().SetActive(false);
  menu.SelectBtn = R(&select->GetObject());
  menu.CommingSoon = MakeNotice("CommingSoon", m, "Coming soon!", {0, -440}, 600).plate;

  auto dispatch = [&menu](const char* name) { return [&menu, name] { menu.Buttons_name(name); }; };
  const std::pair<const char*, const char*> corner[] = {
      {"setting", "Settings"}, {"rate", "Rate us"}, {"MoreGames", "More games"}, {"privacy", "Privacy"}, {"quit", "Quit"}};
  // One column hanging from the right side, so the left keeps the room the rectangle advert takes
  // when it shows over the menu (a late load); a little below the middle, so that on the widest
  // phones (the least height) its top stays clear of the coin counter.
  SceneObject* columnObject = ui::CreateElement("SideColumn", p, {250, 760});
  Place(columnObject, {1, 0.5f}, {250, 760}, {-150, -40});
  Transform* column = &columnObject->GetTransform();
  float y = 340;
  for (auto& [name, caption] : corner) {
    Button(name, column, caption, {250, 74}, {0, y}, palette::kButton, dispatch(name));
    y -= 92;
  }
  const std::pair<const char*, const char*> promos[] = {
      {"EmberlaneBtn_UTM", "Emberlane"}, {"QuarrytideBtn_UTM", "Quarrytide"}, {"GlimmerfoldBtn_UTM", "Glimmerfold"}};
  Label("OurGames", column, "Our other games", 30, {300, 50}, {0, y + 8}, palette::kInk);
  y -= 60;
  for (auto& [name, caption] : promos) {
    Button(name, column, caption, {250, 74}, {0, y}, {0.85f, 0.92f, 1, 1}, dispatch(name));
    y -= 92;
  }
  menu.menupanel = R(panel);
}

void BuildQuitPanel(MainMenu& menu, Transform* root) {
  SceneObject* panel = Panel("QuitPanel", root, palette::kShade);
  Transform* card = &CardBesideRectangle(panel, {900, 480})->GetTransform();
  Label("Question", card, "Leave Lotwhirl?", 64, {800, 120}, {0, 110});
  Button("yes", card, "Yes", {300, 110}, {-180, -110}, palette::kRed, [&menu] { menu.Buttons_name("yes"); });
  Button("no", card, "No", {300, 110}, {180, -110}, palette::kGreen, [&menu] { menu.Buttons_name("no"); });
  panel->SetActive(false);
  menu.quitpanel = R(panel);
}

void BuildSettingPanel(MainMenu& menu, Transform* root) {
  SceneObject* panel = Panel("SettingPanel", root, palette::kShade);
  Transform* card = &CardBesideRectangle(panel, {1060, 860})->GetTransform();
  auto* slide = panel->AddComponent<UI_SlideIn>();
  slide->slideType = UI_SlideIn::SlideType::FromTop;
  slide->smooth = 0.18f;
  Label("Title", card, "Settings", 72, {800, 110}, {0, 350});
  Label("MusicLabel", card, "Music", 40, {260, 60}, {-380, 200});
  menu.MusicSlider = Ref<ui::Slider>(VolumeSlider("MusicSlider", card, {120, 200}, 1.f));
  menu.MusicSlider->onValueChanged.AddListener([&menu](float) { menu.SetMusicVolume(); });
  Label("SoundLabel", card, "Sound", 40, {260, 60}, {-380, 90});
  menu.SoundSlider = Ref<ui::Slider>(VolumeSlider("SoundSlider", card, {120, 90}, 1.f));
  menu.SoundSlider->onValueChanged.AddListener([&menu](float) { menu.SetSoundVolume(); });

  Label("ControlLabel", card, "Driving controls", 40, {600, 60}, {0, -20});
  // The chosen scheme's button stands in a white frame.
  SceneObject* steerImg = Box("SteerImg", card, {372, 142}, {-220, -130}, palette::kWhite);
  SceneObject* btnsImg = Box("BtnsImg", card, {372, 142}, {220, -130}, palette::kWhite);
  for (SceneObject* frame : {steerImg, btnsImg}) frame->GetComponent<ui::Image>()->SetSprite("ui/button");
  steerImg->SetActive(false);
  btnsImg->SetActive(false);
  Button("Steering", card, "Steering", {330, 100}, {-220, -130}, palette::kButton,
         [&menu] { menu.ControlSetting("Steering"); });
  Button("Buttons", card, "Buttons", {330, 100}, {220, -130}, palette::kButton,
         [&menu] { menu.ControlSetting("Buttons"); });
  menu.SteerImg = R(steerImg);
  menu.BtnsImg = R(btnsImg);

  Button("link_1", card, "Our website", {300, 76}, {-340, -300}, {0.85f, 0.92f, 1, 1}, [&menu] { menu.link_1(); });
  Button("link_2", card, "News", {300, 76}, {0, -300}, {0.85f, 0.92f, 1, 1}, [&menu] { menu.link_2(); });
  Button("back", card, "Back", {300, 76}, {340, -300}, palette::kGreen, [&menu] { menu.Buttons_name("back"); });
  panel->SetActive(false);
  menu.settingpanel = R(panel);
}

void BuildGaragePanel(MainMenu& menu, Transform* root) {
  SceneObject* panel = Panel("GaragePanel", root, {0, 0, 0, 0});
  FitToSafeArea(panel);
  Transform* p = &panel->GetTransform();
  auto dispatch = [&menu](const char* name) { return [&menu, name] { menu.Buttons_name(name); }; };
  PinToTop(Outlined(Label("Title", &UnderBanner(p)->GetTransform(), "Garage", 80, {800, 84}, {})), 42);
  // The arrows and the details hang from the screen's sides.
  Place(&Button("pervs", p, "<", {140, 180}, {}, palette::kButton, dispatch("pervs"))->GetObject(), {0, 0.5f},
        {140, 180}, {180, 40});
  Place(&Button("next", p, ">", {140, 180}, {}, palette::kButton, dispatch("next"))->GetObject(), {1, 0.5f},
        {140, 180}, {-180, 40});
  for (int i = 0; i < kGarageCarCount; ++i) {
    SceneObject* details = Box("CarDetails" + std::to_string(i), p, {520, 200}, {}, palette::kPanel);
    Place(details, {0, 0.5f}, {520, 200}, {340, -330});
    Label("Name", &details->GetTransform(), DrivingCarName(i), 52, {500, 80}, {0, 45});
    Label("Details", &details->GetTransform(), kCarDetails[i], 28, {500, 60}, {0, -40},
          {0.85f, 0.9f, 1, 1}, false);
    details->SetActive(false);
    menu.carsdetails.push_back(R(details));
    std::string price = i == 0 ? "Free" : std::to_string(MainMenu::kCarPrice) + " coins";
    // On a dark plate: the price stands over the car's body, whatever its colour.
    SceneObject* plate = Box("CarPrice" + std::to_string(i), p, {340, 78}, {0, -230}, {0.06f, 0.09f, 0.18f, 0.9f});
    plate->GetComponent<ui::Image>()->SetSprite("ui/button");
    plate->GetComponent<ui::Image>()->SetRaycastTarget(false);
    Label("Text", &plate->GetTransform(), price, 48, {320, 70}, {}, palette::kButton);
    plate->SetActive(false);
    menu.carprice.push_back(R(plate));
  }
  ui::Button* buy = Button("buy", p, "Buy", {320, 110}, {0, -350}, palette::kButton, dispatch("buy"));
  ui::Button* select = Button("select", p, "Drive", {320, 110}, {0, -350}, palette::kGreen, dispatch("select"));
  ui::Button* video = Button("watchVideoBtnCarUnlock", p, "Unlock with a video", {520, 100}, {},
                             {0.85f, 0.92f, 1, 1}, [&menu] { menu.watchVideoBtnCarUnlock(); });
  Place(&video->GetObject(), {1, 0.5f}, {520, 100}, {-400, -350});
  buy->GetObject().SetActive(false);
  video->GetObject().SetActive(false);
  menu.buybutton = R(&buy->GetObject());
  menu.selectbutton = R(&select->GetObject());
  menu.videoBtnCarUnlock = R(&video->GetObject());
  // Top left, beside the banner.
  Place(&Button("back", p, "Back", {220, 90}, {}, palette::kGreen, dispatch("back"))->GetObject(), {0, 1}, {220, 90},
        {160, -140});
  panel->SetActive(false);
  menu.garagepanel = R(panel);
}

void BuildNotEnoughCoins(MainMenu& menu, Transform* root) {
  SceneObject* panel = Panel("NotEnoughCoins", root, palette::kShade);
  Transform* card = &Box("Card", &panel->GetTransform(), {900, 460}, {0, 0}, palette::kPanel)->GetTransform();
  Label("Text", card, "Not enough coins", 64, {820, 100}, {0, 120});
  Label("Hint", card, "Win driving levels to earn more.", 36, {820, 60}, {0, 30}, {0.85f, 0.9f, 1, 1}, false);
  Button("NEC_FALSE", card, "OK", {300, 110}, {0, -120}, palette::kGreen, [&menu] { menu.NEC_FALSE(); });
  panel->SetActive(false);
  menu.necc = R(panel);
}

void BuildLevelPanel(MainMenu& menu, Transform* root) {
  SceneObject* panel = Panel("LevelPanel", root, palette::kShade);
  Transform* p = &panel->GetTransform();
  auto* selection = panel->AddComponent<MissionSelection_CS>();
  PinToTop(Label("Title", &UnderBanner(p)->GetTransform(), "Choose a level", 72, {900, 84}, {}), 42);
  const int count = DrivingLevelCount();
  if (count == 0) Label("NoLevels", p, "The driving levels could not be loaded.", 44, {1200, 80}, {0, 0});
  constexpr int kColumns = 6;
  const Notice locked = MakeNotice("LockedLevelNotice", p, "", {0, -400}, 640);
  for (int i = 0; i < count; ++i) {
    float x = (i % kColumns - (kColumns - 1) / 2.f) * 250;
    float y = 150 - (i / kColumns) * 250.f;
    ui::Button* b = Button("Level" + std::to_string(i), p, "", {210, 210}, {x, y}, palette::kButton, nullptr);
    Label("Number", &b->GetTransform(), std::to_string(i + 1), 80, {200, 90}, {0, 25}, palette::kInk);
    SceneObject* lock = Box("Lock", &b->GetTransform(), {210, 210}, {0, 0}, {0.1f, 0.12f, 0.2f, 0.75f});
    lock->GetComponent<ui::Image>()->SetRaycastTarget(false);
    // On the dark lock the number reads in white; it goes with the lock when the level opens.
    Outlined(Label("Number", &lock->GetTransform(), std::to_string(i + 1), 80, {200, 90}, {0, 25}, palette::kWhite));
    // Under the number, so a locked tile still reads which level it is.
    SceneObject* padlock = Box("Padlock", &lock->GetTransform(), {60, 60}, {0, -60}, palette::kWhite);
    padlock->GetComponent<ui::Image>()->SetSprite("icon/lock");
    padlock->GetComponent<ui::Image>()->SetRaycastTarget(false);
    // Level 0 is open from the start; every other level waits for the one before it. A locked
    // tile is greyed but still takes the finger, held like any button, and its tap says what
    // opens it.
    b->SetDimmed(i != 0);
    b->onClick.AddListener([selection, b, locked, i] {
      if (b->Dimmed())
        locked.Show("Win level " + std::to_string(i) + " first");
      else
        selection->level_selection(i);
    });
    lock->SetActive(i != 0);
    selection->levelbuttons.push_back(R(&b->GetObject()));
  }
  locked.plate->GetTransform().SetAsLastSibling();  // over the tiles
  SceneObject* safe = ui::CreateElement("SafeArea", p);
  FitToSafeArea(safe);
  Place(&Button("back", &safe->GetTransform(), "Back", {260, 90}, {}, palette::kGreen, [&menu] { menu.Buttons_name("back"); })
             ->GetObject(),
        {0, 1}, {260, 90}, {180, -140});
  panel->SetActive(false);
  menu.levelpanel = R(panel);
  return;
}

}  // namespace

void BuildMainMenuScene(Scene&) {
  RegisterDrivingTemplates();
  RenderSettings::SetAmbientColor({0.62f, 0.62f, 0.66f, 1});

  SceneObject* controller = SceneObject::Create("MainMenu");
  auto* menu = controller->AddComponent<MainMenu>();
  const ShellConfig& config = ShellConfig::Get();
  menu->link1 = config.link1;
  menu->link2 = config.link2;
  menu->rPLine = PuzzlePipeline();
  menu->iscamerclicked = true;
  menu->SoundMixer = SoundMixer();
  menu->MusicMixer = MusicMixer();

  SceneObject* stand = nullptr;
  menu->garaj = R(BuildGarage(menu->cars, stand));
  auto* turntable = stand->AddComponent<OrbitCamera>();

  SceneObject* menuCam = MakeCamera("MainMenuCamera", {0, 1.f, -9.5f}, {5, 0, 0}, palette::kSky);
  menuCam->SetTag("MainCamera");
  SceneObject* garageCam = MakeCamera("GarageCamera", {0, 2.2f, -6.5f}, {14, 0, 0}, palette::kSky);
  auto* orbit = garageCam->AddComponent<garagecamer>();
  orbit->target = Ref<SceneObject>(stand);
  orbit->distance = 6.5f;
  orbit->autoRotateOn = true;
  garageCam->AddComponent<StandStillInGarage>()->stand = Ref<OrbitCamera>(turntable);
  garageCam->SetActive(false);
  menu->mainmenucamera = R(menuCam);
  menu->garagecamera = R(garageCam);

  SceneObject* sounds = SceneObject::Create("MenuSounds");
  auto* click = sounds->AddComponent<AudioSource>();
  click->SetClip(ClickClip());
  click->SetOutputGroup(SoundMixer()->Master());
  auto* panelVoice = Node("PanelVoice", sounds)->AddComponent<AudioSource>();
  panelVoice->SetClip(PanelClip());
  panelVoice->SetOutputGroup(SoundMixer()->Master());
  auto* music = Node("MenuMusic", sounds)->AddComponent<AudioSource>();
  music->SetClip(MenuMusicClip());
  music->SetOutputGroup(MusicMixer()->Master());
  music->SetLoop(true);
  music->SetPlayOnEnable(true);
  menu->butonsound = Ref<AudioSource>(click);
  menu->panel_voice = Ref<AudioSource>(panelVoice);

  SceneObject* canvas = ui::CreateCanvas("MenuCanvas", {1920, 1080}, 0.5f);
  Transform* root = &canvas->GetTransform();
  BuildMenuPanel(*menu, root);
  BuildGaragePanel(*menu, root);
  BuildLevelPanel(*menu, root);
  BuildSettingPanel(*menu, root);
  BuildQuitPanel(*menu, root);
  BuildNotEnoughCoins(*menu, root);

  SceneObject* safe = ui::CreateElement("SafeArea", root);
  FitToSafeArea(safe);
  SceneObject* coins = Box("Coins", &safe->GetTransform(), {300, 80}, {0, 0}, palette::kPanel);
  Place(coins, {1, 1}, {300, 80}, {-40, -40}, {1, 1});
  SceneObject* coinIcon = Box("CoinIcon", &coins->GetTransform(), {60, 60}, {-105, 0}, palette::kWhite);
  coinIcon->GetComponent<ui::Image>()->SetSprite("icon/coin");
  menu->cointext = Ref<ui::Text>(Label("CoinText", &coins->GetTransform(), "0", 44, {200, 70}, {30, 0}, palette::kButton));

  SceneObject* loading = Panel("Loading", root, {0.1f, 0.16f, 0.3f, 1});
  // The rectangle shows over the loading screen.
  AdvertFrame* loadingFrame = AdvertFrame::Create("Frame", &loading->GetTransform(), true);
  loadingFrame->Fit(&Label("Text", &loadingFrame->GetTransform(), "Loading...", 80, {900, 140}, {0, 0})->GetObject());
  loading->SetActive(false);
  menu->loading = R(loading);
  if (menu->levelpanel) menu->levelpanel->GetComponent<MissionSelection_CS>()->loading = R(loading);
}

}  // namespace content
