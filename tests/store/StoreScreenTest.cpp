// The store screen on the headless engine, driven through its buttons and pointer drags: the
// layout of a tab, paging, the random unlock and its roulette, the preview change, closing,
// and a selection reaching only the screen of the current visit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "content/GameSounds.h"
#include "content/StoreScreen.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/ui/Controls.h"
#include "kit/AudioController.h"
#include "src/common/PrefsSettings.h"
#include "src/store/StoreController.h"
#include "src/store/StoreDatabase.h"
#include "src/store/StoreItemUI.h"
#include "src/store/StorePage.h"
#include "src/store/StoreUIController.h"
#include "tests/support/TempFolder.h"

#ifndef LOTWHIRL_ASSETS_DIR
// Used when the build does not pass the folder itself. The two string literals are joined at
// compile time, so LOTWHIRL_TEST_DATA_DIR has to be a quoted literal too; the assets are then
// looked up three levels above the test data.
#define LOTWHIRL_ASSETS_DIR LOTWHIRL_TEST_DATA_DIR "/../../../assets"
#endif

namespace fs = std::filesystem;
using nlohmann::json;
using namespace Tarnwick;
using Key = PrefsSettings::Key;

namespace {

// Builds one catalogue entry. The preview sprite carries the id ("preview/4" for id 4), so a test
// can tell from the sprite which product is on show. The red part of the background colour follows
// the last digit of the id: 3 gives 0.3, 8 gives 0.8 and 11 gives 0.1, which keeps the colours of
// the products used here apart.
json Product(const char* kind, int id, int page, bool isDefault = false, int type = 0) {
  json p = {{"kind", kind},     {"id", id},
            {"productName", std::string(kind) + std::to_string(id)},
            {"page", page},     {"isDefault", isDefault},
            {"previewSprite", "preview/" + std::to_string(id)},
            {"storeBackgroundColor", {0.1 * (id % 10), 0.5, 0.9, 1}}};
  if (std::string(kind) == "CarSkin") p["movableTemplates"] = {"t"};
  // The kind decides which template fields are added; each of them names "t", the one template
  // SetUp registers.
  if (std::string(kind) == "EnvironmentSkin") {
    p["skinTemplate"] = "t";
    p["obstacleTemplates"] = {"t"};
  }
  if (std::string(kind) == "CommingSoon") p["type"] = type;
  return p;
}

// Cars: page 0 holds 3 (default), 4, 5; page 1 only the placeholder 6.
// Environments: page 0 holds 7 (default), 8; page 1 holds 11.
json Catalogue() {
  // The coin amounts in the tests are picked against these prices: 99 is one short of a character
  // skin, 150 pays for exactly one, 250 for one environment skin. Ids are unique across kinds
  // because the saved record lists the owned products of both kinds together.
  return {{"characterSkinPrice", 100},
          {"environmentSkinPrice", 200},
          {"coinsForAdsAmount", 50},
          {"products",
           {Product("CarSkin", 3, 0, true), Product("CarSkin", 4, 0), Product("CarSkin", 5, 0),
            Product("CommingSoon", 6, 1), Product("EnvironmentSkin", 7, 0, true), Product("EnvironmentSkin", 8, 0),
            Product("EnvironmentSkin", 11, 1)}}};
}

// Gives each test a fresh engine, its own data folder and a loaded "Game" scene holding a store
// that is built but not yet opened. A test sets coins or ownership first and then calls Open().
class StoreScreen : public ::testing::Test {
 protected:
  // The engine is reset first so that nothing from an earlier test remains, and the template and
  // the scene are registered before LoadNow, which needs them. The 1080-pixel width matters later:
  // the drag tests count their distances against it.
  void SetUp() override {
    engine::Engine::Reset();
    engine::Screen::SetSize(1080, 1920);
    engine::Application::SetPersistentDataPath(folder_);
    // The settings are the game's own asset, while the products come from Catalogue(), so changes
    // to the shipped catalogue do not touch these tests.
    PrefsSettings::LoadAsset(fs::path(LOTWHIRL_ASSETS_DIR) / "puzzle" / "settings.json")->Init();
    engine::Templates::Register("t", [] { return engine::SceneObject::Create("t"); });
    // The builder is kept under the scene's name, so loading "Game" again runs BuildScene once
    // more and starts another visit.
    engine::Scenes::Register("Game", [this](engine::Scene&) { BuildScene(); });
    engine::Scenes::LoadNow("Game");
    engine::Engine::Get().Frame();
  }
  // Runs before the fixture's members are destroyed, so the temporary folder still exists while
  // the engine is taken down. The templates are cleared by a call of their own.
  void TearDown() override {
    engine::Engine::Reset();
    engine::Templates::Clear();
  }
  void BuildScene() {
    // The store controller lives across visits, as in the game; each visit builds a new screen.
    if (!StoreController::Instance()) {
      engine::SceneObject* store = engine::SceneObject::Create("Store");
      engine::SceneObject::KeepAcrossLoads(store);
      store->AddComponent<StoreController>(StoreDatabase::FromJson(Catalogue(), "test catalogue"));
    }
    content::CreatePuzzleAudio();
    // Overwritten on each load of the scene: a copy of this pointer taken before a reload belongs
    // to the previous visit.
    screen = content::BuildStoreScreen();
  }

