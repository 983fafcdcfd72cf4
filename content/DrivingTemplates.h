// The driving mode's object templates: the four garage cars as drivable vehicles, and the
// pieces of a driving level (obstacles, round markers, the parking bay).
//
// Keys: "driving/car0" .. "driving/car3", "driving/cone", "driving/barrier", "driving/parkedCar",
// "driving/marker", "driving/spot"; walls are built to length by MakeWall.
//
// Car tree (the root carries the rigid body, the chassis box, CarController, DrivingControls and
// the referee Col):
//   <root>         facing +z, origin on the ground between the axles
//     0 Body       the car's mesh (car material)
//     1 Wheels     four wheel meshes the car controller turns with its wheels
//     2 Shadow     a soft dark patch on the ground
//     3 Lights     brake lights, shown while braking
//     4 RoofBox    car 0 only: its roof box
//     4/5 Stand    the garage turntable: shown in the garage, hidden on the road (child 5 of
//                  car 0, child 4 of the others)
//
// Marker tree: <root> "Marker" with a bobbing animator; child "Post" tagged "round" with a
// cylinder collider and two materials (the shared round material, then its own band colour).
// Spot tree: <root> "Spot" holding the floating arrow and the "finish" trigger near the far end
// of the bay (the bay's paint belongs to the level).
#pragma once
#include <memory>
#include <string>

#include "engine/Render.h"
#include "engine/SceneObject.h"
#include "src/driving/DrivingLevels.h"

namespace content {

constexpr int kDrivingCarCount = 4;

// Registers the templates; later calls do nothing.
void RegisterDrivingTemplates();

std::string DrivingCarKey(int car);
// The car's name as the garage shows it.
const char* DrivingCarName(int car);

// The highlight swapped onto a hit obstacle, and the round markers' shared material. Both live
// for the whole run, so the markers keep the colour they last had when the scene reloads.
std::shared_ptr<engine::Material> DrivingHitMaterial();
std::shared_ptr<engine::Material> RoundMarkerMaterial();

// An obstacle of the level data, tagged "hurdl", placed under `parent`.
engine::SceneObject* MakeObstacle(const DrivingObstacle& obstacle, engine::Transform* parent);
// A concrete wall along the local x axis, tagged "hurdl".
engine::SceneObject* MakeWall(float length, engine::Transform* parent);

}  // namespace content
