// The game flow on small levels: which level is played next, what is persisted, the overlays of a
// level, coins and skin changes.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "kit/Pool.h"
#include "src/common/PrefsSettings.h"
#include "src/common/Purse.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/TutorialController.h"
#include "src/puzzle/presentation/UIController.h"
#include "src/store/CarSkinProduct.h"
#include "src/store/EnvironmentSkinProduct.h"
#include "src/store/StoreController.h"
#include "src/store/StoreDatabase.h"
#include "content/PuzzleScene.h"
#include "content/PuzzleTemplates.h"
#include "tests/support/PuzzleSceneFixture.h"

namespace {

using puzzle_scene::PuzzleSceneTest;
using Tarnwick::PrefsSettings;
using Key = Tarnwick::PrefsSettings::Key;

// Levels and saved counters are put in place first, then Start() opens the saved level behind the
// start panel, and Play() brings its cars. A test that needs a second app run within one body
// calls TearDown() and SetUp() itself and must then add its levels again.
class GameFlow : public PuzzleSceneTest {};

TEST_F(GameFlow, StartsOnThePersistedLevelBehindTheStartPanel) {
  AddSmallLevels(4);
  PrefsSettings::SetInt(Key::ActualLevelID, 2);
  PrefsSettings::SetInt(Key::CurrentLevelID, 2);
  Start();
  EXPECT_TRUE(GameController::StartStage());
  EXPECT_FALSE(GameController::WinStage());
  ASSERT_NE(LevelController::CurrentLevel(), nullptr);
  EXPECT_EQ(LevelController::CurrentLevel()->Size(), (GridCell{3, 6}));
  // The lot is already loaded at this point, but its two cars are placed only by Play(), so code
  // that runs on the start screen cannot count on finding them.
  EXPECT_EQ(LevelObjectsSpawner::MovablesCount(), 0) << "no cars on the start screen";

  Play();
  EXPECT_FALSE(GameController::StartStage());
  EXPECT_EQ(ActiveCars(), 2);
}

TEST_F(GameFlow, PlayStartsOnceFromTheStartScreen) {
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}, {"car_1x2", {1, 0}}});
  Start();
  Play();
  // One of the two cars leaves first. A second start that was not ignored would place the level
  // again and raise the count above the 1 expected below.
  LevelController::MovableFinished(*LevelObjectsSpawner::GetCar(0));
  GameController::StartGame();  // the interface's start button after the first tap
  // Time has to pass before the check, or cars placed after a delay would go unseen.
  RunSeconds(1.1f);
  EXPECT_EQ(LevelObjectsSpawner::MovablesCount(), 1);
  // The pool is counted as well as the spawner's list, because a list that was refilled could hide
  // old cars still active in the pool.
  EXPECT_EQ(Tarnwick::PoolManager::GetPool("Movable_1x2").ActiveCount(), 1) << "no second set of cars";
}

TEST_F(GameFlow, AdvancesInDatabaseOrderThenToRandomLevelsNeverTheSameTwice) {
  AddSmallLevels(10);
  Start();
  GameController::NextLevel(true);
  EXPECT_EQ(GameController::CurrentLevelId(), 1);
  EXPECT_EQ(GameController::ActualLevelId(), 1);
  EXPECT_EQ(LevelController::CurrentLevel(), levels_->GetLevel(1));

  // CurrentLevelId counts the levels played and ActualLevelId is the index in the database. With
  // ten levels the last index is 9, so from here on every advance goes past the end and draws an
  // index.
  PrefsSettings::SetInt(Key::CurrentLevelID, 9);
  PrefsSettings::SetInt(Key::ActualLevelID, 9);
  std::set<int> seen;
  for (int i = 0; i < 40; ++i) {
    const int before = GameController::ActualLevelId();
    GameController::NextLevel(true);
    const int after = GameController::ActualLevelId();
    // Two equal indexes in a row would show the player the same level again, so the draw has to
    // leave out the current one.
    ASSERT_NE(after, before);
    ASSERT_GE(after, 0);
    ASSERT_LT(after, 10);
    EXPECT_EQ(LevelController::CurrentLevel(), levels_->GetLevel(after));
    seen.insert(after);
  }
  EXPECT_EQ(GameController::CurrentLevelId(), 49) << "the counter keeps counting; the label shows it plus one";
  // Forty draws that reached five levels or fewer out of ten would mean the draw is stuck in a
  // part of the database.
  EXPECT_GT(seen.size(), 5u);
}

// Here the counters are saved before Start(), so level 9 is truly the open level when the first
// draw happens; the test above changes them after the start.
TEST_F(GameFlow, TheFirstRandomAdvanceLeavesLevelNineAndTheLabelReadsEleven) {
  AddSmallLevels(10);
  PrefsSettings::SetInt(Key::CurrentLevelID, 9);
  PrefsSettings::SetInt(Key::ActualLevelID, 9);
  Start();
  GameController::NextLevel(true);
  EXPECT_EQ(GameController::CurrentLevelId(), 10);
  EXPECT_NE(GameController::ActualLevelId(), 9);
  EXPECT_EQ(GameController::CurrentLevelId() + 1, 11);
}

