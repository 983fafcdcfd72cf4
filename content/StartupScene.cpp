#include "content/StartupScene.h"

#include "content/AdvertFrame.h"
#include "content/PuzzleTemplates.h"
#include "content/ShellUi.h"
#include "content/TemplateKit.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/RigidBody.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "kit/ads/AdHandOffLayer.h"
#include "src/ads/adsManager.h"
#include "src/puzzle/flow/GameController.h"
#include "src/shell/ShellConfig.h"
#include "src/shell/loadlevel.h"

namespace content {
namespace {

using namespace engine;

// Turns its object slowly about the vertical axis, on real time so a paused game still turns.
class Turntable final : public Component {
 public:
  const char* TypeName() const override { return "Turntable"; }
  float degreesPerSecond = 40.f;
  void OnUpdate() override {
    Vec3 e = GetTransform().LocalEulerAngles();
    GetTransform().SetLocalEulerAngles({e.x, e.y + degreesPerSecond * Time::RealDelta(), e.z});
  }
};

// A line of text centred at the top of its parent, `y` units down from its top edge.
ui::Text* AddHeading(Transform* parent, const char* name, const char* text, int size, Color color, Vec2 box, float y) {
  ui::Text* t = AddText(parent, name, text, size, color, true, box);
  ui::RectTransform* rt = ui::RectOf(t->GetObject());
  rt->SetAnchors({0.5f, 1}, {0.5f, 1});
  rt->SetPivot({0.5f, 1});
  rt->SetAnchoredPosition({0, y});
  return t;
}

// A template shown for looks only: its bodies must not fall or collide.
SceneObject* ShowTemplate(const std::string& key, Vec3 at, float yaw, Transform* parent) {
  const Template* tpl = Templates::Find(key);
  SceneObject* o = tpl ? Instantiate(*tpl, at, Quat::Yaw(yaw), parent) : nullptr;
  if (!o) return nullptr;
  std::vector<RigidBody*> bodies;
  o->GetComponentsInChildren(bodies, true);
  for (RigidBody* b : bodies) b->SetKinematic(true);
  return o;
}

// The advert manager's object: it survives every later scene change.
void AddAdvertManager() {
  const ShellConfig& config = ShellConfig::Get();
  SceneObject* o = SceneObject::Create("AdsManager");
  auto* ads = o->AddComponent<adsManager>();
  ads->AppID = config.appId;
  ads->BannerAdID = config.bannerId;
  ads->RectBannerAdID = config.rectangleId;
  ads->InterstitialAdID = config.interstitialId;
  ads->RewardedVideoAdID = config.rewardedId;
  ads->IsShowTestAds = config.showTestAds;
  ads->ShowDebugLogs = config.showDebugLogs;
}

// The consent panel, hidden as authored, and the loading line under the splash.
void AddConsent(Transform* root, loadlevel& controller) {
  using namespace shellui;
  SceneObject* panel = Panel("PrivacyPannel", root, palette::kShade);
  SceneObject* card = Box("Card", &panel->GetTransform(), {900, 820}, {0, 0}, {1, 1, 1, 1});
  Transform* c = &card->GetTransform();
  Label("Title", c, "Your privacy", 64, {820, 100}, {0, 300}, palette::kInk);
  Label("Body", c,
        "We show adverts and count a few anonymous game events to keep Lotwhirl free. "
        "Read how we use your data in our privacy policy.",
        36, {800, 300}, {0, 80}, palette::kInk, false);
  Button("OPenPrivicyLink", c, "Privacy policy", {520, 90}, {0, -140}, {0.85f, 0.92f, 1, 1},
         [&controller] { controller.OPenPrivicyLink(); });
  Button("PrivicyAccept", c, "Accept", {520, 120}, {0, -290}, palette::kGreen,
         [&controller] { controller.PrivicyAccept(); });
  panel->SetActive(false);
  controller.PrivacyPannel = Ref<SceneObject>(panel);
}

}  // namespace

void LoadShellConfig() {
  if (ShellConfig::Loaded()) return;
  std::string error;
  if (!ShellConfig::Load(std::string(LOTWHIRL_ASSETS_DIR) + "/shell/config.json", error)) {
    Log::Error("Shell configuration: " + error + "; links and advert identifiers stay unset");
    ShellConfig::Set({});
  }
}

void InstallAdvertLayer() {
  LoadShellConfig();
  const ShellConfig& config = ShellConfig::Get();
  bool test = config.showTestAds;
  auto* layer = Tarnwick::Ads::AdHandOffLayer::Install(
      test ? Tarnwick::Ads::MobileAds::kTestInterstitialId : config.interstitialId,
      test ? Tarnwick::Ads::MobileAds::kTestRewardedId : config.rewardedId);
  // A level's end asks for an interstitial; it opens once the player has left the win panel and
  // nothing moves any more, never over the last car driving off or the coin rain.
  layer->holdInterstitial = &GameController::PlayingOut;
}

void BuildStartupSplash(Scene&) {
  LoadShellConfig();
  AddAdvertManager();
  RegisterPuzzleTemplates();
  RenderSettings::SetAmbientColor({0.58f, 0.6f, 0.64f, 1});

  SceneObject* camObj = SceneObject::Create("Main Camera");
  camObj->SetTag(Tags::kMainCamera);
  auto* cam = camObj->AddComponent<Camera>();
  cam->SetFieldOfView(38.f);
  cam->SetBackgroundColor({0.36f, 0.72f, 0.95f, 1});
  camObj->GetTransform().SetPosition({0, 9.f, -12.5f});
  camObj->GetTransform().SetEulerAngles({34, 0, 0});

  SceneObject* stage = SceneObject::Create("Stage");
  SceneObject* floor = SceneObject::Create("Floor", &stage->GetTransform());
  auto* floorRenderer = floor->AddComponent<MeshRenderer>();
  floorRenderer->SetMesh(Meshes::Cylinder(4.2f, 0.2f, 40, {0.96f, 0.93f, 0.84f, 1}, "SplashStand"));
  floor->GetTransform().SetLocalPosition({0, -0.1f, 0});
  floorRenderer->SetSharedMaterial(std::make_shared<Material>("SplashStand"));

  SceneObject* turning = SceneObject::Create("Turntable", &stage->GetTransform());
  turning->AddComponent<Turntable>();
  ShowTemplate(CarTemplateKey("classic", "car_1x3"), {-1.4f, 0, -0.6f}, 20, &turning->GetTransform());
  ShowTemplate(CarTemplateKey("taxi", "car_1x2"), {1.5f, 0, -1.0f}, 200, &turning->GetTransform());
  ShowTemplate(CarTemplateKey("police", "car_1x2"), {0.2f, 0, 2.2f}, 100, &turning->GetTransform());

  bool portrait = Screen::Height() >= Screen::Width();
  SceneObject* canvas = ui::CreateCanvas("SplashCanvas", portrait ? Vec2{1080, 1920} : Vec2{1920, 1080}, 0.5f);
  // The banner and the rectangle show over the splash once consent is given.
  AdvertFrame* frame = AdvertFrame::Create("SplashFrame", &canvas->GetTransform(), true);
  Transform* root = &frame->GetTransform();
  frame->Fit(&Outlined(AddHeading(root, "Title", "LOTWHIRL", 150, {1, 1, 1, 1}, {1000, 200}, -60))->GetObject());
  frame->Fit(&AddHeading(root, "Tagline", "Swipe. Slide. Park them all!", 52, {0.1f, 0.24f, 0.45f, 1}, {1000, 90}, -270)
                  ->GetObject());
  // Under the tagline, on the sky: the stand and its cars fill the middle and the rectangle the
  // bottom.
  frame->Fit(&Outlined(AddHeading(root, "Loading", "Loading...", 44, {1, 1, 1, 1}, {800, 80}, -380))->GetObject());

  SceneObject* startup = SceneObject::Create("loadlevel");
  auto* controller = startup->AddComponent<loadlevel>();
  // Above the adverts: while it is up the panel is all the player sees and touches.
  SceneObject* consent = ui::CreateCanvas("ConsentCanvas", portrait ? Vec2{1080, 1920} : Vec2{1920, 1080}, 0.5f,
                                          Tarnwick::Ads::kAdvertSortOrder + 1);
  AddConsent(&consent->GetTransform(), *controller);
}

}  // namespace content
