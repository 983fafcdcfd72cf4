/*
 * Registers the sprites, the build order and the scene builders in one call, leaving three
 * registrations to the scenes' own files.
 */
#include "content/Scenes.h"

#include "content/DrivingScene.h"
#include "content/MainMenuScene.h"
#include "content/PuzzleScene.h"
#include "content/ShowroomScene.h"
#include "content/SpriteArt.h"
#include "content/StartupScene.h"
#include "engine/Scene.h"

namespace content {

void RegisterScenes() {
  RegisterSprites();
  engine::Scenes::SetBuildList({kStartupScene, kMainMenuScene, kDrivingScene, kPuzzleScene});
  // The start-up scene: the first scene the app opens.
  engine::Scenes::Register(kStartupScene, BuildStartupSplash);
  engine::Scenes::Register(kMainMenuScene, BuildMainMenuScene);
  RegisterPuzzleScene();
  // The showroom and its sprite sheet have no place in the build list above.
  RegisterShowroomScene();
  RegisterDrivingScene();
}

}  // namespace content