TEST_F(GameFlow, ASingleLevelDatabaseReplaysItsLevelInsteadOfDrawingForever) {
  AddSmallLevels(1);
  Start();
  GameController::NextLevel(true);
  GameController::NextLevel(false);
  // With one level there is no other index to draw, so a loop that waits for a different one would
  // never end. The index stays 0 through both advances while the counter goes 0, 1, 2.
  EXPECT_EQ(GameController::ActualLevelId(), 0);
  EXPECT_EQ(GameController::CurrentLevelId(), 2);
  EXPECT_EQ(LevelController::CurrentLevel(), levels_->GetLevel(0));
}

TEST_F(GameFlow, AnEmptyDatabaseOpensTheSceneWithoutALevel) {
  Start();
  Run(5);
  EXPECT_EQ(LevelController::CurrentLevel(), nullptr);
  // Start, advance and the passing of time are each tried with no level, so every one of these
  // paths has to cope with a null current level.
  GameController::StartGame();
  GameController::NextLevel(true);
  RunSeconds(2);
  EXPECT_EQ(LevelController::CurrentLevel(), nullptr);
  EXPECT_TRUE(engine::Log::Contains("No puzzle level 0 to start"));
}

TEST_F(GameFlow, ASavedLevelBeyondTheDatabaseStartsAPlayableLevel) {
  struct Case {
    int current, actual, expected;  // expected -1: any level of the database
  };
  // With four levels the valid indexes are 0 to 3. Index 7 is out of range but counter 2 is valid,
  // so level 2 opens; index -4 with counter 3 gives level 3. With 30 and 30 neither value helps,
  // and any valid level will do.
  for (const Case c : {Case{2, 7, 2}, Case{30, 30, -1}, Case{3, -4, 3}}) {
    SCOPED_TRACE(testing::Message() << "current " << c.current << ", actual " << c.actual);
    // Restarts the fixture, so the counters saved by one case do not reach the next. The levels
    // have to be added again afterwards.
    TearDown();
    SetUp();
    AddSmallLevels(4);
    PrefsSettings::SetInt(Key::CurrentLevelID, c.current);
    PrefsSettings::SetInt(Key::ActualLevelID, c.actual);
    Start();
    const int actual = GameController::ActualLevelId();
    if (c.expected >= 0) {
      EXPECT_EQ(actual, c.expected);
    }
    ASSERT_GE(actual, 0);
    ASSERT_LT(actual, 4);
    EXPECT_EQ(LevelController::CurrentLevel(), levels_->GetLevel(actual));
    // Read from the preferences directly, which shows that the repaired index was stored and not
    // just used for this run.
    EXPECT_EQ(engine::Prefs::GetInt(PrefsSettings::PrefsKey(Key::ActualLevelID)), actual) << "the repair is saved";
    EXPECT_EQ(GameController::CurrentLevelId(), c.current) << "the counter is left alone";
  }
}

TEST_F(GameFlow, PreviousLevelStopsAtZeroAndFollowsTheDatabaseIndexAgain) {
  AddSmallLevels(5);
  Start();
  // A snapshot of the whole preferences, so a write to any key at level 0 would show, not just one
  // to the two level counters.
  const auto before = engine::Prefs::ToJson();
  GameController::PreviousLevel();
  EXPECT_EQ(engine::Prefs::ToJson(), before) << "nothing persisted changes at level 0";
  EXPECT_EQ(LevelController::CurrentLevel(), levels_->GetLevel(0));

  // Counter 17 with index 3 is a state of the random phase. Going back follows the index, 3 to 2,
  // and sets the counter to the same 2 instead of 16, so the two agree again.
  PrefsSettings::SetInt(Key::CurrentLevelID, 17);
  PrefsSettings::SetInt(Key::ActualLevelID, 3);
  GameController::PreviousLevel();
  EXPECT_EQ(GameController::ActualLevelId(), 2);
  EXPECT_EQ(GameController::CurrentLevelId(), 2);

  GameController::FirstLevel();
  EXPECT_EQ(GameController::ActualLevelId(), 0);
  EXPECT_EQ(GameController::CurrentLevelId(), 0);
}

TEST_F(GameFlow, ALevelChangeWithoutTransitionDuringPlayPlacesTheCarsAtOnce) {
  AddSmallLevels(3);
  Start();
  Play();
  GameController::PrevLevelDev();  // at level 0: the same level again
  EXPECT_EQ(ActiveCars(), 2);
  GameController::NextLevel(false);
  EXPECT_EQ(LevelController::CurrentLevel(), levels_->GetLevel(1));
  EXPECT_EQ(ActiveCars(), 2);
  // The test runs no frames between the level change and this check, so full scale means the cars
  // are not waiting for an animation to bring them in.
  for (MovableController* car : ListedCars()) EXPECT_EQ(car->GetTransform().LocalScale(), (Vec3{1, 1, 1}));
}

