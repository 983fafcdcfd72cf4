/*
 * Makes the basic pieces that scene and interface builders put together: nodes, mesh renderers,
 * two shared materials, two particle set-ups and text elements. The helpers add to an object the
 * caller supplies or create a new one, and return a plain pointer for further set-up. The
 * materials are created on first use and then shared.
 */
#include "content/TemplateKit.h"

#include "engine/ui/Canvas.h"

namespace content {

using engine::Color;
using engine::SceneObject;

// A null parent gives an object with no parent, so the position and angles then act as world
// values.
SceneObject* Node(std::string name, SceneObject* parent, engine::Vec3 localPosition, engine::Vec3 localEuler) {
  SceneObject* object = SceneObject::Create(std::move(name), parent ? &parent->GetTransform() : nullptr);
  object->GetTransform().SetLocalPosition(localPosition);
  object->GetTransform().SetLocalEulerAngles(localEuler);
  return object;
}

engine::MeshRenderer* AddRenderer(SceneObject& object, std::shared_ptr<engine::Mesh> mesh,
                                  std::shared_ptr<engine::Material> material) {
  auto* renderer = object.AddComponent<engine::MeshRenderer>();
  renderer->SetMesh(std::move(mesh));
  renderer->SetSharedMaterials({std::move(material)});
  return renderer;
}

// Each caller gets the same material, so changing it changes everything drawn with it.
std::shared_ptr<engine::Material> SceneryMaterial() {
  static const auto material = [] {
    auto m = std::make_shared<engine::Material>("Scenery", "Lit");
    m->SetMainColor(Color::White());
    return m;
  }();
  return material;
}

std::shared_ptr<engine::Material> CarMaterial() {
  static const auto material = [] {
    auto m = std::make_shared<engine::Material>("CarPaint", "CarPaint");
    m->SetMainColor(Color::White());
    // Neutral starting values: a clear added colour and zero grey leave the vertex colours as they
    // are.
    m->SetColor("_Albedo", Color::Clear());
    m->SetFloat("_GrayscaleIntensity", 0.f);
    return m;
  }();
  return material;
}

// Walks the tree as it stands now; children attached later keep their own layer.
void SetLayerInTree(SceneObject& root, int layer) {
  root.SetLayer(layer);
  for (engine::Transform* child : root.GetTransform().Children()) SetLayerInTree(child->Object(), layer);
}

engine::ParticleEffect* AddExhaust(SceneObject& object) {
  auto* effect = object.AddComponent<engine::ParticleEffect>();
  engine::ParticleSettings& s = effect->settings;
  s.loop = true;
  s.duration = 1.f;
  s.rate = 14.f;
  s.lifetime = 0.6f;
  s.lifetimeJitter = 0.3f;
  s.speed = 1.2f;
  s.coneAngle = 20.f;
  s.gravity = -0.6f;  // puffs drift upwards
  s.startSize = 0.12f;
  s.endSize = 0.34f;
  s.startColor = {0.85f, 0.85f, 0.88f, 0.8f};
  s.endColor = {0.7f, 0.7f, 0.74f, 0.f};
  // Room to spare: 14 puffs a second living about 0.6 seconds keep 8 or 9 alive at once.
  s.maxParticles = 24;
  return effect;
}

engine::ParticleEffect* AddBurst(SceneObject& object, Color from, Color to, int count) {
  auto* effect = object.AddComponent<engine::ParticleEffect>();
  engine::ParticleSettings& s = effect->settings;
  s.loop = false;
  s.duration = 0.1f;
  s.rate = 0.f;
  s.burst = count;
  s.lifetime = 0.45f;
  s.lifetimeJitter = 0.4f;
  s.speed = 3.f;
  s.coneAngle = 70.f;
  s.gravity = 6.f;
  s.startSize = 0.14f;
  s.endSize = 0.02f;
  s.startColor = from;
  s.endColor = to;
  // Equal to the burst, so the whole burst fits; with a zero rate nothing follows it.
  s.maxParticles = count;
  return effect;
}

engine::ui::Text* AddText(engine::Transform* parent, const std::string& name, const std::string& text, int size,
                          engine::Color color, bool bold, engine::Vec2 box) {
  SceneObject* o = engine::ui::CreateElement(name, parent, box);
  auto* t = o->AddComponent<engine::ui::Text>();
  t->SetText(text);
  t->SetFontSize(size);
  t->SetColor(color);
  t->SetBold(bold);
  return t;
}

}  // namespace content
