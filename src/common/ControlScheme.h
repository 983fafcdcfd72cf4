// The driving mode's on-screen controls as the settings of the main menu and of the driving scene
// choose them. The preference "control" keeps "Steering" (the kit's steering wheel) or "Buttons"
// (its touch-screen buttons); each settings panel marks the scheme in use with one of two images.
#pragma once
#include <string_view>

namespace engine {
class SceneObject;
}

namespace Tarnwick::ControlScheme {

// Stores `chosen` under "control", sets the kit to it and shows its image, hiding the other's
// (either image may be missing). With nothing stored yet, or an empty text, the scheme is
// "Buttons", stored and marked. Any other text is stored as it is and changes neither the images
// nor the kit.
void Choose(std::string_view chosen, engine::SceneObject* steeringImage, engine::SceneObject* buttonsImage);

}  // namespace Tarnwick::ControlScheme
