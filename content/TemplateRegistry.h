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

// A car facing +z, centred on the origin, wheels on y = 0; `width` and `length` in units.
void BuildCarModel(MeshBuilder& mesh, const CarLook& look, float width, float length);

}  // namespace content