  // Advances in steps of 0.01 s, so animations and timers pass through many frames instead of one
  // jump.
  static void Run(float seconds) { engine::Engine::Get().RunSeconds(seconds, 0.01f); }
  void Open() {
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on with
    // its next line.
    ASSERT_TRUE(screen);
    screen->OpenStore();
    // One second lets the opening animation finish, so that the tests start from a screen at rest.
    Run(1);
  }
  // Expects the button to take the press, which says nothing about the store acting on it: a close
  // press during the roulette passes here and is still ignored. The frame afterwards lets the
  // effects of the press show before the next check.
  static void Press(const std::string& name) {
    EXPECT_TRUE(engine::ui::PressButton(name)) << name;
    engine::Engine::Get().Frame();
  }
  // A finger drag across the pages by dx pixels, over a few frames.
  static void Drag(float dx) {
    // Starts at the middle of the 1080-pixel width, leaving room for a drag of 400 either way.
    const engine::Vec2 from{540, 820};
    engine::Input::QueuePointer(engine::PointerEventKind::Down, from);
    engine::Engine::Get().Frame();
    // Moves in quarters, one per frame: for dx = -400 the finger is at -100, -200, -300 and -400
    // from the start. On return the finger is up but the strip has had a single frame to settle,
    // so callers run on before checking where it rests.
    for (int i = 1; i <= 4; ++i) {
      engine::Input::QueuePointer(engine::PointerEventKind::Move, from + engine::Vec2{dx * i / 4.f, 0});
      engine::Engine::Get().Frame();
    }
    engine::Input::QueuePointer(engine::PointerEventKind::Up, from + engine::Vec2{dx, 0});
    engine::Engine::Get().Frame();
  }
  static json State() { return StoreUIController::DumpState(); }
  static int Coins() { return PrefsSettings::GetInt(Key::CoinsCountID); }
  static std::set<int> Owned() {
    // The list is kept in a local so that both iterators come from the same container. As a set,
    // the result ignores the order in which products were unlocked.
    auto ids = StoreController::SaveData().unlockedProductsIds;
    return {ids.begin(), ids.end()};
  }
  // At rest the strip stands at minus the page number times PageWidth(): 0 on page 0, one width to
  // the left on page 1.
  float StripX() const { return screen->pagesHolderTransform->AnchoredPosition().x; }

