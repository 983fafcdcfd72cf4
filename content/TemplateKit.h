// Small helpers the template factories share: scene-object nodes, renderers with the shared
// materials, layers over a whole tree, and the particle effects of the puzzle.
#pragma once
#include <memory>
#include <string>

#include "engine/Particles.h"
#include "engine/Render.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "src/common/SceneNames.h"

namespace content {

// A child object at a local position and yaw/pitch/roll (degrees).
engine::SceneObject* Node(std::string name, engine::SceneObject* parent, engine::Vec3 localPosition = {},
                          engine::Vec3 localEuler = {});

// Adds a renderer drawing `mesh` with one material.
engine::MeshRenderer* AddRenderer(engine::SceneObject& object, std::shared_ptr<engine::Mesh> mesh,
                                  std::shared_ptr<engine::Material> material);

// The material every scenery and prop mesh uses: lit, colours from the vertices.
std::shared_ptr<engine::Material> SceneryMaterial();
// The cars' material: lit vertex colours plus the swipe highlight "_Albedo" (added colour) and
// "_GrayscaleIntensity" (0 full colour .. 1 grey) that cars drive through property blocks.
std::shared_ptr<engine::Material> CarMaterial();

// Sets the layer of the object and of everything below it.
void SetLayerInTree(engine::SceneObject& root, int layer);

// Exhaust puffs while a car drives out; stopped until the car asks for them.
engine::ParticleEffect* AddExhaust(engine::SceneObject& object);
// A one-shot burst of sparks and bits in the given colours.
engine::ParticleEffect* AddBurst(engine::SceneObject& object, engine::Color from, engine::Color to, int count);

// The dark edge around light letters (white, gold) over a bright button, a plate or the scene:
// it keeps them readable whatever lies behind them.
inline constexpr engine::Color kLetterEdge{0.05f, 0.07f, 0.14f, 1};
inline engine::ui::Text* Outlined(engine::ui::Text* text) {
  text->SetOutline(kLetterEdge);
  return text;
}

// A new interface element under `parent` showing `text` in a box of `box` canvas units.
engine::ui::Text* AddText(engine::Transform* parent, const std::string& name, const std::string& text, int size,
                          engine::Color color, bool bold, engine::Vec2 box);

}  // namespace content
