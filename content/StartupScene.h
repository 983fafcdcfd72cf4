// The start-up scene's splash: the game's name over a turning car while the app starts.
#pragma once

namespace engine {
struct Scene;
}

namespace content {

void BuildStartupSplash(engine::Scene& scene);

}  // namespace content
