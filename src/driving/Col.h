// The referee on the driven car: it judges every contact by the tag of what was touched.
// "finish" (the parking spot) wins the level and freezes the car at once; "hurdl" (an obstacle)
// counts a hit, the third one failing the level; "round" (a round marker) fails the level at
// once. A touched object blinks, the hit counter "n/3" is kept in the manager's ColText, and the
// car freezes 0.05 s after a fail.
#pragma once
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Render.h"
#include "engine/SceneObject.h"

class Col final : public engine::Component {
 public:
  const char* TypeName() const override { return "Col"; }
  const engine::InvokeTable* Invokables() const override;

  static constexpr int kHitLimit = 3;

  std::shared_ptr<engine::Material> redmat;  // swapped onto a touched object while it blinks
  std::shared_ptr<engine::Material> round;   // shared by the round markers; blinks red and white
  engine::Ref<engine::SceneObject> parkk;    // the last round marker touched
  int Colll = 0;                             // obstacle hits so far

  void OnStart() override;
  void OnContactEnter(const engine::Contact& contact) override;
  void OnTriggerEnter(engine::Collider& other) override;

  // Judges one touch of `touched` (the object the other collider sits on).
  void Judge(engine::SceneObject& touched);

  engine::Routine red(engine::Ref<engine::SceneObject> obj, std::shared_ptr<engine::Material> objmat);
  engine::Routine redd(engine::Ref<engine::SceneObject> obj, std::shared_ptr<engine::Material> objmat);
  engine::Routine redds();
  // Freezes the car: physics moves it no more.
  void stop();

  // "n/3".
  std::string CounterText() const;

 private:
  void WriteCounter() const;
  void Freeze() const;
};

// Removes the panel it sits on from the scene (bound to a panel's close button).
class Destruct final : public engine::Component {
 public:
  const char* TypeName() const override { return "Destruct"; }
  void DestroyCurrentPanel();
};
