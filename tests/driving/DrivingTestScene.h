// The driving scene on the headless engine, built from a levels file, with helpers to drive
// the chosen car by its keys or by a route follower, and to read what the level shows.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "content/DrivingScene.h"
#include "content/Scenes.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/RigidBody.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "kit/CarController.h"
#include "kit/DrivingControls.h"
#include "src/driving/Col.h"
#include "src/driving/DrivingLevels.h"
#include "src/driving/GManager.h"
#include "src/shell/MainMenu.h"
#include "src/shell/MissionSelection_CS.h"

namespace driving_test {

inline const std::filesystem::path kFixtureLevels = std::filesystem::path(LOTWHIRL_TEST_DATA_DIR) / "levels.json";

class DrivingScene : public testing::Test {
 protected:
  void SetUp() override {
    shipped_ = content::DrivingLevelsFile();
    engine::Engine::Reset();
    content::RegisterScenes();
    // The menu is another part of the app; a bare scene stands in when it is not there.
    if (!engine::Scenes::IsRegistered(content::kMainMenuScene))
      engine::Scenes::Register(content::kMainMenuScene, [](engine::Scene&) {});
    content::SetDrivingLevelsFile(kFixtureLevels);
  }
  void TearDown() override {
    content::SetDrivingLevelsFile(shipped_);
    engine::Engine::Reset();
  }

  void Load(int level, int car = 0) {
    MissionSelection_CS::levelno = level;
    MainMenu::currentcar = car;
    // Entered from the level panel, which starts the clock again after a won level.
    engine::Time::SetScale(1);
    engine::Scenes::LoadNow(content::kDrivingScene);
    engine::Engine::Get().RunFrames(1);
    ASSERT_NE(gm(), nullptr);
  }

  static GManager* gm() { return GManager::gm.Get(); }
  static engine::SceneObject* Car() { return gm() ? gm()->PlayerCar() : nullptr; }
  static Col* Referee() { return Car() ? Car()->GetComponent<Col>() : nullptr; }
  static bool Frozen() {
    auto* body = Car() ? Car()->GetComponent<engine::RigidBody>() : nullptr;
    return body && body->IsKinematic();
  }
  static std::string Counter() { return gm() && gm()->ColText ? gm()->ColText->GetText() : "?"; }
  static std::string Panel() { return gm() ? gm()->ShownPanel() : "?"; }
  static void Run(float seconds) { engine::Engine::Get().RunSeconds(seconds); }
  static void Key(const char* key, bool down) {
    engine::Input::QueueKey(key, down);
    engine::Engine::Get().RunFrames(1);
  }
  // Holds a key for a while, then lets it go.
  static void Hold(const char* key, float seconds) {
    Key(key, true);
    Run(seconds);
    Key(key, false);
  }
  // Runs frames until `done` or the time is up; true when done.
  template <class F>
  static bool RunUntil(F done, float seconds) {
    for (float t = 0; t < seconds; t += 1.f / 60.f) {
      if (done()) return true;
      engine::Engine::Get().RunFrames(1);
    }
    return done();
  }

  std::filesystem::path shipped_;
};

// Drives a car along a polyline at a walking pace, steering for a point ahead on the line (the
// car's own controls are switched off while it drives). From route point `reverseFrom` on (when
// given) it stops there and backs the rest of the way.
class RouteFollower {
 public:
  // How the follower works the car: straight through the car's controller (analogue steering),
  // or by pressing and letting go of the keys a player has (full lock or none, like the
  // on-screen buttons), through the car's own controls.
  enum class Hands { Analogue, Keys };

  // `stopAtEnd`: the car comes to a stop on the route's last point (a bay that wins only a car
  // standing in it) instead of driving on through.
  RouteFollower(engine::SceneObject& car, std::vector<engine::Vec2> route, int reverseFrom = -1, Hands hands = Hands::Analogue,
                bool stopAtEnd = false)
      : car_(car), route_(std::move(route)), reverseFrom_(reverseFrom), hands_(hands), stopAtEnd_(stopAtEnd) {
    controller_ = car.GetComponent<Tarnwick::CarController>();
    // A player on keys, steering full lock or not at all, takes the corners a little slower.
    if (hands_ == Hands::Keys) cruise = 3.5f;
    if (auto* controls = car.GetComponent<Tarnwick::DrivingControls>(); controls && hands_ == Hands::Analogue)
      controls->SetEnabled(false);
    // Past the end the line goes on the way it was heading, into the bay.
    if (stopAtEnd_) return;
    engine::Vec2 a = route_[route_.size() - 2], b = route_.back();
    engine::Vec2 d = b - a;
    route_.push_back(b + d * (8.f / std::max(d.Length(), 1e-3f)));
  }

  float cruise = 4.f;      // m/s
  float backing = 2.f;     // m/s
  float lookAhead = 3.2f;  // m

