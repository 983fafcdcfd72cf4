// The "mainmenu" scene: the menu and its panels, the garage with its four cars and the level
// panel of the driving mode.
#pragma once

namespace engine {
struct Scene;
}

namespace content {

void BuildMainMenuScene(engine::Scene& scene);

}  // namespace content
