// The start-up scene's splash: the game's name over a turning car while the app starts.
#pragma once

namespace engine {
struct Scene;
}

namespace content {

void BuildStartupSplash(engine::Scene& scene);

// Reads the shell's configured links and advert identifiers (once per run).
void LoadShellConfig();
// Starts the advert layer that serves the puzzle's request keys, once per run.
void InstallAdvertLayer();

}  // namespace content
