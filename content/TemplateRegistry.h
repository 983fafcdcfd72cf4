// How the template files divide the work of RegisterPuzzleTemplates, and the car model that the
// police-car obstacle shares with the car skins.
#pragma once
#include "content/MeshKit.h"

namespace content {

void RegisterCarTemplates();
void RegisterObstacleTemplates();
void RegisterEnvironmentTemplates();
void RegisterOverlayTemplates();

enum class CarShape { Classic, Taxi, Police, Sports };

struct CarLook {
  CarShape shape = CarShape::Classic;
  engine::Color body, trim, glass, accent;
  engine::Color cargo = Rgb(0xF4F6FA);  // the load box of a truck
};

// How much of a car a mesh holds: all of it; a lighter one for cars small on the screen (box
// wheels without hubs); or only the outline of its body's main volumes, which stands in for the car
// when its shadow is drawn.
enum class CarDetail { Full, Light, Outline };

// A car facing +z, centred on the origin, wheels on y = 0; `width` and `length` in units.
void BuildCarModel(MeshBuilder& mesh, const CarLook& look, float width, float length,
                   CarDetail detail = CarDetail::Full);

}  // namespace content
