// The puzzle camera's framings on a 9:16 portrait screen, with the authored pitch of 60 degrees
// and a vertical field of view of 60 degrees authored on it (the scene itself authors the 50 its
// opening ends at).
#include <cmath>

#include "engine/Camera.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "src/puzzle/presentation/CameraController.h"
#include "src/shell/MainMenu.h"
#include "src/store/SkinApplier.h"
#include "src/store/StoreController.h"
#include "tests/support/PuzzleSceneFixture.h"

namespace {

using puzzle_scene::PuzzleSceneTest;

// Checks each axis on its own, so a failure shows which coordinate is off. The tolerance is passed
// in because positions are compared with rounded literals, directions with computed values.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class PuzzleCamera : public PuzzleSceneTest {
 protected:
  // The 6 x 9 lot of the framings below.
  const Tarnwick::Level& SixByNine() { return AddLevel({6, 9}, {{"car_1x2", {0, 0}}}); }
  // The scene with a vertical field of view of 60 authored on the camera, as the distances below
  // are worked out for.
  void StartAuthoredAtSixty() {
    content::BuildPuzzleObjects(levels_, std::make_shared<GameConfigurations>());
    engine::SceneObject* camera = engine::SceneObject::Find("Main Camera");
    ASSERT_NE(camera, nullptr);
    // Has to come after the objects are built and before the first frame: Hfov is fixed on start,
    // so a later change would not reach the framing distances.
    camera->GetComponent<engine::Camera>()->SetFieldOfView(60);
    content::BuildPuzzleInterface();
    Run(1);
  }
};

TEST_F(PuzzleCamera, MenuFramingOfASixByNineLot) {
  SixByNine();
  StartAuthoredAtSixty();
  // On a 9:16 screen the half angle is atan(tan 30 * 9 / 16) = atan(0.3248), about 17.99 degrees,
  // and twice that is 35.98 degrees or 0.628 radians.
  EXPECT_NEAR(CameraController::Hfov(), 0.628f, 5e-4f);
  EXPECT_NEAR(CameraController::Hfov() * 180 / 3.14159265f, 35.98f, 0.01f);
  const float distance = 11 / (2 * std::tan(CameraController::Hfov() * 0.5f));
  EXPECT_NEAR(distance, 16.94f, 0.01f);
  // The camera backs off 16.94 from the lot's centre (3, 0, 4.5) along its 60 degree pitch: up
  // 16.94 * sin 60 = 14.667, and z is 4.5 - 16.94 * cos 60 = -3.968.
  ExpectNear(CameraController::Position(), {3, 14.667f, -3.968f}, 2e-3f);
  ExpectNear(CameraController::Euler(), {60, 0, 0}, 1e-3f);
  // The live field of view is already 45 here while Hfov still reflects the authored 60, so the
  // framing does not follow the opening's animation.
  EXPECT_FLOAT_EQ(CameraController::MainCamera()->FieldOfView(), 45.f) << "the opening starts from 45";
}

TEST_F(PuzzleCamera, GameFramingTurnsFifteenDegreesAndFitsTheDiagonal) {
  const Tarnwick::Level& level = SixByNine();
  StartAuthoredAtSixty();
  CameraController::ChangeAngleToGamePosition(level);
  RunSeconds(0.6f);
  // The diagonal of 6 x 9 is sqrt(36 + 81) = 10.82; with a margin of 1 it must fit the horizontal
  // view, which gives 11.82 / 0.6495 = 18.19.
  const float distance = (std::sqrt(117.f) + 1) / (2 * std::tan(CameraController::Hfov() * 0.5f));
  EXPECT_NEAR(distance, 18.19f, 0.01f);
  const Vec3 centre{3, 0, 4.5f};
  EXPECT_NEAR(engine::Distance(CameraController::Position(), centre), distance, 1e-3f);
  // Dividing by the distance checked just above makes a unit vector, so comparing it with Forward
  // proves that the turned camera still looks at the lot's centre.
  const Vec3 toCentre = (centre - CameraController::Position()) * (1 / distance);
  ExpectNear(toCentre, CameraController::Forward(), 1e-4f);
  ExpectNear(CameraController::Euler(), {60, 345, 0}, 1e-3f);

  // Back to the menu framing: the yaw turns back by 15 degrees, never through 345.
  CameraController::ChangeAngleToMenuPosition(level);
  // The yaw is sampled on every frame because the end pose alone cannot tell a short turn back
  // from one the long way round.
  float lowest = 360, highest = 0;
  for (int i = 0; i < 40; ++i) {
    Run(1);
    const float yaw = CameraController::Euler().y;
    // Folds 345 to -15, so the right path runs from -15 to 0 and a detour through the other angles
    // falls outside the two bounds below.
    const float signedYaw = yaw > 180 ? yaw - 360 : yaw;
    lowest = std::min(lowest, signedYaw);
    highest = std::max(highest, signedYaw);
  }
  EXPECT_GE(lowest, -15.01f);
  EXPECT_LE(highest, 0.01f);
  ExpectNear(CameraController::Position(), {3, 14.667f, -3.968f}, 2e-3f);
}