  testsupport::TempFolder folder_{"store-screen"};
  StoreUIController* screen = nullptr;
};

TEST_F(StoreScreen, OpensOnTheSelectedProductsPageWithTilesAndPrices) {
  Open();
  const json s = State();
  EXPECT_TRUE(s["open"]);
  EXPECT_EQ(s["tab"], "CharacterSkin");
  EXPECT_EQ(s["page"], 0);
  EXPECT_EQ(s["pages"], 2);
  EXPECT_TRUE(s["unlockRandomShown"]);
  // Nothing was bought: these are the default products, one of each kind.
  EXPECT_EQ(s["owned"], json({3, 7}));
  EXPECT_EQ(screen->unlockRandomPriceText->GetText(), "100");
  EXPECT_EQ(screen->coinsForAdsText->GetText(), "50");
  EXPECT_EQ(screen->previewImage->Sprite(), "preview/3");
  // These are positions on the page, not ids: tiles 1 and 2 hold products 4 and 5, and tile 0
  // holds the owned product 3.
  EXPECT_EQ(StoreUIController::ClosedSkinsOnCurrentPageIndexes(), (std::vector<int>{1, 2}));

  auto pages = StoreUIController::PagesList();
  ASSERT_EQ(pages.size(), 2u);
  auto tiles = pages[0]->Items();
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[0]->outlineImage->GetColor(), tiles[0]->outlineColorSelected);
  EXPECT_EQ(tiles[1]->outlineImage->GetColor(), tiles[1]->outlineColorNeutral);
  EXPECT_EQ(tiles[1]->productImage->GetColor(), tiles[1]->lockedImageColor);
  // The grid placed the tiles side by side and was switched off, leaving them there.
  EXPECT_FALSE(pages[0]->gridLayourGroup->Enabled());
  const float x0 = engine::ui::RectOf(tiles[0]->GetObject())->AnchoredPosition().x;
  EXPECT_NE(x0, engine::ui::RectOf(tiles[1]->GetObject())->AnchoredPosition().x);
  EXPECT_FLOAT_EQ(StripX(), 0.f);
  EXPECT_FLOAT_EQ(engine::ui::RectOf(pages[1]->GetObject())->AnchoredPosition().x, StoreUIController::PageWidth());
}

TEST_F(StoreScreen, APageOfOnlyPlaceholdersHidesTheUnlockButton) {
  Open();
  Drag(-400);  // finger to the left: the next page
  Run(0.2f);
  EXPECT_EQ(State()["page"], 1);
  // Page 1 holds only the placeholder 6, so there is nothing a random unlock could win there.
  EXPECT_FALSE(State()["unlockRandomShown"]);
  EXPECT_FLOAT_EQ(StripX(), -StoreUIController::PageWidth());
}

TEST_F(StoreScreen, ShortOrImpossibleDragsSnapBack) {
  Open();
  struct Case {
    float dx;
    const char* what;
  };
  // The threshold is 0.2 of the 1080-unit canvas: 216 pixels.
  for (const Case& c : {Case{-150, "too short"}, Case{300, "no page before the first"}}) {
    Drag(c.dx);
    // Checked before time runs on, as the snap back would already have returned the strip to 0.
    EXPECT_NE(StripX(), 0.f) << c.what << ": the strip follows the finger";
    Run(0.15f);
    EXPECT_EQ(State()["page"], 0) << c.what;
    EXPECT_FLOAT_EQ(StripX(), 0.f) << c.what;
  }
  // This drag succeeds and reaches page 1; the next one has the same length and is refused only
  // because page 1 is the last.
  Drag(-400);
  Run(0.15f);
  Drag(-400);  // no page after the last
  Run(0.15f);
  EXPECT_EQ(State()["page"], 1);
  EXPECT_FLOAT_EQ(StripX(), -StoreUIController::PageWidth());
}

TEST_F(StoreScreen, OneLockedProductIsBoughtAtOnceWithoutARoulette) {
  PrefsSettings::SetInt(Key::CoinsCountID, 250);
  Open();
  Press("EnvironmentSkinTab");
  Run(0.5f);
  // Only the open page counts: product 8 is the one locked tile here, although 11 on page 1 is
  // locked as well.
  ASSERT_EQ(StoreUIController::ClosedSkinsOnCurrentPageIndexes(), std::vector<int>{1});
  Press("UnlockRandomButton");
  // 250 coins less the environment price of 200. The purchase, the coin text and the new selection
  // are all checked with no time run in between, since a single candidate needs no spin; only the
  // preview takes time to follow.
  EXPECT_EQ(Coins(), 50);
  EXPECT_EQ(screen->coinsAmountText->GetText(), "50");
  EXPECT_FALSE(State()["rouletteRunning"]);
  EXPECT_EQ(Owned(), (std::set<int>{3, 7, 8}));
  EXPECT_EQ(State()["selectedEnvironmentSkinId"], 8);
  EXPECT_FALSE(State()["unlockRandomShown"]);
  Run(0.6f);
  EXPECT_EQ(screen->previewImage->Sprite(), "preview/8");
  EXPECT_FLOAT_EQ(screen->previewImage->Alpha(), 1.f);
  EXPECT_EQ(screen->storeBackground->GetColor(), StoreController::GetProduct(8)->StoreBackgroundColor());
}

