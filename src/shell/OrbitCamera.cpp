/*
 * Turns the object about y by the pointer while Fire1 is held; after release rotSpeed starts from
 * what the last drag frame left and eases to 0.75.
 */
#include "src/shell/OrbitCamera.h"

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Transform.h"

using engine::Input;

void OrbitCamera::OnUpdate() {
  float dt = engine::Time::Delta();
  float x = Input::GetAxis("Mouse X");
  if (Input::TouchCount() > 0) x = Input::GetTouch(0).deltaPosition.x;
  if (Input::GetButton("Fire1")) {
    GetTransform().Rotate({0, x * dt * speed, 0});
    rotSpeed = -(Input::GetAxis("Mouse X") * dt * speed);
  } else {
    rotSpeed = engine::LerpClamped(rotSpeed, 0.75f, dt);
    GetTransform().Rotate({0, rotSpeed * dt * speed, 0});
  }
}