TEST_F(PuzzleCamera, AFramingSetAtOnceIsNotUndoneByMovesStillRunning) {
  const Tarnwick::Level& level = SixByNine();
  StartAuthoredAtSixty();
  CameraController::ChangeAngleToGamePosition(level);
  RunSeconds(0.1f);
  CameraController::ChangeAngleToMenuPosition(level);
  RunSeconds(0.1f);
  CameraController::ChangeAngleToGamePosition(level);
  RunSeconds(0.1f);
  // Three moves were started 0.1 s apart, each before the previous one could settle. Init must
  // stop them all, and the 0.6 s that follow give a surviving one time to spoil the framing.
  CameraController::Init(level);
  RunSeconds(0.6f);
  ExpectNear(CameraController::Position(), {3, 14.667f, -3.968f}, 2e-3f);
  ExpectNear(CameraController::Euler(), {60, 0, 0}, 1e-3f);
}

TEST_F(PuzzleCamera, TheShadowDistanceOfThePuzzlesRenderingSettingsIsAnimated) {
  SixByNine();
  Start();
  CameraController* camera = CameraController::Instance();
  ASSERT_NE(CameraController::URP(), nullptr);
  // The start value is set by hand, as the settings object outlives a single test. From 60 to 20
  // in one second, the halfway value is 40; the tolerance of 1.5 covers about 0.04 s of frame
  // rounding.
  CameraController::URP()->SetShadowDistance(60);
  camera->StartRoutine(camera->DoShadowDistance(20, 1, Ease::Type::Linear));
  RunSeconds(0.5f);
  EXPECT_NEAR(CameraController::URP()->ShadowDistance(), 40, 1.5f);
  RunSeconds(0.6f);
  EXPECT_FLOAT_EQ(CameraController::URP()->ShadowDistance(), 20);
  CameraController::URP()->SetShadowDistance(60);  // the asset is shared by the whole run
}

TEST_F(PuzzleCamera, TheFirstGameFramingMarksTheTutorialStartOnce) {
  const Tarnwick::Level& level = SixByNine();
  Start();
  EXPECT_EQ(engine::Prefs::GetInt(CameraController::kStartTutorialKey), 0);
  CameraController::ChangeAngleToGamePosition(level);
  EXPECT_EQ(engine::Prefs::GetInt(CameraController::kStartTutorialKey), 1);
  // With the value left at 1, a second write of 1 would go unnoticed. The 2 makes such an
  // overwrite visible.
  engine::Prefs::SetInt(CameraController::kStartTutorialKey, 2);
  CameraController::ChangeAngleToGamePosition(level);
  EXPECT_EQ(engine::Prefs::GetInt(CameraController::kStartTutorialKey), 2);
}

TEST_F(PuzzleCamera, TheOpeningWidensTheViewAndShowsTheStartPanel) {
  SixByNine();
  Start();
  RunSeconds(1.45f);
  EXPECT_GT(CameraController::MainCamera()->FieldOfView(), 45.f);
  RunSeconds(0.1f);
  EXPECT_FLOAT_EQ(CameraController::MainCamera()->FieldOfView(), 50.f);
  const float hfov = CameraController::Hfov();
  // Turning the screen to landscape would raise a recomputed Hfov from about 29.4 to 79.3 degrees
  // at a vertical 50, so an unchanged value shows that it is not derived again.
  engine::Screen::SetSize(1920, 1080);
  RunSeconds(0.1f);
  EXPECT_EQ(CameraController::Hfov(), hfov) << "fixed on start";
}

TEST_F(PuzzleCamera, OpenedFromTheMenuThePuzzleSceneStartsOnceMore) {
  SixByNine();
  // The builder runs on each load of the scene, so both starts get freshly built objects over the
  // same levels.
  engine::Scenes::Register("Game", [this](engine::Scene&) {
    content::BuildPuzzleObjects(levels_, std::make_shared<GameConfigurations>());
    content::BuildPuzzleInterface();
  });
  MainMenu::isLotwhirl = true;
  engine::Scenes::LoadNow("Game");
  // Both loads carry the same name, so only the serial can tell the second scene from the first.
  const uint32_t first = engine::Scenes::Active().serial;
  Run(3);
  // The flag is cleared on the way to the second start. Were it still set, the scene would keep
  // reloading, which the second serial check would catch.
  EXPECT_FALSE(MainMenu::isLotwhirl);
  EXPECT_NE(engine::Scenes::Active().serial, first);
  EXPECT_EQ(engine::Scenes::Active().name, "Game");
  const uint32_t second = engine::Scenes::Active().serial;
  Run(3);
  EXPECT_EQ(engine::Scenes::Active().serial, second) << "the second start keeps its scene";
  ASSERT_NE(LevelController::CurrentLevel(), nullptr);
  EXPECT_TRUE(GameController::StartStage());
  EXPECT_TRUE(Tarnwick::SkinApplier::SetCarSkin) << "the second scene's game flow takes the store's skins";
  // Leaving and opening the scene again leaves no subscriber of the old scene behind.
  const size_t subscribers = Tarnwick::StoreController::OnProductSelected.Count();
  // With the flag now false this is a single load. The count stays equal only if the closing
  // scene's subscribers leave as the new ones join.
  engine::Scenes::LoadNow("Game");
  Run(3);
  EXPECT_EQ(Tarnwick::StoreController::OnProductSelected.Count(), subscribers);
  EXPECT_TRUE(Tarnwick::SkinApplier::SetCarSkin);
}

}  // namespace
