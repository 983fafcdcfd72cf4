// The puzzle's object templates: the cars of every car skin, the obstacles and the environment of
// every environment skin, the coin, and the mode-complete overlay. The store catalogue
// (assets/store/store.json) names them by the keys below.
//
// Trees, as the puzzle's components find them (names are exact; paths from the template root):
//
// Car (layer 8 throughout; kinematic rigid body without gravity on the root):
//   <root>                      facing +z at yaw 0, centred on its footprint, on the ground
//     <modelName>               first child, named after the car kind ("BlueCar", "GreenCar",
//                               "Truck") for the first-level hints
//       collidablePart          rests at local yaw 90; box collider over the footprint (inset
//                               0.05 per side, lifted off the ground); the part that tilts
//         movableRenderer       the whole car as one mesh with the car material, whose
//                               "_Albedo" and "_GrayscaleIntensity" the highlight and grey-out drive
//                               and whose "_Color" paints the body alone (the material's is the
//                               skin's own colour, a placed car's comes from the skin's palette)
//     exhaustParticle           behind the car, emitting backwards; not playing
//     hitParticle               at the front bumper; a one-shot burst
//
// Obstacle (layer 9 throughout; tag "granny" on the granny's root):
//   <root>                      box collider over the footprint (the blocking collider); an
//                               animator with the four "Collided ... Trigger" reactions on the
//                               characters (police car, chick, policeman, disco dancer, granny)
//     movablePart               what walks on a patrol
//       collidablePart          what tilts when hit
//         model                 the mesh; the animator's clips move this one
//     collisionParticle         a one-shot burst in the obstacle's colours
//
// Environment: see EnvironmentTemplates.cpp for the tree (scenery blocks, borders, roads with
// their trigger colliders and end points, parkings with a per-instance pattern material, the
// floor, the coin gather trigger, the start and win canvases, the tappable props on layer 13).
#pragma once
#include <string>
#include <string_view>

namespace content {

// Registers every template below with engine::Templates; later calls do nothing.
void RegisterPuzzleTemplates();

// Car skins, environment skins and the kinds they cover, in shopIndex order.
inline constexpr const char* kCarSkins[] = {"classic", "taxi", "police", "sports"};
inline constexpr const char* kEnvironmentSkins[] = {"town", "beach", "snow"};
inline constexpr const char* kCarKinds[] = {"car_1x2", "car_1x3", "truck_2x3"};
inline constexpr const char* kObstacleKinds[] = {"cone_1x1",     "barrier_1x2",      "planter_2x2", "police_car_1x2",
                                                 "chick_1x1",    "policeman_1x1",    "disco_dancer_1x1",
                                                 "granny_1x1"};

// "cars/<skin>/<kind>", "env/<skin>/<obstacle kind>", "env/<skin>/environment".
std::string CarTemplateKey(std::string_view skin, std::string_view kind);
std::string ObstacleTemplateKey(std::string_view skin, std::string_view kind);
std::string EnvironmentTemplateKey(std::string_view skin);

// A physical coin for the win rain: dynamic body, flat cylinder collider, constant force.
inline constexpr const char* kCoinTemplate = "puzzle/coin";
// A screen overlay with a big message and confetti that takes no pointer input.
inline constexpr const char* kModeCompleteTemplate = "puzzle/mode_complete";

}  // namespace content
