/*
 * Checks for the escape key on each update, from an object kept across scene loads, and gives a
 * press to at most one button.
 */
#include "content/BackAction.h"

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Controls.h"

namespace content {
namespace {

class BackAction final : public engine::Component {
 public:
  void OnUpdate() override {
    if (!engine::Input::GetKeyDown("escape") || Loading()) return;
    // The array's order is the priority, and the first successful press ends the search.
    for (const char* name : kBackButtons)
      if (engine::ui::PressButton(name)) return;
  }

 private:
  static bool Loading() {
    if (engine::Scenes::IsLoading()) return true;
    for (const char* name : kLoadingCovers)
      if (engine::SceneObject::Find(name)) return true;
    return false;
  }
};

}  // namespace

void InstallBackAction() {
  // A repeat call finds the kept object, so one key press is not handled twice.
  if (engine::SceneObject::Find("BackAction")) return;
  engine::SceneObject* object = engine::SceneObject::Create("BackAction");
  object->AddComponent<BackAction>();
  engine::SceneObject::KeepAcrossLoads(object);
}

}  // namespace content
