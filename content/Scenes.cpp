#include "content/Scenes.h"

#include "content/ShowroomScene.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

namespace content {

void RegisterScenes() {
  engine::Scenes::SetBuildList({kStartupScene, kMainMenuScene, kDrivingScene, kPuzzleScene});
  // The start-up scene: the first scene the app opens.
  engine::Scenes::Register(kStartupScene, [](engine::Scene&) { engine::SceneObject::Create("Startup"); });
  RegisterShowroomScene();
}

}  // namespace content
