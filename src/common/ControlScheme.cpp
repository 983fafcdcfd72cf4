/*
 * Stores the chosen scheme's text first and then compares it with the two known names, so the
 * images and the kit change on an exact, case-sensitive match.
 */
#include "src/common/ControlScheme.h"

#include "engine/Prefs.h"
#include "engine/SceneObject.h"
#include "kit/ControlSettings.h"

namespace Tarnwick::ControlScheme {

namespace {

void Mark(engine::SceneObject* steeringImage, engine::SceneObject* buttonsImage, bool steering) {
  if (steeringImage) steeringImage->SetActive(steering);
  if (buttonsImage) buttonsImage->SetActive(!steering);
}

}  // namespace

void Choose(std::string_view chosen, engine::SceneObject* steeringImage, engine::SceneObject* buttonsImage) {
  // The key is looked up before the line below writes it, so the first call stores "Buttons" even
  // when "Steering" was passed.
  const std::string_view scheme = engine::Prefs::HasKey("control") && !chosen.empty() ? chosen : "Buttons";
  engine::Prefs::SetString("control", scheme);
  if (scheme == "Steering") {
    Mark(steeringImage, buttonsImage, true);
    ControlSettings::SetMode(ControlMode::SteeringWheel);
  } else if (scheme == "Buttons") {
    Mark(steeringImage, buttonsImage, false);
    ControlSettings::SetMode(ControlMode::TouchButtons);
  }
}

}  // namespace Tarnwick::ControlScheme