TEST_F(StoreScreen, RouletteSpendsFirstSpinsBlocksClosingAndBuysALockedTile) {
  PrefsSettings::SetInt(Key::CoinsCountID, 150);
  Open();
  // Discards the sounds played so far, so that the count at the end of the test is about the
  // roulette.
  AudioController::TakePlayedSounds();
  Press("UnlockRandomButton");
  EXPECT_EQ(Coins(), 50) << "coins go when the roulette starts";
  EXPECT_TRUE(State()["rouletteRunning"]);
  Press("UnlockRandomButton");  // a second press during the spin: only its sound
  EXPECT_EQ(Coins(), 50);
  Press("CloseStoreButton");  // ignored while it spins
  Run(0.5f);
  EXPECT_TRUE(State()["open"]);
  EXPECT_TRUE(screen->storeCanvas->Enabled());

  Run(4);
  EXPECT_FALSE(State()["rouletteRunning"]);
  const std::set<int> owned = Owned();
  ASSERT_EQ(owned.size(), 3u);
  // The draw is random between 4 and 5, so the test follows whichever was won. Were neither owned,
  // this would say 5 and the next check would fail.
  const int won = owned.count(4) ? 4 : 5;
  EXPECT_TRUE(owned.count(won));
  EXPECT_EQ(State()["selectedCharacterSkinId"], won);
  Run(0.6f);
  EXPECT_EQ(screen->previewImage->Sprite(), "preview/" + std::to_string(won));
  // Every tile's outline comes from the selection again.
  for (StoreItemUI* tile : StoreUIController::PagesList()[0]->Items())
    EXPECT_EQ(tile->outlineImage->GetColor(),
              tile->ProductRef()->ID() == won ? tile->outlineColorSelected : tile->outlineColorNeutral);
  EXPECT_GT(AudioController::TakePlayedSounds().size(), 8u) << "the roulette ticks";
}

// The note of the prizes goes with the coins; it is dropped once the bought product is saved.
TEST_F(StoreScreen, TheRouletteNotesWhatWasPaidForUntilTheProductIsSaved) {
  PrefsSettings::SetInt(Key::CoinsCountID, 150);
  Open();
  Press("UnlockRandomButton");
  // The price paid, a colon, then the ids that could be won: the two locked products of the open
  // page.
  EXPECT_EQ(engine::Prefs::GetString(StoreController::PENDING_UNLOCK_KEY), "100:4,5");
  Run(5);
  EXPECT_FALSE(State()["rouletteRunning"]);
  EXPECT_FALSE(engine::Prefs::HasKey(StoreController::PENDING_UNLOCK_KEY));
  EXPECT_EQ(Coins(), 50);
}

TEST_F(StoreScreen, AStoreWhoseRecordCannotBeSavedDoesNotSell) {
  PrefsSettings::SetInt(Key::CoinsCountID, 150);
  Open();
  // The data folder's place is taken by a file: no save can reach it.
  std::ofstream(folder_ / "blocked") << "x";
  engine::Application::SetPersistentDataPath(folder_ / "blocked" / "data");
  Press("UnlockRandomButton");
  // The refusal comes before anything is taken: the coins are untouched, no roulette starts and no
  // note of prizes stays behind.
  EXPECT_EQ(Coins(), 150);
  EXPECT_FALSE(State()["rouletteRunning"]);
  EXPECT_EQ(Owned(), (std::set<int>{3, 7}));
  EXPECT_FALSE(engine::Prefs::HasKey(StoreController::PENDING_UNLOCK_KEY));
  EXPECT_TRUE(engine::Log::Contains("The store record cannot be saved; nothing is sold"));
  engine::Application::SetPersistentDataPath(folder_);
}