// The rules are static functions of the level and two flags, so this runs without the scene
// fixture.
TEST(GameFlowRules, OverlaysOfALevel) {
  using O = LevelOverlays;
  // Starts from a default LevelOverlays and changes only what the row names. As the whole struct
  // is compared, an overlay that a row does not name has to keep its default.
  auto with = [](auto set) {
    O o;
    set(o);
    return o;
  };
  struct Case {
    int level;
    bool fromNextLevel, pastTheLastLevel;
    O expected;
  };
  // Level 20 gets 60 moves and its overlays in both phases; an advance past the last level only
  // adds modeComplete to them. Level 6 loses inGameTut and chickTut there and shows modeComplete
  // alone. Level 54 has no overlays of its own, and its two rows past the last level show that
  // modeComplete needs an advance: with fromNextLevel false nothing is set.
  const Case cases[] = {
      {20, false, false, with([](O& o) { o.movesAmount = 60, o.movesLeft = o.inGameTut = o.bossLevelTut = true; })},
      {53, true, false, with([](O& o) { o.movesAmount = 140, o.movesLeft = o.inGameTut = o.bossLevelTut = true; })},
      {54, true, false, O{}},
      {54, true, true, with([](O& o) { o.modeComplete = true; })},
      {54, false, true, O{}},
      // In the random phase a level keeps its budget, gets the panel and none of its hints.
      {20, true, true, with([](O& o) { o.movesAmount = 60, o.movesLeft = o.inGameTut = o.bossLevelTut = o.modeComplete = true; })},
      {6, true, true, with([](O& o) { o.modeComplete = true; })},
      {4, true, false, with([](O& o) { o.inGameTut = o.PoliceCar = true; })},
      {4, false, false, O{}},
      {6, false, false, with([](O& o) { o.inGameTut = o.chickTut = true; })},
      {12, true, false, with([](O& o) { o.inGameTut = o.policemanTut = true; })},
      {22, false, false, with([](O& o) { o.inGameTut = o.DiscoManTut = true; })},
      {21, true, false, O{}},
      {0, false, false, O{}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameController::OverlaysFor(c.level, c.fromNextLevel, c.pastTheLastLevel), c.expected)
        << "level " << c.level << (c.fromNextLevel ? " on advance" : " on start")
        << (c.pastTheLastLevel ? " past the last level" : "");
}

TEST_F(GameFlow, TheOverlaysOfALevelReachTheInterfaceOnStartAndOnAdvance) {
  // 25 levels keep both 20, which has a move budget, and 21, which has none, inside the database
  // and out of the random phase.
  AddSmallLevels(25);
  PrefsSettings::SetInt(Key::CurrentLevelID, 20);
  PrefsSettings::SetInt(Key::ActualLevelID, 20);
  Start();
  Tarnwick::UIController* ui = Tarnwick::UIController::Instance();
  TutorialController* tutorial = TutorialController::Instance();
  ASSERT_NE(ui, nullptr);
  ASSERT_NE(tutorial, nullptr);
  EXPECT_EQ(UITouchHandler::movesAmount, 60);
  EXPECT_TRUE(ui->movesLeft->ActiveSelf());
  EXPECT_TRUE(tutorial->bossLevelTut->ActiveSelf());
  Play();

  // A value that differs from the budget, as if 53 moves were used, so that a refill can be told
  // from a counter nobody touched.
  UITouchHandler::movesAmount = 7;
  GameController::ReplayLevel();
  EXPECT_EQ(UITouchHandler::movesAmount, 60) << "a replay of a limited level refills its budget";
  RunSeconds(2);
  // Leaving a limited level has to hide the counter and set the moves back to 0, or the rest of
  // level 20's budget would carry over.
  GameController::NextLevel(false);  // 21: no budget
  EXPECT_FALSE(ui->movesLeft->ActiveSelf());
  EXPECT_EQ(UITouchHandler::movesAmount, 0);
  // 1 is neither the cleared value 0 nor a budget, so a replay that wrote the counter at all would
  // show.
  UITouchHandler::movesAmount = 1;
  GameController::ReplayLevel();
  EXPECT_EQ(UITouchHandler::movesAmount, 1) << "left alone on a level without a budget";

  // Level 4's police-car hint comes only with an advance to it.
  RunSeconds(2);
  // Switched off by hand first, so that finding it active at the end can only be the work of the
  // advances below.
  tutorial->PoliceCar->SetActive(false);
  GameController::FirstLevel();
  // From index 0, four advances lead through 1, 2 and 3 to 4.
  for (int i = 0; i < 4; ++i) GameController::NextLevel(false);
  EXPECT_EQ(GameController::ActualLevelId(), 4);
  EXPECT_TRUE(tutorial->PoliceCar->ActiveSelf());
}

TEST_F(GameFlow, AllLevelsDoneShowsOnlyOncePlayGoesPastTheLastLevelOfTheDatabase) {
  // 62 levels have the indexes 0 to 61, so there are levels after 54 and the end has to come from
  // the size of the database, not from a fixed number.
  AddSmallLevels(62);
  PrefsSettings::SetInt(Key::CurrentLevelID, 54);
  PrefsSettings::SetInt(Key::ActualLevelID, 54);
  Start();
  Tarnwick::UIController* ui = Tarnwick::UIController::Instance();
  ASSERT_NE(ui->modeComplete, nullptr);
  Play();
  EXPECT_FALSE(ui->modeComplete->ActiveSelf()) << "level 55 of 62: seven new levels to go";
  // Indexes 55 to 61 are still new levels, so the panel stays hidden for each of them. The advance
  // after the loop takes the counter to 62, the first value past the last index.
  for (int level = 55; level <= 61; ++level) {
    GameController::NextLevel(false);
    // Stops the test when an advance leaves the database order, since the panel checks that follow
    // would then be about other levels.
    ASSERT_EQ(GameController::ActualLevelId(), level);
    EXPECT_FALSE(ui->modeComplete->ActiveSelf()) << "level " << level;
  }
  GameController::NextLevel(false);  // the random phase
  EXPECT_EQ(GameController::CurrentLevelId(), 62);
  EXPECT_TRUE(ui->modeComplete->ActiveSelf());
}

TEST_F(GameFlow, PlayStartingInTheRandomPhaseShowsAllLevelsDoneAndKeepsTheLevelsBudget) {
  AddSmallLevels(25);
  // Counter 40 is past the 25 levels, which makes this the random phase, while index 20 is the
  // level drawn for it. Rules about progress look at the first number and rules about the level
  // itself at the second.
  PrefsSettings::SetInt(Key::CurrentLevelID, 40);
  PrefsSettings::SetInt(Key::ActualLevelID, 20);
  Start();
  Tarnwick::UIController* ui = Tarnwick::UIController::Instance();
  EXPECT_FALSE(ui->modeComplete->ActiveSelf()) << "not on the start screen";
  Play();
  // Play() counts as entering the level here, so the panel appears now although no advance took
  // place.
  EXPECT_TRUE(ui->modeComplete->ActiveSelf());
  // The budget follows index 20. Taken from counter 40 it would not be 60.
  EXPECT_EQ(UITouchHandler::movesAmount, 60) << "the move-limited level keeps its budget";
  EXPECT_TRUE(ui->movesLeft->ActiveSelf());
}

TEST_F(GameFlow, APoliceCarHintIsNotShownOnAStartAtLevelFour) {
  // Six levels keep level 4 out of the random phase, so the hint is absent because of the start
  // alone; the same level reached by an advance shows it.
  AddSmallLevels(6);
  PrefsSettings::SetInt(Key::CurrentLevelID, 4);
  PrefsSettings::SetInt(Key::ActualLevelID, 4);
  Start();
  EXPECT_FALSE(TutorialController::Instance()->PoliceCar->ActiveSelf());
}

TEST(GameFlowRules, MoveBudgets) {
  // 0 stands for a level without a limit. 21 and 54 come right after the limited levels 20 and 53,
  // so a rule written as a range instead of single levels would fail here.
  const std::pair<int, int> table[] = {{10, 90}, {15, 100}, {20, 60},  {25, 90}, {31, 120}, {37, 120},
                                       {42, 80}, {49, 120}, {53, 140}, {0, 0},   {21, 0},   {54, 0}};
  for (auto [level, budget] : table) EXPECT_EQ(GameController::MoveBudget(level), budget) << "level " << level;
}

TEST_F(GameFlow, CoinsAreAddedAndSpentWithinTheirRange) {
  AddSmallLevels(2);
  Start();
  Tarnwick::Purse::Collect(25);
  EXPECT_EQ(engine::Prefs::GetInt(PrefsSettings::PrefsKey(Key::CoinsCountID)), 25);
  // 25 - 40 would be -15, and the balance stops at 0.
  Tarnwick::Purse::Spend(40);
  EXPECT_EQ(GameController::CoinsCount(), 0) << "a balance never goes below zero";
  // Ten below the largest int, so adding 24 would overflow by 14. Signed overflow is undefined in
  // C++, so the limit has to be applied before or in place of a plain sum.
  PrefsSettings::SetInt(Key::CoinsCountID, INT32_MAX - 10);
  Tarnwick::Purse::Collect(24);
  EXPECT_EQ(GameController::CoinsCount(), INT32_MAX) << "a win near the limit saturates";
  // INT32_MIN has no positive counterpart in an int, and subtracting it from a balance this high
  // overflows. The balance has to stay where it is, and in range.
  Tarnwick::Purse::Spend(INT32_MIN);
  EXPECT_EQ(GameController::CoinsCount(), INT32_MAX);
}

// What a save holds is taken within range at start and written back; sums then saturate.
TEST_F(GameFlow, SavedCountersOutOfRangeAreRepairedAtStart) {
  struct Case {
    Key key;
    int saved, repaired;
  };
  // The largest coin balance is valid and stays as it is. The largest level counter is lowered by
  // one, because the label shows the counter plus one and that sum has to fit an int too.
  const Case cases[] = {
      {Key::CoinsCountID, -50, 0},
      {Key::CoinsCountID, INT32_MIN, 0},
      {Key::CoinsCountID, INT32_MAX, INT32_MAX},
      {Key::CurrentLevelID, -3, 0},
      {Key::CurrentLevelID, INT32_MAX, INT32_MAX - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(PrefsSettings::KeyName(c.key)) + " " + std::to_string(c.saved));
    // Each case is a fresh app run.
    TearDown();
    SetUp();
    AddSmallLevels(3);
    PrefsSettings::SetInt(c.key, c.saved);
    Start();
    EXPECT_EQ(engine::Prefs::GetInt(PrefsSettings::PrefsKey(c.key)), c.repaired);
    // Works in both directions: a repaired value has to be reported, and a value that was fine,
    // such as the INT32_MAX coins, must not be.
    EXPECT_EQ(c.saved != c.repaired, engine::Log::Contains("is out of range"));
  }
}

TEST_F(GameFlow, TheLargestLevelCounterStillAdvancesAndPlays) {
  AddSmallLevels(3);
  // Start() lowers this to INT32_MAX - 1, as the table above shows, and the advances then have no
  // room left to count up.
  PrefsSettings::SetInt(Key::CurrentLevelID, INT32_MAX);
  PrefsSettings::SetInt(Key::ActualLevelID, 1);
  Start();
  for (int i = 0; i < 3; ++i) {
    GameController::NextLevel(true);
    // Gives the level change time to play out, so the next advance starts from a settled level.
    RunSeconds(2);
    ASSERT_NE(LevelController::CurrentLevel(), nullptr);
    EXPECT_EQ(GameController::CurrentLevelId(), INT32_MAX - 1) << "the counter saturates";
  }
}

// A damaged store catalogue must not leave the puzzle without cars or lot: the store opens with
// its built-in catalogue of the two default skins, and the level plays.
TEST_F(GameFlow, ADamagedStoreCatalogueFallsBackToTheDefaultSkinsAndThePuzzlePlays) {
  const std::string shipped = [] {
    std::ifstream in(LOTWHIRL_ASSETS_DIR "/store/store.json");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  // Swaps the first occurrence of a piece of the shipped catalogue. If the piece is not found the
  // test fails at once, because the row would otherwise load an undamaged catalogue. After an edit
  // of the shipped file, a failure here means that the row's text has to follow.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = shipped;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    std::optional<std::string> text;  // none: no file at all
    const char* reason;
  };
  // Each reason is a piece of the expected log text. The rows built with replaced() keep the rest
  // of the shipped file, so the damage is the one named: giving id 4 the number 3, for example,
  // makes 3 appear twice. The row with an empty list first cuts the text from "products" to the
  // end, then swaps that whole tail for an empty list.
  const Case cases[] = {
      {"no file", std::nullopt, "cannot open the store catalogue"},
      {"empty", "", "JSON"},
      {"cut short", shipped.substr(0, shipped.size() / 2), "JSON"},
      {"not an object", "[1, 2]", "is not an object"},
      {"no products", R"({"characterSkinPrice": 1, "environmentSkinPrice": 1, "coinsForAdsAmount": 1})", "products"},
      {"no products in the list", replaced(shipped.substr(shipped.find("\"products\"")), "\"products\": []}"), "products"},
      {"a price that is text", replaced("\"characterSkinPrice\": 150", "\"characterSkinPrice\": \"150\""), "characterSkinPrice"},
      {"a negative price", replaced("\"environmentSkinPrice\": 250", "\"environmentSkinPrice\": -1"), "environmentSkinPrice"},
      {"an unknown kind", replaced("\"kind\": \"CarSkin\", \"id\": 3", "\"kind\": \"Boat\", \"id\": 3"), "unknown product kind"},
      {"an id used twice", replaced("\"id\": 4,", "\"id\": 3,"), "is used twice"},
      {"an unknown template", replaced("cars/classic/car_1x2", "cars/classic/car_9x9"), "unknown object template"},
      {"an id that is text", replaced("\"id\": 7,", "\"id\": \"7\","), "products[3].id"},
      {"a page past the last", replaced("\"id\": 3, \"productName\": \"Classic\", \"isDefault\": true, \"page\": 0",
                                        "\"id\": 3, \"productName\": \"Classic\", \"isDefault\": true, \"page\": 5"), "page"},
      {"no default car skin", replaced("\"productName\": \"Classic\", \"isDefault\": true", "\"productName\": \"Classic\""),
       "no default car skin"},
      {"no default environment skin", replaced("\"productName\": \"Town\", \"isDefault\": true", "\"productName\": \"Town\""),
       "no default environment skin"},
      {"nested too deep", "{\"products\": " + std::string(1000, '[') + std::string(1000, ']') + "}", "nested"},
      {"a default car skin short of a car kind", replaced("\"cars/classic/car_1x3\", \"cars/classic/truck_2x3\"]", "\"cars/classic/car_1x3\"]"),
       "the default skin 3 has no car template for truck_2x3"},
      {"a default environment short of an obstacle kind", replaced(", \"env/town/granny_1x1\"]", "]"),
       "the default skin 7 has no obstacle template for granny_1x1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const std::filesystem::path file = folder_ / "store.json";
    // A row without text writes nothing, so the load meets a path where no file exists; an empty
    // text still makes an empty file.
    if (c.text) std::ofstream(file, std::ios::binary) << *c.text;
    // Cleared right before the load, so the messages checked below come from this catalogue and
    // not from setting up the fixture.
    engine::Log::Clear();
    // The last argument checks a catalogue that could be read against what the puzzle's levels
    // need. A file can be well formed and still lack the template of a car or obstacle kind, and
    // that has to lead to the fallback as well.
    auto database = Tarnwick::StoreDatabase::LoadFileOrFallback(
        file.string(), content::BuiltInStoreCatalogue(),
        [](const Tarnwick::StoreDatabase& store) { return content::MissingSkinTemplates(store, *content::PuzzleLevels()); });
    ASSERT_NE(database, nullptr);
    // 3 and 7 are the default car skin and the default environment skin. These are the shipped ids
    // too, so a player's store record still fits when the fallback is in use.
    EXPECT_EQ(database->GetDefaultSkinsIDs(), (std::vector<int>{3, 7}));
    EXPECT_TRUE(engine::Log::Contains(file.string())) << "the log names the file";
    EXPECT_TRUE(engine::Log::Contains(c.reason));
    EXPECT_TRUE(engine::Log::Contains("the store opens with its built-in catalogue"));

    // A first launch on it: the store controller of the start-up is replaced by one on the fallback.
    engine::SceneObject::Destroy(&Tarnwick::StoreController::Instance()->GetObject());
    // A frame runs after the removal and before the new controller is made, so the two do not
    // meet.
    engine::Engine::Get().Frame();
    // Without its save file the new controller has no earlier record to read, which is the state
    // of a first launch.
    std::filesystem::remove(folder_ / Tarnwick::StoreController::SAVE_FILE_NAME);
    engine::SceneObject* store = engine::SceneObject::Create("StoreController");
    // Kept across loads, so that opening the puzzle scene in Start() does not remove the
    // controller just made.
    engine::SceneObject::KeepAcrossLoads(store);
    store->AddComponent<Tarnwick::StoreController>(database);
    AddSmallLevels(2);
    Start();
    Play();
    // Cars on the lot and enabled touch together show a playable level, not just a scene that
    // opened.
    EXPECT_EQ(ActiveCars(), 2);
    EXPECT_TRUE(UITouchHandler::Enabled());
  }
}

// The built-in catalogue is the shipped catalogue's defaults, so that records fit both.
TEST(StoreFallback, TheBuiltInCatalogueHoldsTheShippedDefaults) {
  // Has to come before a catalogue is read: products name their templates by key, and a key that
  // is not registered is refused, as the "unknown object template" row above shows.
  content::RegisterPuzzleTemplates();
  std::string error;
  auto shipped = Tarnwick::StoreDatabase::LoadFile(LOTWHIRL_ASSETS_DIR "/store/store.json", &error);
  ASSERT_NE(shipped, nullptr) << error;
  auto builtIn = Tarnwick::StoreDatabase::FromJson(content::BuiltInStoreCatalogue(), "built-in");
  EXPECT_EQ(builtIn->GetDefaultSkinsIDs(), shipped->GetDefaultSkinsIDs());
  EXPECT_EQ(builtIn->CharacterSkinPrice(), shipped->CharacterSkinPrice());
  EXPECT_EQ(builtIn->EnvironmentSkinPrice(), shipped->EnvironmentSkinPrice());
  auto key = [](const engine::Template* t) { return t ? t->key : std::string("<none>"); };
  // The comparison goes one way: what the built-in catalogue holds has to exist in the shipped
  // one, which may hold more.
  for (const auto& product : builtIn->Products()) {
    SCOPED_TRACE(product->ID());
    const auto same = std::find_if(shipped->Products().begin(), shipped->Products().end(),
                                   [&](const auto& p) { return p->ID() == product->ID(); });
    // Stops here when the id is missing, because the lines below read through the iterator.
    ASSERT_NE(same, shipped->Products().end());
    EXPECT_EQ(product->ProductName(), (*same)->ProductName());
    EXPECT_EQ(product->PreviewSprite(), (*same)->PreviewSprite());
    if (const auto* car = dynamic_cast<const Tarnwick::CarSkinProduct*>(product.get())) {
      // A cast to a reference throws when the type does not fit, so a shipped product with the
      // same id but of another kind fails the test.
      const auto& other = dynamic_cast<const Tarnwick::CarSkinProduct&>(**same);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(key(car->GetMovableObject(i)), key(other.GetMovableObject(i))) << i;
    }
    if (const auto* env = dynamic_cast<const Tarnwick::EnvironmentSkinProduct*>(product.get())) {
      const auto& other = dynamic_cast<const Tarnwick::EnvironmentSkinProduct&>(**same);
      EXPECT_EQ(key(env->SkinTemplate()), key(other.SkinTemplate()));
      for (int i = 0; i < 9; ++i) EXPECT_EQ(key(env->GetObstacleObject(i)), key(other.GetObstacleObject(i))) << i;
    }
  }
}

// ---- skins ----

Tarnwick::CarSkinProduct* OtherCarSkin() {
  // Returns the first car skin in catalogue order that is not the selected one, so the result
  // depends on the selection at the time of the call. It is null when there is no other, and the
  // database keeps ownership.
  for (const auto& p : Tarnwick::StoreController::Database()->Products())
    if (auto* car = dynamic_cast<Tarnwick::CarSkinProduct*>(p.get());
        car && car->ID() != Tarnwick::StoreController::SelectedCharacterSkinId())
      return car;
  return nullptr;
}

Tarnwick::EnvironmentSkinProduct* OtherEnvironmentSkin() {
  // The same search for environments, with one more condition: a skin without a template is passed
  // over, since the tests swap the environment and need something to put in its place.
  for (const auto& p : Tarnwick::StoreController::Database()->Products())
    if (auto* env = dynamic_cast<Tarnwick::EnvironmentSkinProduct*>(p.get());
        env && env->ID() != Tarnwick::StoreController::SelectedEnvironmentSkinId() && env->SkinTemplate())
      return env;
  return nullptr;
}

TEST_F(GameFlow, ACarSkinOnTheStartScreenRebuildsThePoolsAndPlacesNothing) {
  AddSmallLevels(2);
  Start();
  // Held as Ref, which tests false once its object is destroyed. Raw pointers would dangle after
  // the pools are rebuilt and could not be checked.
  std::vector<engine::Ref<engine::SceneObject>> old;
  for (engine::SceneObject* o : Tarnwick::PoolManager::GetPool("Movable_1x2").Objects()) old.emplace_back(o);
  // The pool holds five cars before a level is played. The rebuilt pool below has to have the same
  // size, with none of them active.
  ASSERT_EQ(old.size(), 5u);
  Tarnwick::CarSkinProduct* skin = OtherCarSkin();
  ASSERT_NE(skin, nullptr);
  GameController::SetCarSkin(*skin);
  // The old cars are checked only after this, so that their removal has had time to take effect.
  Run(1);
  EXPECT_EQ(GameController::CarsSkinId(), skin->ID());
  EXPECT_EQ(GameController::CharacterSkinProduct(), skin);
  EXPECT_EQ(LevelObjectsSpawner::MovablesCount(), 0);
  for (const auto& o : old) EXPECT_FALSE(o) << "the old skin's cars are gone";
  const Tarnwick::Pool pool = Tarnwick::PoolManager::GetPool("Movable_1x2");
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool.Count(), 5);
  EXPECT_EQ(pool.ActiveCount(), 0);
}

TEST_F(GameFlow, ACarSkinDuringPlayPutsEveryCarBackOnItsStartCell) {
  AddLevel({5, 8}, {{"car_1x2", {0, 0}}, {"car_1x2", {1, 0}}, {"car_1x3", {2, 0}}, {"car_1x2", {3, 0}}, {"car_1x2", {4, 5}}});
  Start();
  Play();
  ASSERT_EQ(ActiveCars(), 5);
  // Taken before any car moves or leaves, as the start cells to compare with after the skin
  // change.
  const std::vector<Vec3> starts = [] {
    std::vector<Vec3> p;
    for (MovableController* car : ListedCars()) p.push_back(car->GetTransform().Position());
    return p;
  }();
  LevelController::MovableFinished(*ListedCars()[0]);
  // The list is read again for this call, so index 2 refers to the list as the first removal left
  // it. The test relies only on two of the five cars being gone.
  LevelController::MovableFinished(*ListedCars()[2]);
  ASSERT_EQ(LevelObjectsSpawner::MovablesCount(), 3);

  GameController::SetCarSkin(*OtherCarSkin());
  Run(1);
  ASSERT_EQ(LevelObjectsSpawner::MovablesCount(), 5);
  EXPECT_EQ(ActiveCars(), 5);
  // Compared index by index, so the rebuilt list has to keep the order of the cars as well as
  // their cells. The two finished cars are back too, because a skin change during play places the
  // whole level again.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ListedCars()[static_cast<size_t>(i)]->GetTransform().Position(), starts[static_cast<size_t>(i)]) << "car " << i;
    EXPECT_EQ(ListedCars()[static_cast<size_t>(i)]->GetTransform().LocalScale(), (Vec3{1, 1, 1}));
  }
}

