/*
 * Eases its own object towards the chosen button's position and scale, and snaps onto the position
 * once within 0.1.
 */
#include "src/shell/StickWithItUI.h"

#include "engine/Reset.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "src/shell/MainMenu.h"

namespace {
const engine::ResetHook kResetHook{[] { StickWithItUI::IsClicked = false; }};
}  // namespace

void StickWithItUI::setTarget(engine::SceneObject* chosen) {
  IsClicked = true;
  // The reset comes first because the chosen button may be in this list and would lose its
  // enlargement.
  if (MainMenu* menu = MainMenu::instance.Get())
    for (auto& button : menu->Buttonslist)
      if (button) button->GetTransform().SetLocalScale({1, 1, 1});
  if (chosen) chosen->GetTransform().SetLocalScale({1.1f, 1.1f, 1.1f});
  target = engine::Ref<engine::SceneObject>(chosen);
}

void StickWithItUI::OnUpdate() {
  if (!IsClicked || !target) return;
  engine::Transform& self = GetTransform();
  engine::Vec3 goal = target->GetTransform().Position();
  if (engine::Distance(self.Position(), goal) <= 0.1f) {
    self.SetPosition(goal);
    return;
  }
  // At 60 frames a second t is about 0.33; the clamp stops frames longer than 0.05 seconds from
  // overshooting.
  float t = engine::Clamp01(engine::Time::Delta() * 20.f);
  self.SetPosition(engine::Lerp(self.Position(), goal, t));
  self.SetLocalScale(engine::Lerp(self.LocalScale(), target->GetTransform().LocalScale(), t));
}