TEST_F(StoreScreen, TooFewCoinsGreyTheRandomUnlockAndATapSaysWhy) {
  PrefsSettings::SetInt(Key::CoinsCountID, 99);
  Open();
  auto* unlock = engine::SceneObject::Find("UnlockRandomButton")->GetComponent<engine::ui::Button>();
  // The button only looks unavailable. It still takes the press, which is how the player gets to
  // see the reason.
  EXPECT_TRUE(unlock->LooksUnavailable());
  Press("UnlockRandomButton");
  EXPECT_EQ(Coins(), 99);
  EXPECT_FALSE(State()["rouletteRunning"]);
  EXPECT_EQ(Owned(), (std::set<int>{3, 7}));
  ASSERT_NE(engine::SceneObject::Find("StoreNotice"), nullptr);
  EXPECT_EQ(StoreUIController::Instance()->noticeText->GetText(), "Not enough coins: 100 needed");

  // A locked tile answers with how it is won; with the coins there the button looks ready.
  PrefsSettings::SetInt(Key::CoinsCountID, 150);
  Run(2.5f);
  EXPECT_EQ(engine::SceneObject::Find("StoreNotice"), nullptr) << "the notice goes by itself";
  for (StorePage* page : StoreUIController::PagesList())
    for (StoreItemUI* tile : page ? page->Items() : std::vector<StoreItemUI*>{})
      if (tile->ProductRef() && !tile->ProductRef()->IsUnlocked()) {
        tile->OnClick();
        // Leaves only the inner loop, so the first locked tile of each page is clicked, not just
        // the first one found.
        break;
      }
  EXPECT_EQ(StoreUIController::Instance()->noticeText->GetText(), "Locked: UNLOCK RANDOM may win it");
  StoreUIController::Instance()->CloseStoreButton();
  Run(1);
  Open();
  EXPECT_FALSE(unlock->LooksUnavailable());
}

TEST_F(StoreScreen, TabsLayOutTheirPagesOnTheSelectedProductsPage) {
  // Buying also selects, so the environment tab has to open on page 1, where product 11 is.
  ASSERT_TRUE(StoreController::TryToBuyProduct(11));  // the environment on page 1 becomes selected
  Open();
  Press("CharacterSkinTab");  // already open: nothing happens
  EXPECT_EQ(State()["tab"], "CharacterSkin");
  // Leaves the character strip on page 1, so that the return to page 0 at the end can only come
  // from the selected product 3 and not from the place last shown.
  Drag(-400);
  Run(0.2f);
  Press("EnvironmentSkinTab");
  EXPECT_EQ(State()["tab"], "EnvironmentSkin");
  EXPECT_EQ(State()["page"], 1);
  EXPECT_FLOAT_EQ(StripX(), -StoreUIController::PageWidth());
  EXPECT_EQ(screen->unlockRandomPriceText->GetText(), "200");
  Run(0.6f);
  EXPECT_EQ(screen->previewImage->Sprite(), "preview/11");
  Press("CharacterSkinTab");
  EXPECT_EQ(State()["page"], 0);
  EXPECT_FLOAT_EQ(StripX(), 0.f);
}

TEST_F(StoreScreen, ASecondPreviewChangeEndsTheFirstAndStartsAFrameLater) {
  Open();
  StoreProduct* four = StoreController::GetProduct(4);
  StoreProduct* five = StoreController::GetProduct(5);
  screen->ChangePreview(four);
  // Short enough to stop inside the fade, so the alpha lies strictly between 0 and 1.
  Run(0.05f);
  const float midFade = screen->previewImage->Alpha();
  EXPECT_GT(midFade, 0.f);
  EXPECT_LT(midFade, 1.f);
  Press("CloseStoreButton");  // ignored during a preview change
  // An accepted close switches this button off at once, so its being enabled shows that the press
  // was ignored.
  EXPECT_TRUE(screen->closeButton->Enabled());

  screen->ChangePreview(five);
  // After this one frame the first change has been brought to its end, the image fully faded out,
  // and the second has not yet begun to show its own sprite.
  engine::Engine::Get().Frame();
  EXPECT_FLOAT_EQ(screen->previewImage->Alpha(), 0.f) << "the running fade jumps to its end";
  Run(0.6f);
  EXPECT_EQ(screen->previewImage->Sprite(), "preview/5");
  EXPECT_FLOAT_EQ(screen->previewImage->Alpha(), 1.f);
  EXPECT_EQ(screen->storeBackground->GetColor(), five->StoreBackgroundColor());
  EXPECT_TRUE(StoreUIController::CanInteract());
}