// Each car of a lot is painted from the car skin's palette by its place in the level's list, the
// same through a replay (the pool may hand out its cars in another order) and a skin change.
TEST_F(GameFlow, CarsArePaintedFromTheSkinsPaletteByTheirPlaceInTheLevel) {
  AddLevel({5, 8}, {{"car_1x2", {0, 0}}, {"car_1x2", {1, 0}}, {"car_1x3", {2, 0}}, {"car_1x2", {3, 0}}, {"car_1x2", {4, 5}}});
  Start();
  Play();
  const int color = engine::Material::PropertyId("_Color");
  // Asks for cars by their entry in the level, not by their place in the spawner's list or the
  // pool. A missing car gives the clear colour, so it shows up as a mismatch and not as a crash.
  auto paints = [color] {
    std::vector<Color> seen;
    for (int i = 0; i < 5; ++i) {
      MovableController* car = LevelObjectsSpawner::CarOfEntry(i);
      seen.push_back(car && car->movableRenderer ? car->movableRenderer->EffectiveColor(color) : Color::Clear());
    }
    return seen;
  };
  // Reads the current skin on every call, so after a skin change it gives the colours of the new
  // palette.
  auto expected = [] {
    std::vector<Color> colors;
    for (size_t i = 0; i < 5; ++i) colors.push_back(GameController::CharacterSkinProduct()->Palette().BodyColorOf(i, {}));
    return colors;
  };
  // With an empty palette there would be no colours to follow and the comparisons below would
  // prove little.
  ASSERT_FALSE(GameController::CharacterSkinProduct()->Palette().IsEmpty());
  const std::vector<Color> first = paints();
  EXPECT_EQ(first, expected());
  // Entries 0 and 1 are both car_1x2, so different colours show that paint goes by place in the
  // level and not by kind.
  EXPECT_NE(first[0], first[1]);

  // Entries 1 and 3 are the same kind and go back to the same pool ahead of the others, which can
  // change the order in which the replay gets its cars.
  LevelController::MovableFinished(*LevelObjectsSpawner::CarOfEntry(1));
  LevelController::MovableFinished(*LevelObjectsSpawner::CarOfEntry(3));
  GameController::ReplayLevel();
  RunSeconds(2.f);
  EXPECT_EQ(paints(), first) << "a replay paints every car as before";

  GameController::SetCarSkin(*OtherCarSkin());
  Run(1);
  EXPECT_EQ(paints(), expected()) << "the new skin's palette";
  EXPECT_NE(paints(), first);

  // Without a palette (a catalogue that gives none) a car shows its template's own colour.
  MovableController* car = LevelObjectsSpawner::CarOfEntry(0);
  // An empty ColorPack has to take the earlier paint off again: the colour seen is then the
  // material's own and not the one left from the palette.
  car->PaintBody(ColorPack(), 0);
  EXPECT_EQ(car->movableRenderer->EffectiveColor(color), car->movableRenderer->SharedMaterial(0)->GetMainColor());
  EXPECT_NE(car->movableRenderer->EffectiveColor(color), Color::White()) << "not left unpainted";
}

