// The "Game" scene on the headless engine with a fresh data folder: the level of `startLevel`
// behind its start panel, the interface, tutorial, audio and store screen built by the scene.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/Scenes.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Controls.h"
#include "src/common/PrefsSettings.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/LevelController.h"
#include "src/puzzle/flow/LevelObjectsSpawner.h"
#include "src/puzzle/play/MovableController.h"
#include "src/puzzle/presentation/GameUIController.h"
#include "src/puzzle/presentation/UIController.h"
#include "tests/support/TempFolder.h"

class PuzzleScene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Application::SetPersistentDataPath(folder_);
    engine::Prefs::Open(folder_);
    engine::Screen::SetSize(width_, height_);
    engine::Screen::SetOrientation(width_ > height_ ? engine::ScreenOrientation::LandscapeLeft : engine::ScreenOrientation::Portrait);
    content::RegisterScenes();
  }
  void TearDown() override {
    engine::Engine::Reset();
  }

  // Opens the puzzle on this level index (the persisted actual level).
  void Open(int actualLevel = 0) {
    if (Tarnwick::PrefsSettings::IsLoaded()) {  // a second visit: the settings are in memory
      GameController::SetActualLevelId(actualLevel);
      GameController::SetCurrentLevelId(actualLevel);
    } else {
      engine::Prefs::SetInt("settings_ActualLevelID", actualLevel);
      engine::Prefs::SetInt("settings_CurrentLevelID", actualLevel);
    }
    engine::Scenes::LoadNow("Game");
    Run(0.1f);
  }
  // Leaves the start screen and lets the cars bounce in.
  void Play() {
    GameController::StartGame();
    Run(2.5f);
  }
  static void Run(float seconds) { engine::Engine::Get().RunSeconds(seconds, 1.f / 60.f); }
  static void Frame() { engine::Engine::Get().Frame(1.f / 60.f); }
  static bool Press(const std::string& name) {
    const bool pressed = engine::ui::PressButton(name);
    Frame();
    return pressed;
  }
  static Tarnwick::UIController& Ui() { return *Tarnwick::UIController::Instance(); }
  static Tarnwick::GameUIController& Game() { return *Tarnwick::UIController::GameUI(); }
  static bool Shown(const engine::Ref<engine::SceneObject>& o) { return o && o->ActiveSelf(); }
  static std::vector<bool> Interactable() {
    std::vector<bool> out;
    for (int i = 0; i < LevelObjectsSpawner::MovablesCount(); ++i)
      if (MovableController* car = LevelObjectsSpawner::GetCar(i)) out.push_back(car->IsInteractable());
    return out;
  }

  testsupport::TempFolder folder_{"puzzle-ui"};
  int width_ = 1080, height_ = 1920;
};