TEST_F(StoreScreen, TappingAnOwnedTileSelectsItWithoutChangingThePreview) {
  ASSERT_TRUE(StoreController::TryToBuyProduct(4));
  // The purchase above selected 4; selecting 3 again makes the store open with preview/3, so a
  // preview that wrongly followed the tap would be noticed.
  ASSERT_TRUE(StoreController::TryToSelectProduct(3));
  Open();
  Press("StoreItem_4");
  EXPECT_EQ(State()["selectedCharacterSkinId"], 4);
  EXPECT_EQ(screen->previewImage->Sprite(), "preview/3");
  auto tiles = StoreUIController::PagesList()[0]->Items();
  EXPECT_EQ(tiles[0]->outlineImage->GetColor(), tiles[0]->outlineColorNeutral);
  EXPECT_EQ(tiles[1]->outlineImage->GetColor(), tiles[1]->outlineColorSelected);
  Press("StoreItem_5");  // locked: nothing
  EXPECT_EQ(State()["selectedCharacterSkinId"], 4);
}

TEST_F(StoreScreen, ClosingAnimatesOutAndThenSwitchesTheCanvasOff) {
  Open();
  Press("StoreBackgroundCloseButton");
  EXPECT_FALSE(screen->closeButton->Enabled());
  EXPECT_TRUE(screen->storeCanvas->Enabled());
  // Stops 0.05 s before the closing time is over, when the store must still count as open; the
  // next 0.2 s go past that moment.
  Run(screen->animationConfig->backDuration - 0.05f);
  EXPECT_TRUE(State()["open"]);
  Run(0.2f);
  EXPECT_FALSE(State()["open"]);
  Run(0.2f);
  EXPECT_FLOAT_EQ(screen->closeButtonTransform->GetTransform().LocalScale().x, 0.f);
  Open();  // opens again on the tab and page last used
  EXPECT_TRUE(State()["open"]);
  EXPECT_TRUE(screen->closeButton->Enabled());
}

TEST_F(StoreScreen, ASelectionReachesOnlyTheScreenOfTheLiveVisit) {
  // Taken with one screen alive. Each reload builds another that subscribes, so the count stays
  // equal only if the screen of the old visit drops its subscription; otherwise two visits would
  // add two.
  const size_t subscribers = StoreController::OnProductSelected.Count();
  for (int visit = 0; visit < 2; ++visit) {
    engine::Scenes::LoadNow("Game");
    engine::Engine::Get().Frame();
  }
  EXPECT_EQ(StoreController::OnProductSelected.Count(), subscribers);
  Open();
  ASSERT_TRUE(StoreController::TryToBuyProduct(4));  // selects: the live screen redraws
  auto tiles = StoreUIController::PagesList()[0]->Items();
  EXPECT_EQ(tiles[1]->outlineImage->GetColor(), tiles[1]->outlineColorSelected);
}

}  // namespace

