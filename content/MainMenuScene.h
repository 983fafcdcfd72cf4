// The "mainmenu" scene: the menu and its panels, the garage with its four cars and the level
// panel of the driving mode.
#pragma once

namespace engine {
struct Scene;
}

namespace content {

// Number of driving levels offered on the level panel.
constexpr int kDrivingLevelCount = 10;

void BuildMainMenuScene(engine::Scene& scene);

}  // namespace content