TEST_F(GameFlow, AnEnvironmentSkinSwapsTheEnvironmentAndReplacesTheObstaclesDuringPlay) {
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}}, {{"cone_1x1", {3, 5}}, {"barrier_1x2", {2, 2}}});
  Start();
  Play();
  // Kept only to compare addresses; the skin change may destroy this object, so it must not be
  // used afterwards.
  EnvironmentController* before = LevelController::Environment();
  Tarnwick::EnvironmentSkinProduct* skin = OtherEnvironmentSkin();
  ASSERT_NE(skin, nullptr);
  GameController::SetEnvironmentSkin(*skin);
  Run(1);
  EXPECT_NE(LevelController::Environment(), before);
  EXPECT_EQ(GameController::EnvironmentSkinId(), skin->ID());
  EXPECT_EQ(LevelObjectsSpawner::ObstaclesCount(), 2);
  // Checks the whole chain of parents, since an obstacle that is active itself but hangs under an
  // inactive parent would not be visible.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(LevelObjectsSpawner::GetObstacle(i)->GetObject().ActiveInHierarchy());
  EXPECT_EQ(ActiveCars(), 1) << "the cars stay";
}

TEST_F(GameFlow, TheStoreSelectionReachesTheGameFlow) {
  AddSmallLevels(2);
  Start();
  Tarnwick::CarSkinProduct* skin = OtherCarSkin();
  // SetCarSkin is not called here. Unlocking the product has to select it in the store and pass
  // the choice on to the game by itself.
  Tarnwick::StoreController::UnlockProduct(*skin);
  Run(2);
  EXPECT_EQ(GameController::CarsSkinId(), skin->ID());
}

}  // namespace