  void Step() {
    const engine::Transform& t = car_.GetTransform();
    const engine::Vec3 p3 = t.Position(), f3 = t.Forward();
    const engine::Vec2 p{p3.x, p3.z};
    const float speed = controller_->Speed();
    const size_t last = stopping_ ? static_cast<size_t>(reverseFrom_) : route_.size() - 1;
    // Progress along the line: the closest point, never going back.
    float best = 1e30f;
    for (size_t i = segment_; i + 1 <= last && i < segment_ + 3; ++i) {
      float s = 0;
      float d = Distance(p, route_[i], route_[i + 1], s);
      if (d < best) {
        best = d;
        segment_ = i;
        along_ = s;
      }
    }
    float top = reversing_ ? backing : cruise;
    if (stopping_) {
      // Forwards up to the turning point, slowing on the way, then a stop before backing away.
      const engine::Vec2 way = route_[last] - route_[last - 1];
      const float left = ((route_[last] - p).x * way.x + (route_[last] - p).y * way.y) / std::max(way.Length(), 1e-3f);
      if (left < 0.3f) {
        Drive(0, 0, 1, 0);
        if (std::fabs(speed) < 0.05f) {
          stopping_ = false;
          reversing_ = true;
          segment_ = last;
          along_ = 0;
          Drive(0, 0, 0, 0);
        }
        return;
      }
      top = std::min(top, std::max(0.8f, 0.7f * left));
    } else if (stopAtEnd_) {
      // Slowing towards the last point, then standing on the brake there.
      const engine::Vec2 way = route_[last] - route_[last - 1];
      const float left = ((route_[last] - p).x * way.x + (route_[last] - p).y * way.y) / std::max(way.Length(), 1e-3f);
      if (segment_ + 1 == last && left < 0.3f) {
        Drive(0, 0, 1, 0);
        return;
      }
      if (segment_ + 1 == last) top = std::min(top, std::max(0.8f, 0.7f * left));
    }
    const engine::Vec2 target = Ahead(lookAhead, last);
    const engine::Vec2 to = target - p;
    // Angle of the target from the way the car travels, positive to the right.
    const float heading = std::atan2(f3.x, f3.z) + (reversing_ ? 3.14159265f : 0.f);
    float alpha = std::atan2(to.x, to.y) - heading;
    while (alpha > 3.14159265f) alpha -= 6.2831853f;
    while (alpha < -3.14159265f) alpha += 6.2831853f;
    const Tarnwick::CarSettings& s = controller_->settings;
    float wanted = std::atan2(2.f * s.wheelBase * std::sin(alpha), lookAhead) * engine::kRad2Deg;
    // Backing up, the front wheels turn the other way to swing the tail towards the target.
    if (reversing_) wanted = -wanted;
    const float steer = std::clamp(wanted / s.maxSteerAngle, -1.f, 1.f);
    const float moving = reversing_ ? -speed : speed;
    const float aim = std::fabs(alpha) > 0.35f ? 0.6f * top : top;
    const float pedal = moving < aim ? 0.6f : 0.f;
    Drive(steer, reversing_ ? 0.f : pedal, moving > aim + 1.f ? 0.5f : 0.f, reversing_ ? pedal : 0.f);
  }

  // Lets go of every key the follower holds.
  void Release() {
    for (Held& k : keys_) Press(k, false);
  }

 private:
  struct Held {
    const char* key;
    bool down = false;
  };

  void Press(Held& k, bool down) {
    if (k.down != down) engine::Input::QueueKey(k.key, down);
    k.down = down;
  }

  void Drive(float steer, float throttle, float brake, float reverse) {
    if (hands_ == Hands::Analogue) {
      controller_->SetSteering(steer);
      controller_->SetThrottle(throttle);
      controller_->SetBrake(brake);
      controller_->SetReverse(reverse);
      return;
    }
    // A key steers at full lock: held for part of the time, it gives the part wanted.
    steerDebt_ += steer;
    const bool right = steerDebt_ > 0.5f, left = steerDebt_ < -0.5f;
    steerDebt_ -= right ? 1.f : left ? -1.f : 0.f;
    Press(keys_[0], right);
    Press(keys_[1], left);
    Press(keys_[2], throttle > 0);  // up: gas
    Press(keys_[3], reverse > 0);   // down: from standstill, backwards
    Press(keys_[4], brake > 0);     // space: the brake
  }

  static float Distance(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b, float& s) {
    engine::Vec2 ab = b - a;
    float len2 = std::max(ab.x * ab.x + ab.y * ab.y, 1e-6f);
    s = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.f, 1.f) * std::sqrt(len2);
    engine::Vec2 q = a + ab * (s / std::sqrt(len2));
    return (p - q).Length();
  }
  // The point `distance` further along the line, never past route point `last`.
  engine::Vec2 Ahead(float distance, size_t last) const {
    size_t i = segment_;
    float s = along_ + distance;
    while (i + 1 <= last) {
      float len = (route_[i + 1] - route_[i]).Length();
      if (s <= len || i + 1 == last) return route_[i] + (route_[i + 1] - route_[i]) * (std::min(s, len) / std::max(len, 1e-3f));
      s -= len;
      ++i;
    }
    return route_[last];
  }

  engine::SceneObject& car_;
  Tarnwick::CarController* controller_ = nullptr;
  std::vector<engine::Vec2> route_;
  int reverseFrom_ = -1;
  Hands hands_ = Hands::Analogue;
  Held keys_[5] = {{"right"}, {"left"}, {"up"}, {"down"}, {"space"}};
  float steerDebt_ = 0;
  bool stopAtEnd_ = false;
  bool stopping_ = reverseFrom_ >= 0;
  bool reversing_ = false;
  size_t segment_ = 0;
  float along_ = 0;
};

}  // namespace driving_test