namespace {

// Replaces the shipped animation with short known stages so that the values can be checked at
// given times. The panel waits 0.1 s at -100, moves until 0.3 s, then runs its second stage from
// 50 to 60 until 0.5 s. The checks fall at 0.05, 0.35 and 0.65 s: in the delay, inside the second
// stage and after the end.
TEST_F(StoreScreen, StageListsRunTheirStagesOneAfterAnother) {
  auto config = std::make_shared<StoreAnimationConfig>();
  AnimationStageAnchoredPosition first, second;
  first.delay = 0.1f, first.duration = 0.2f, first.minValue = {0, -100}, first.maxValue = {0, 0};
  second.duration = 0.2f, second.minValue = {0, 50}, second.maxValue = {0, 60};
  config->panelPosition = {first, second};
  AnimationStageColor tint;  // from white: towards the selected product's colour
  tint.duration = 0.2f, tint.minValue = Color::White();
  config->circleColor = {tint};
  AnimationStageColor back;  // from anything else: back to white
  back.duration = 0.2f, back.minValue = {0.5f, 0.5f, 0.5f, 1};
  config->circleColorBack = {back};
  // Called once the lists are filled and before the screen gets the config, so that anything
  // worked out from the stages matches them.
  config->OnValuesChanged();
  screen->animationConfig = config;

  screen->OpenStore();
  Run(0.05f);
  EXPECT_EQ(screen->storePanel->AnchoredPosition(), (Vec2{0, -100})) << "the start value, then the delay";
  Run(0.3f);
  const Vec2 during = screen->storePanel->AnchoredPosition();
  // The first stage ended at 0, so a value of 50 or more shows that the second did not carry on
  // from there.
  EXPECT_GE(during.y, 50.f) << "the second stage starts from its own start value";
  Run(0.3f);
  EXPECT_EQ(screen->storePanel->AnchoredPosition(), (Vec2{0, 60}));
  EXPECT_EQ(screen->storeBackground->GetColor(), StoreController::GetProduct(3)->StoreBackgroundColor());

  Run(0.5f);
  Press("CloseStoreButton");
  // Longer than the 0.2 s of the only closing list filled in here, so both the colour and the
  // closing are finished.
  Run(0.3f);
  EXPECT_EQ(screen->storeBackground->GetColor(), Color::White());
  EXPECT_FALSE(State()["open"]) << "closed after the longest closing list";
}

}  // namespace

namespace {

// Does not use the fixture, which always supplies a catalogue. It therefore resets the engine
// itself at both ends and builds the objects without loading a scene. The controller gets a null
// database and is created before the screen.
TEST(StoreScreenWithoutCatalogue, OpensAndAnswersEveryControlWithoutProducts) {
  engine::Engine::Reset();
  engine::Screen::SetSize(1080, 1920);
  engine::SceneObject::Create("Store")->AddComponent<StoreController>(nullptr);
  StoreUIController* screen = content::BuildStoreScreen();
  engine::Engine::Get().Frame();
  screen->OpenStore();
  engine::Engine::Get().RunSeconds(1);
  for (const char* name : {"EnvironmentSkinTab", "UnlockRandomButton", "GetCoinsForAds", "CharacterSkinTab"})
    engine::ui::PressButton(name);
  // Ends a drag that never began, on a store with no pages to move between.
  screen->OnEndDrag(engine::ui::PointerEventData{});
  engine::Engine::Get().RunSeconds(1);
  EXPECT_EQ(StoreUIController::PagesAmount(), 0);
  EXPECT_FALSE(StoreUIController::DumpState()["unlockRandomShown"]);
  EXPECT_TRUE(engine::ui::PressButton("CloseStoreButton"));
  engine::Engine::Get().RunSeconds(1);
  EXPECT_FALSE(StoreUIController::IsOpen());
  engine::Engine::Reset();
}

}  // namespace

namespace {

TEST_F(StoreScreen, ATileWithoutAProductIsLoggedAndLeftAlone) {
  Open();
  StoreItemUI* tile = StoreUIController::PagesList()[0]->Items()[0];
  const Color before = tile->outlineImage->GetColor();
  // Takes the product away from a tile already drawn. Updating it must then log and keep the old
  // outline, and a click must leave product 3 selected.
  tile->SetProductRef(nullptr);
  tile->UpdateItem(false);
  EXPECT_TRUE(engine::Log::Contains("Store Items is not initialized."));
  EXPECT_EQ(tile->outlineImage->GetColor(), before);
  tile->OnClick();  // nothing to select
  EXPECT_EQ(State()["selectedCharacterSkinId"], 3);
}

}  // namespace
