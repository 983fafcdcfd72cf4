// Runs the app's own scenes from launch on the headless engine.
#pragma once
#include <string>

#include "content/Scenes.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/ui/Controls.h"
#include "kit/ads/TestAdProvider.h"

namespace shell_test {

inline void FreshApp(int memoryMB = 2048) {
  engine::Engine::Reset();
  engine::Application::SetSystemMemoryMB(memoryMB);
  engine::Screen::SetSize(1080, 1920);
  engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
  Tarnwick::Ads::ProviderSettings ads;
  ads.latencySeconds = 0.2f;
  ads.videoSeconds = 1.f;
  Tarnwick::Ads::TestAdProvider::Configure(ads);
  content::RegisterScenes();
}

inline void Launch() { engine::Scenes::LoadNow(content::kStartupScene); }

inline void RunFor(float seconds) { engine::Engine::Get().RunSeconds(seconds); }

inline std::string Scene() { return engine::Scenes::Active().name; }

inline bool Shown(const char* name) {
  engine::SceneObject* o = engine::SceneObject::Find(name);
  return o && o->ActiveInHierarchy();
}

// Presses a button and lets the frame run its consequences.
inline bool Press(const char* name) {
  bool pressed = engine::ui::PressButton(name);
  engine::Engine::Get().Frame();
  return pressed;
}

// Launches with the consent given and runs until the main menu has started.
inline void LaunchToMenu() {
  engine::Prefs::SetInt("PrivicyPanel", 1);
  Launch();
  RunFor(3.2f);
}

}  // namespace shell_test
