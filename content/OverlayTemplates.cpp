// The coin of the win rain and the mode-complete overlay.
#include "content/PuzzleTemplates.h"
#include "content/TemplateKit.h"
#include "content/TemplateRegistry.h"
#include "engine/Collider.h"
#include "engine/RigidBody.h"
#include "engine/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "src/puzzle/play/Coin.h"

namespace content {

namespace {

using engine::Color;
using engine::SceneObject;

SceneObject* BuildCoin() {
  SceneObject* coin = Node("Coin", nullptr);
  coin->SetLayer(Layers::kCoins);
  AddRenderer(*coin, SharedMesh("puzzle/coin", [](MeshBuilder& m) {
                m.Cylinder({}, 0.3f, 0.06f, 10, Rgb(0xFFC83D));
                m.Cylinder({}, 0.22f, 0.07f, 10, Rgb(0xFFE07A));
              }),
              SceneryMaterial());
  auto* body = coin->AddComponent<engine::RigidBody>();
  body->SetMass(0.1f);
  body->SetDrag(0.5f);
  body->SetAngularDrag(0.5f);
  auto* collider = coin->AddComponent<engine::CylinderCollider>();
  collider->SetRadius(0.3f);
  collider->SetHeight(0.06f);
  auto* force = coin->AddComponent<engine::ConstantForce>();
  auto* logic = coin->AddComponent<Coin>();
  logic->coinRigidbody = body;
  logic->coinConstantForce = force;
  return coin;
}

engine::ui::Text* Label(SceneObject* parent, const char* name, std::string text, int size, Color color,
                        engine::Vec2 anchor) {
  SceneObject* element = engine::ui::CreateElement(name, &parent->GetTransform(), {1000, size * 1.6f});
  auto* rect = element->GetComponent<engine::ui::RectTransform>();
  rect->SetAnchors(anchor, anchor);
  auto* label = element->AddComponent<engine::ui::Text>();
  label->SetText(std::move(text));
  label->SetFontSize(size);
  label->SetColor(color);
  label->SetBold(true);
  return label;
}

// A message under the lot and confetti falling from the top of the screen. Nothing in it takes
// the pointer, so the level below plays on. It stays up on every later level, limited ones too,
// so it keeps clear of the top row, the moves display and the shop button, and of the switches
// in the bottom corners. The level hints that show for a few seconds in the same band, and the
// panels, belong to the in-game interface (sorted at 10), which draws above it.
SceneObject* BuildModeComplete() {
  SceneObject* canvas = engine::ui::CreateCanvas("ModeComplete", {1080, 1920}, 0.5f, 5);
  auto* group = canvas->AddComponent<engine::ui::CanvasGroup>();
  group->SetBlocksRaycasts(false);
  group->SetInteractable(false);

  // It lies over whatever scenery is under the lot, light pavements too: the letters carry an edge.
  Outlined(Label(canvas, "titleText", "ALL LEVELS DONE!", 72, Rgb(0xFFD23F), {0.5f, 0.168f}));
  Outlined(Label(canvas, "subtitleText", "You are a parking master. Keep playing for fun!", 34, Color::White(),
                 {0.5f, 0.118f}));

  SceneObject* confetti = engine::ui::CreateElement("confetti", &canvas->GetTransform(), {1080, 10});
  auto* rect = confetti->GetComponent<engine::ui::RectTransform>();
  rect->SetAnchors({0.5f, 1}, {0.5f, 1});
  rect->SetAnchoredPosition({0, 40});
  confetti->GetTransform().SetLocalEulerAngles({90, 0, 0});  // emit downwards, in canvas units
  auto* effect = confetti->AddComponent<engine::ParticleEffect>();
  engine::ParticleSettings& s = effect->settings;
  s.loop = true;
  s.duration = 2.f;
  s.rate = 40.f;
  s.burst = 60;
  s.lifetime = 3.5f;
  s.lifetimeJitter = 0.3f;
  s.speed = 420.f;
  s.coneAngle = 60.f;
  s.gravity = 260.f;
  s.startSize = 22.f;
  s.endSize = 16.f;
  s.startColor = Rgb(0xFF5D8F);
  s.endColor = Rgb(0x3DDC84);
  s.maxParticles = 220;
  s.worldSpace = false;
  s.playOnEnable = true;
  return canvas;
}

}  // namespace

void RegisterOverlayTemplates() {
  engine::Templates::Register(kCoinTemplate, BuildCoin);
  engine::Templates::Register(kModeCompleteTemplate, BuildModeComplete);
}

}  // namespace content
