// The skin store on the headless engine: first and second launch, selecting, buying, random
// locked products, unknown ids, when the record reaches the file, and the catalogue asset.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/BoundedFile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "src/common/PrefsSettings.h"
#include "src/store/CarSkinProduct.h"
#include "src/store/EnvironmentSkinProduct.h"
#include "src/store/Serializer.h"
#include "src/store/SkinApplier.h"
#include "src/store/StoreController.h"
#include "src/store/StoreDatabase.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace Tarnwick;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector, not an error.
Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Fixture(const std::string& name) { return ReadAll(fs::path(LOTWHIRL_FIXTURES_DIR) / "nrbf" / name); }

// The page is counted from 0, so page 1 here is StorePageName::Page2. The template keys are the
// ones SetUp registers; another key would not resolve when Launch builds the database.
json Product(const char* kind, int id, bool isDefault, int page = 0) {
  json p = {{"kind", kind}, {"id", id}, {"productName", std::string(kind) + " " + std::to_string(id)},
            {"page", page}, {"isDefault", isDefault}};
  if (std::string(kind) == "CarSkin") p["movableTemplates"] = {"test/car_1x2", "test/car_1x3"};
  if (std::string(kind) == "EnvironmentSkin") {
    p["skinTemplate"] = "test/environment";
    p["obstacleTemplates"] = {"test/obstacle"};
  }
  return p;
}

// Car skins 3 (default) and 4, a car placeholder 6, environment skins 7 (default, page 2) and 8.
json Catalogue() {
  // A placeholder has to state its product type, since its kind does not settle it. Type 0 puts it
  // among the character skins, as CatalogueQueries shows.
  json placeholder = Product("CommingSoon", 6, false);
  placeholder["type"] = 0;
  // The order of the products matters: tests damage or edit entries by position, with 0 for id 3,
  // 1 for id 4, 2 for the placeholder, 3 for id 7 and 4 for id 8. It also decides which product
  // answers an unknown id.
  return {{"characterSkinPrice", 500},
          {"environmentSkinPrice", 1000},
          {"coinsForAdsAmount", 100},
          {"products",
           {Product("CarSkin", 3, true), Product("CarSkin", 4, false), placeholder, Product("EnvironmentSkin", 7, true, 1),
            Product("EnvironmentSkin", 8, false, 1)}}};
}

// Gives each test its own data folder and a reset engine. Tests call Launch for each app run they
// play through, then compare the state in memory with the record read back from the file.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Application::SetPersistentDataPath(folder_);
    for (const char* key : {"test/car_1x2", "test/car_1x3", "test/environment", "test/obstacle"}) {
      // The key is captured by value because the factory is called long after this loop has ended.
      // It also becomes the object's name, which CatalogueQueries checks.
      engine::Templates::Register(key, [key] { return engine::SceneObject::Create(key); });
    }
    StoreController::OnProductSelected.Add([this](StoreProduct& p) { selected_.push_back(p.ID()); });
  }
  void TearDown() override {
    // This has to run here and not later: folder_ is a member and still exists during TearDown, so
    // the last save has a place to go. The templates are cleared afterwards, once no controller is
    // left.
    engine::Engine::Reset();  // destroys the controller, which saves into the folder
    engine::Templates::Clear();
  }

  // What a new app run does: class-wide state starts over and the controller is created.
  StoreController* Launch(const json& catalogue = Catalogue()) {
    // The order matters. The reset drops the listeners of the run before, and the new one must be
    // in place before AddComponent, because creating the controller can already select the
    // defaults and fire the event.
    StoreController::ResetClassState();
    StoreController::OnProductSelected.Add([this](StoreProduct& p) { selected_.push_back(p.ID()); });
    // Cleared before the controller exists, so that selected_ afterwards holds just what this
    // launch selected.
    selected_.clear();
    auto database = StoreDatabase::FromJson(catalogue, "test catalogue");
    // Kept in object_ so that a test can destroy the controller and so end the run.
    object_ = engine::SceneObject::Create("StoreController");
    return object_->AddComponent<StoreController>(database);
  }

  // Reads the file itself and not the controller's memory, which lets tests tell a saved change
  // from an unsaved one. A failed read is a test failure, but the call still returns the record it
  // has.
  StoreSaveData FileRecord() const {
    StoreSaveData data;
    EXPECT_EQ(Serializer::ReadFile(File().string(), data).status, Serializer::ReadStatus::Ok);
    return data;
  }
  // The ids come in the order they were unlocked, not sorted. The record is held in a local
  // because both iterators point into it.
  std::vector<int> FileIds() const {
    const StoreSaveData data = FileRecord();
    return std::vector<int>(data.unlockedProductsIds.begin(), data.unlockedProductsIds.end());
  }
  fs::path File() const { return folder_ / StoreController::SAVE_FILE_NAME; }

  testsupport::TempFolder folder_{"store-controller"};
  engine::SceneObject* object_ = nullptr;
  std::vector<int> selected_;
};

}  // namespace

TEST_F(Store, FirstLaunchOwnsAndSelectsTheDefaultsAndWritesThem) {
  Launch();
  EXPECT_TRUE(StoreController::IsInitialized());
  // The defaults are selected in catalogue order, one event for each product type.
  EXPECT_EQ(selected_, (std::vector<int>{3, 7}));
  EXPECT_EQ(StoreController::SelectedCharacterSkinId(), 3);
  EXPECT_EQ(StoreController::SelectedEnvironmentSkinId(), 7);
  EXPECT_TRUE(engine::Log::Contains("[Store Database]: Initialized!"));
  EXPECT_TRUE(engine::Log::Contains("[Store Module] Default skins initialization."));
  EXPECT_EQ(ReadAll(File()), Fixture("defaults_3_7.dat")) << "the reference runtime's bytes for the same record";
}

TEST_F(Store, DefaultProductWithIdZeroIsAlreadySelectedAndFiresNothing) {
  // A new record has 0 as both selected ids. A default product with id 0 therefore counts as
  // selected before anything happens, so no event is fired for it, yet it still has to be added to
  // the owned ids.
  json catalogue = Catalogue();
  catalogue["products"][0]["id"] = 0;
  Launch(catalogue);
  EXPECT_EQ(selected_, (std::vector<int>{7}));
  EXPECT_EQ(FileIds(), (std::vector<int>{0, 7}));
  EXPECT_EQ(StoreController::SelectedCharacterSkinId(), 0);
}

TEST_F(Store, SecondLaunchReadsTheFileAndUnlocksNothing) {
  Launch();
  StoreController::TryToBuyProduct(4);
  // Taken after the purchase, which saves at once, so the file already holds product 4 as owned
  // and selected.
  const Bytes afterFirstRun = ReadAll(File());

  // Without this the default-skins line of the first launch would still be in the log and the
  // check below would fail.
  engine::Log::Clear();
  Launch();
  EXPECT_TRUE(selected_.empty());
  EXPECT_FALSE(engine::Log::Contains("[Store Module] Default skins initialization."));
  EXPECT_TRUE(StoreController::IsProductUnlocked(4));
  EXPECT_EQ(StoreController::SelectedCharacterSkinId(), 4);
  // Loading and saving an intact record must not change a byte.
  EXPECT_EQ(ReadAll(File()), afterFirstRun);
}

TEST_F(Store, SelectingOnlyOwnedNotYetSelectedProducts) {
  Launch();
  StoreController::UnlockProduct(8);  // selects 8, saves
  selected_.clear();

  // The three refusals have different reasons, and none may fire the event: 8 is the current
  // selection, 4 is in the catalogue but not owned, and 6 is a placeholder.
  EXPECT_FALSE(StoreController::TryToSelectProduct(8)) << "already selected";
  EXPECT_FALSE(StoreController::TryToSelectProduct(4)) << "not owned";
  EXPECT_FALSE(StoreController::TryToSelectProduct(6)) << "a placeholder is never owned";
  EXPECT_TRUE(selected_.empty());

  EXPECT_TRUE(StoreController::TryToSelectProduct(7));
  EXPECT_EQ(selected_, (std::vector<int>{7}));
  EXPECT_EQ(StoreController::GetSelectedProduct(StoreProductType::EnvironmentSkin)->ID(), 7);
  // At this point memory says 7 and the file still says 8, the value UnlockProduct saved.
  EXPECT_EQ(FileRecord().selectedEnvironmentSkinId, 8) << "a selection alone is not written at once";

  engine::Engine::Get().SetFocus(false);
  EXPECT_EQ(FileRecord().selectedEnvironmentSkinId, 7) << "written when the app loses focus";

  // Selects 8 again so that memory differs from the 7 in the file. Otherwise the save on
  // destruction could not be told from no save at all.
  StoreController::TryToSelectProduct(8);
  // The destruction takes effect during the next frame, so Frame has to run before the file and
  // Instance are checked.
  engine::SceneObject::Destroy(object_);
  engine::Engine::Get().Frame();
  EXPECT_EQ(FileRecord().selectedEnvironmentSkinId, 8) << "written when the controller goes away";
  EXPECT_EQ(StoreController::Instance(), nullptr);
}

TEST_F(Store, BuyingAppliesOwnsSelectsAndSaves) {
  std::vector<int> carSkins, environmentSkins;
  // The hooks are set before the launch and the lists are not cleared after it. The exact lists
  // further down therefore also show that selecting the defaults at start applies no skin through
  // these hooks.
  SkinApplier::SetCarSkin = [&](CarSkinProduct& p) { carSkins.push_back(p.ID()); };
  SkinApplier::SetEnvironmentSkin = [&](EnvironmentSkinProduct& p) { environmentSkins.push_back(p.ID()); };
  Launch();
  selected_.clear();

  EXPECT_FALSE(StoreController::TryToBuyProduct(6)) << "a placeholder cannot be bought";
  EXPECT_EQ(FileIds(), (std::vector<int>{3, 7}));

  // One purchase does four things: it applies the skin, adds the id behind those already owned,
  // selects it and writes the file.
  EXPECT_TRUE(StoreController::TryToBuyProduct(4));
  EXPECT_EQ(carSkins, (std::vector<int>{4}));
  EXPECT_EQ(selected_, (std::vector<int>{4}));
  EXPECT_EQ(FileIds(), (std::vector<int>{3, 7, 4}));
  EXPECT_EQ(FileRecord().selectedCharacterSkinId, 4);

  EXPECT_TRUE(StoreController::TryToBuyProduct(8));
  // The purchase itself is complete and returns true, but the environment hook waits for the next
  // frame. Code that needs the new environment straight after buying has to let a frame pass.
  EXPECT_TRUE(environmentSkins.empty()) << "an environment is applied one frame later";
  engine::Engine::Get().Frame();
  EXPECT_EQ(environmentSkins, (std::vector<int>{8}));
  EXPECT_EQ(FileIds(), (std::vector<int>{3, 7, 4, 8}));

  // Each Add raises the list's version by one, so two defaults and two purchases give 4. The first
  // Add made room for four items, which the fourth exactly fills. Both numbers are part of the
  // saved bytes.
  EXPECT_EQ(StoreController::SaveData().unlockedProductsIds.Version(), 4);
  EXPECT_EQ(StoreController::SaveData().unlockedProductsIds.Capacity(), 4);
}

TEST_F(Store, RandomLockedProductSkipsOwnedAndPlaceholders) {
  Launch();
  // Of the character skins, 3 is owned and 6 is a placeholder, which leaves 4 as the one
  // candidate, so the random choice has a fixed answer.
  EXPECT_EQ(StoreController::GetRandomLockedProduct(StoreProductType::CharacterSkin)->ID(), 4);
  std::set<int> seen;
  // With two candidates, 200 draws make it practically certain that both turn up. The set then has
  // to hold exactly 4 and 8, so an owned product or the placeholder would show as well.
  for (int i = 0; i < 200; ++i) seen.insert(StoreController::GetRandomLockedProduct()->ID());
  EXPECT_EQ(seen, (std::set<int>{4, 8}));

  StoreController::UnlockProduct(4);
  // With 4 unlocked no character skin is left, although environment 8 is still locked. The answer
  // is null then, so callers have to check it before use.
  EXPECT_EQ(StoreController::GetRandomLockedProduct(StoreProductType::CharacterSkin), nullptr);
  StoreController::UnlockProduct(8);
  EXPECT_EQ(StoreController::GetRandomLockedProduct(), nullptr);
}

TEST_F(Store, UnknownIdsAreLoggedAndChangeNothing) {
  Launch();
  selected_.clear();
  engine::Log::Clear();
  // The result is not null for an unknown id, so a caller cannot use it to find out whether the
  // product exists. The log line is the sign of a miss.
  EXPECT_EQ(StoreController::GetProduct(42)->ID(), 3) << "answered with the first catalogue product";
  EXPECT_TRUE(engine::Log::Contains("Product with id: 42 is not found."));

  // The fallback must not leak into these calls: asking for 42 may neither record 42 nor act on
  // product 3 in its place.
  StoreController::UnlockProduct(42);
  EXPECT_FALSE(StoreController::TryToBuyProduct(42));
  EXPECT_FALSE(StoreController::TryToSelectProduct(42));
  EXPECT_EQ(FileIds(), (std::vector<int>{3, 7}));
  EXPECT_FALSE(StoreController::IsProductUnlocked(42));
  EXPECT_TRUE(selected_.empty());
}

TEST_F(Store, DamagedSaveFileIsSetAsideAndTheStoreStartsOver) {
  const Bytes good = Fixture("five_ids.dat");
  {
    std::ofstream out(File(), std::ios::binary);
    // Writes just the first 300 bytes, so the stream breaks off inside the record. The surrounding
    // block closes the file, which flushes it before Launch reads it.
    out.write(reinterpret_cast<const char*>(good.data()), 300);
  }
  Launch();
  EXPECT_TRUE(engine::Log::Contains("End of Stream encountered before parsing was completed."));
  // The damaged bytes are kept unchanged under a new name. That frees the old name for the record
  // the fresh start writes, which is the same as on a first launch.
  EXPECT_EQ(ReadAll(folder_ / "StoreData.dat.damaged-1"), Bytes(good.begin(), good.begin() + 300));
  EXPECT_EQ(ReadAll(File()), Fixture("defaults_3_7.dat"));
}

TEST_F(Store, ARecordThatCannotBeOpenedNowKeepsTheBoughtSkins) {
  StoreSaveData owned;
  // Four owned skins and two selections that are not the defaults, so any overwrite with default
  // data would change the file.
  for (int id : {3, 7, 4, 8}) owned.unlockedProductsIds.Add(id);
  owned.selectedCharacterSkinId = 4;
  owned.selectedEnvironmentSkinId = 8;
  ASSERT_TRUE(Serializer::WriteFile(File().string(), owned));
  const Bytes before = ReadAll(File());
  // Too many open files at start: the record is there, only out of reach for now.
  engine::SimulateOpenErrorForTests(EMFILE);
  Launch();
  // Files can be opened again before anything is saved. The refused saves below therefore come
  // from what the controller remembers about the failed read, not from the simulated error.
  engine::SimulateOpenErrorForTests(0);
  EXPECT_TRUE(engine::Log::Contains("cannot be read now"));
  // The run goes on from the defaults in memory, and nothing it saves replaces the record.
  EXPECT_TRUE(StoreController::IsProductUnlocked(3));
  // Skin 4 is in the file but not in memory. This is why a save in this run would lose purchases.
  EXPECT_FALSE(StoreController::IsProductUnlocked(4));
  // Save is tried directly and then through the loss of focus, since either route could otherwise
  // replace the record.
  EXPECT_FALSE(StoreController::Save());
  engine::Engine::Get().SetFocus(false);
  engine::Engine::Get().Frame();
  EXPECT_EQ(ReadAll(File()), before);
  // Setting the file aside is for damaged content. A record that merely could not be opened stays
  // under its own name, or the next run would not find it.
  EXPECT_FALSE(fs::exists(folder_ / "StoreData.dat.damaged-1"));

  // The next run finds everything the player had.
  engine::SceneObject::Destroy(object_);
  engine::Engine::Get().Frame();
  Launch();
  EXPECT_EQ(StoreController::SaveData(), owned);
  // The refusal lasts for one run: after a successful read saving works again.
  EXPECT_TRUE(StoreController::Save());
}

// A record whose selection is not an owned skin of its kind (a run ended between two saves of an
// older version, a hand-edited file, a catalogue that changed) would start a level with no cars
// or no lot: it selects the defaults again and is written back.
TEST_F(Store, RecordsWithoutAnOwnedSkinOfEitherKindAreRepairedFromTheDefaults) {
  // The owned ids that are wanted begin with the ones given: a repair may add a default but does
  // not take away an id, even one the catalogue does not know.
  struct Case {
    const char* what;
    std::vector<int> owned;
    int car, environment;
    int wantCar, wantEnvironment;
    std::vector<int> wantOwned;
  };
  // The two kinds are judged separately. In the first case environment 0 is no product, so 7 is
  // selected and added, while car 3 stays. In the fourth, car 4 exists but is not owned and falls
  // back to 3, while the owned environment 8 is kept.
  const Case cases[] = {
      {"the car skin only, environment 0", {3}, 3, 0, 3, 7, {3, 7}},
      {"a placeholder selected as car", {3, 7, 4}, 6, 7, 3, 7, {3, 7, 4}},
      {"the kinds swapped", {3, 7}, 7, 3, 3, 7, {3, 7}},
      {"a selected skin that is not owned", {3, 7, 8}, 4, 8, 3, 8, {3, 7, 8}},
      {"ids the catalogue does not have", {3, 7, 40}, 40, 41, 3, 7, {3, 7, 40}},
      {"a whole record", {3, 7, 4, 8}, 4, 8, 4, 8, {3, 7, 4, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreSaveData record;
    for (int id : c.owned) record.unlockedProductsIds.Add(id);
    record.selectedCharacterSkinId = c.car;
    record.selectedEnvironmentSkinId = c.environment;
    ASSERT_TRUE(Serializer::WriteFile(File().string(), record));
    // Remembered to tell a rewritten file from an untouched one after the launch.
    const Bytes before = ReadAll(File());
    Launch();
    EXPECT_EQ(StoreController::SelectedCharacterSkinId(), c.wantCar);
    EXPECT_EQ(StoreController::SelectedEnvironmentSkinId(), c.wantEnvironment);
    // Looks at the class of the product and not just its id, because a placeholder is also filed
    // under the character skins but brings no cars.
    ASSERT_NE(dynamic_cast<CarSkinProduct*>(StoreController::GetSelectedProduct(StoreProductType::CharacterSkin)), nullptr);
    ASSERT_NE(dynamic_cast<EnvironmentSkinProduct*>(StoreController::GetSelectedProduct(StoreProductType::EnvironmentSkin)),
              nullptr);
    EXPECT_EQ(FileIds(), c.wantOwned);
    EXPECT_EQ(FileRecord().selectedCharacterSkinId, c.wantCar);
    EXPECT_EQ(FileRecord().selectedEnvironmentSkinId, c.wantEnvironment);
    const bool repaired = c.car != c.wantCar || c.environment != c.wantEnvironment;
    EXPECT_EQ(ReadAll(File()) != before, repaired) << "written back only when repaired";
    // One event for each kind that was repaired. The swapped kinds give 1 + 1 = 2, the missing
    // environment gives 1 and the whole record gives 0.
    EXPECT_EQ(selected_.size(), static_cast<std::size_t>((c.car != c.wantCar) + (c.environment != c.wantEnvironment)));
    // The controller saves when it is destroyed. That has to happen in this round, or its save
    // would land on top of the record the next round writes.
    engine::SceneObject::Destroy(object_);
    engine::Engine::Get().Frame();
  }
}

// The coins of a paid unlock and the bought product are in two files; the note written with the
// coins tells the next start whether the product reached the record.
TEST_F(Store, AnUnfinishedPaidUnlockIsGivenBackUnlessItsProductWasSaved) {
  // Coins are read and written through PrefsSettings, which needs its settings loaded before the
  // first launch.
  PrefsSettings::LoadAsset(fs::path(LOTWHIRL_ASSETS_DIR) / "puzzle" / "settings.json")->Init();
  struct Case {
    const char* what;
    std::string note;
    std::vector<int> owned;
    int wantCoins;
  };
  // A note is the price, a colon and the product ids, separated by commas. The balance starts at
  // 100, so a refund of 150 gives 250. One saved product is enough to keep the payment. A note
  // that cannot be read refunds nothing, and 100 + 2147483647 stops at INT32_MAX instead of
  // wrapping round.
  const Case cases[] = {
      {"nothing of it was saved", "150:4,8", {3, 7}, 250},
      {"one of the prizes was saved", "150:4,8", {3, 7, 8}, 100},
      {"no prizes named", "150:", {3, 7}, 250},
      {"a price that is no number", "x5:4", {3, 7}, 100},
      {"a negative price", "-5:4", {3, 7}, 100},
      {"no separator", "150", {3, 7}, 100},
      {"a refund past the largest balance", "2147483647:4", {3, 7}, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreSaveData record;
    for (int id : c.owned) record.unlockedProductsIds.Add(id);
    record.selectedCharacterSkinId = 3;
    record.selectedEnvironmentSkinId = 7;
    ASSERT_TRUE(Serializer::WriteFile(File().string(), record));
    // Stands for the balance after the price was taken, which is the state a run leaves when it
    // ends before the product is saved.
    PrefsSettings::SetInt(PrefsSettings::Key::CoinsCountID, 100);
    // The note must be there before Launch, because it is settled while the controller starts.
    engine::Prefs::SetString(StoreController::PENDING_UNLOCK_KEY, c.note);
    Launch();
    EXPECT_EQ(PrefsSettings::GetInt(PrefsSettings::Key::CoinsCountID), c.wantCoins);
    // The note goes away whatever the outcome, unreadable ones included. If it stayed, each start
    // would pay the refund again.
    EXPECT_FALSE(engine::Prefs::HasKey(StoreController::PENDING_UNLOCK_KEY)) << "settled once";
    engine::SceneObject::Destroy(object_);
    engine::Engine::Get().Frame();
  }
}

TEST_F(Store, CatalogueWithoutDefaultsStartsWithNothingOwned) {
  json catalogue = Catalogue();
  // Iterates by reference, since a copy would leave the catalogue's defaults in place.
  for (json& p : catalogue["products"]) p["isDefault"] = false;
  Launch(catalogue);
  EXPECT_TRUE(engine::Log::Contains(
      "[Store Module]: No default skins was found. You probably need to add at least one. Default skins will be "
      "unlocked and selected on the first launch."));
  // A missing default is logged and not fatal: the controller starts with an empty record and
  // fires no selection.
  EXPECT_TRUE(StoreController::SaveData().unlockedProductsIds.empty());
  EXPECT_TRUE(selected_.empty());
}

TEST_F(Store, CatalogueQueries) {
  Launch();
  StoreDatabase& db = *StoreController::Database();
  EXPECT_EQ(StoreController::CharacterSkinPrice(), 500);
  EXPECT_EQ(StoreController::EnvironmentSkinPrice(), 1000);
  EXPECT_EQ(db.GetProductPrice(StoreProductType::EnvironmentSkin), 1000);
  EXPECT_EQ(db.CoinsForAdsAmount(), 100);
  EXPECT_EQ(db.GetDefaultSkinsIDs(), (std::vector<int>{3, 7}));

  auto ids = [](const std::vector<StoreProduct*>& products) {
    std::vector<int> out;
    for (auto* p : products) out.push_back(p->ID());
    return out;
  };
  // Placeholders count as products of their page here, unlike in the random choice. They have to
  // be shown in the store even though they cannot be bought.
  EXPECT_EQ(ids(db.GetProductsByPage(StorePageName::Page1, StoreProductType::CharacterSkin)), (std::vector<int>{3, 4, 6}));
  EXPECT_EQ(ids(db.GetAllProductsByPage(StorePageName::Page2)), (std::vector<int>{7, 8}));
  // Pages without products of this type are still in the map with an empty list, so at() does not
  // throw for Page1.
  const auto pages = db.GetProductsByPageDictionary(StoreProductType::EnvironmentSkin);
  EXPECT_TRUE(pages.at(StorePageName::Page1).empty());
  EXPECT_EQ(ids(pages.at(StorePageName::Page2)), (std::vector<int>{7, 8}));
  // The count covers pages that hold products of the type: the environments are all on Page2 and
  // still give 1, not 2.
  EXPECT_EQ(db.GetPagesAmountPerProducts(), (std::vector<int>{1, 1}));

  // The index is the position among products of the same type, in catalogue order: the
  // environments are 7 and 8, so 8 gives 1. The character skins are 3, 4 and 6, so the placeholder
  // gives 2.
  EXPECT_EQ(StoreController::ProductIdToTemplateIndex(8, StoreProductType::EnvironmentSkin), 1);
  EXPECT_EQ(StoreController::ProductIdToTemplateIndex(6, StoreProductType::CharacterSkin), 2);
  // An absent id gives the same 0 as the first product of the type, so the result alone does not
  // tell whether the id was found.
  EXPECT_EQ(StoreController::ProductIdToTemplateIndex(8, StoreProductType::CharacterSkin), 0) << "absent";
  EXPECT_EQ(StoreController::GetDefaultProductId(StoreProductType::EnvironmentSkin), 7);

  // Casting to a reference throws when the product is of another class, which fails the test at
  // once instead of going on with a null pointer.
  auto& car = dynamic_cast<CarSkinProduct&>(*StoreController::GetProduct(3));
  ASSERT_NE(car.GetMovableObject(1), nullptr);
  EXPECT_EQ(car.GetMovableObject(1)->key, "test/car_1x3");
  // An index past the end or below zero gives null rather than reading outside the list.
  EXPECT_EQ(car.GetMovableObject(2), nullptr);
  EXPECT_EQ(car.GetMovableObject(-1), nullptr);
  auto& environment = dynamic_cast<EnvironmentSkinProduct&>(*StoreController::GetProduct(7));
  EXPECT_EQ(environment.SkinTemplate()->key, "test/environment");
  EXPECT_EQ(environment.GetObstacleObject(1), nullptr);
  // Building from the template runs the factory registered in SetUp, which names the object after
  // its key.
  engine::SceneObject* built = engine::Instantiate(*car.GetMovableObject(0));
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->Name(), "test/car_1x2");
}

TEST(StoreProductFields, SpecialFieldsReplaceAppendAndConvert) {
  StoreProduct::Fields fields;
  fields.id = 1;
  fields.specialFields = {{"speed", "12"}, {"empty", ""}};
  StoreProduct product(std::move(fields));
  // Setting a name that exists replaces its value, and a new name is appended: two fields plus
  // glow make three.
  product.SetSpecialFieldValue("speed", "15");
  product.SetSpecialFieldValue("glow", "True");
  EXPECT_EQ(product.SpecialFields().size(), 3u);
  EXPECT_EQ(product.GetSpecialFieldValue("speed", "0"), "15");
  // An empty value is treated like a missing one and gives the fallback.
  EXPECT_EQ(product.GetSpecialFieldValue("empty", "fallback"), "fallback");
  EXPECT_EQ(product.GetSpecialFieldValue("missing", "fallback"), "fallback");
  // The type of the fallback picks the conversion: text, whole number or bool. Text that does not
  // convert gives the fallback, as glow does when read as a number.
  EXPECT_EQ(product.GetSpecialFieldValue("speed", 0), 15);
  EXPECT_TRUE(product.GetSpecialFieldValue("glow", false));
  EXPECT_EQ(product.GetSpecialFieldValue("glow", 7), 7) << "not a number";
  EXPECT_FALSE(product.IsUnlocked());
  EXPECT_FALSE(product.CanBeUnlocked());
}

// ---- The catalogue asset -------------------------------------------------------------------

TEST(StoreCatalogue, TheShippedCatalogueLoads) {
  std::vector<std::string> keys;
  // The resolver answers any key with this one template, so the catalogue can be checked without
  // registering the game's objects. The keys it was asked for are collected on the way.
  engine::Template stand{"stand-in", [] { return static_cast<engine::SceneObject*>(nullptr); }};
  std::string error;
  auto db = StoreDatabase::LoadFile(LOTWHIRL_ASSETS_DIR "/store/store.json", &error, [&](std::string_view key) {
    keys.emplace_back(key);
    return &stand;
  });
  ASSERT_NE(db, nullptr) << error;
  EXPECT_FALSE(db->GetDefaultSkinsIDs().empty());
  // A set of types, not a count of defaults: size 2 means that both product types have at least
  // one, which a first launch needs to select a car and an environment.
  std::set<StoreProductType> defaultTypes;
  for (auto& p : db->Products())
    if (p->IsDefault()) defaultTypes.insert(p->Type());
  EXPECT_EQ(defaultTypes.size(), 2u) << "one default per product type";
  EXPECT_FALSE(keys.empty());
  for (auto& p : db->Products()) {
    // The cast gives null for environments and placeholders, which have no palette to check.
    if (auto* skin = dynamic_cast<const CarSkinProduct*>(p.get())) {
      EXPECT_GE(skin->Palette().BodyColors().size(), 4u) << skin->ProductName() << " paints its cars in several colours";
    }
  }
}

// A car skin's palette is read in order; a catalogue without one leaves the cars their templates' colours.
TEST(StoreCatalogue, ACarSkinsPaletteIsReadAndMayBeLeftOut) {
  json catalogue = Catalogue();
  // A colour may have three or four channels. With three, alpha becomes 1, so {1, 0, 0} is read as
  // {1, 0, 0, 1}.
  catalogue["products"][0]["bodyColors"] = {{1, 0, 0}, {0, 0.5, 1, 1}};
  engine::Template stand{"stand-in", nullptr};
  auto db = StoreDatabase::FromJson(catalogue, "cat.json", [&](std::string_view) { return &stand; });
  // The argument is a position in Products() and not a product id: 0 is the skin with id 3 and 1
  // the skin with id 4.
  auto palette = [&](int id) { return dynamic_cast<const CarSkinProduct&>(*db->Products()[id]).Palette().BodyColors(); };
  EXPECT_EQ(palette(0), (std::vector<Color>{{1, 0, 0, 1}, {0, 0.5f, 1, 1}}));
  EXPECT_TRUE(palette(1).empty());
}

TEST(StoreCatalogue, BrokenCataloguesNameTheFileAndTheEntry) {
  // Each case damages one spot of a good catalogue, so the error can only come from that spot. The
  // message has to point to it by position and field.
  struct Broken {
    const char* name;
    std::function<void(json&)> damage;
    const char* message;
  };
  // A duplicate is reported at the later entry: products[4] takes the id of products[0], and the
  // message names products[4].
  const std::vector<Broken> cases = {
      {"unknown kind", [](json& c) { c["products"][1]["kind"] = "Hat"; },
       "cat.json: products[1].kind: unknown product kind \"Hat\""},
      {"duplicate id", [](json& c) { c["products"][4]["id"] = 3; }, "cat.json: products[4].id: 3 is used twice"},
      {"unknown template", [](json& c) { c["products"][0]["movableTemplates"][1] = "nope"; },
       "cat.json: products[0].movableTemplates[1]: unknown object template \"nope\""},
      {"missing price", [](json& c) { c.erase("environmentSkinPrice"); }, "cat.json: environmentSkinPrice: is missing"},
      {"negative price", [](json& c) { c["characterSkinPrice"] = -5; }, "characterSkinPrice: -5 is outside"},
      {"page out of range", [](json& c) { c["products"][2]["page"] = 2; }, "products[2].page: 2 is outside 0..1"},
      {"bad colour", [](json& c) { c["products"][0]["storeBackgroundColor"] = {1, 2, 0}; },
       "products[0].storeBackgroundColor: channel 1"},
      {"palette not a list", [](json& c) { c["products"][0]["bodyColors"] = 3; }, "products[0].bodyColors: is not an array"},
      {"bad palette colour", [](json& c) { c["products"][1]["bodyColors"] = {{1, 0, 0}, {0.5, 0.5}}; },
       "products[1].bodyColors[1]: is not [r, g, b] or [r, g, b, a]"},
      {"placeholder without type", [](json& c) { c["products"][2].erase("type"); }, "products[2].type: is missing"},
      {"product not an object", [](json& c) { c["products"][3] = 5; }, "products[3]: is not an object"},
      {"no products", [](json& c) { c["products"] = json::array(); }, "products: is empty"},
      // Beyond the signed 64-bit range: must not wrap round to a small number such as -1.
      {"id past 64 bits", [](json& c) { c["products"][0]["id"] = UINT64_MAX; },
       "products[0].id: 18446744073709551615 is outside"},
      {"price past 64 bits", [](json& c) { c["coinsForAdsAmount"] = uint64_t{1} << 63; },
       "coinsForAdsAmount: 9223372036854775808 is outside"},
  };
  for (const Broken& b : cases) {
    SCOPED_TRACE(b.name);
    // Built anew in each round so that the damage of one case does not reach the next.
    json catalogue = Catalogue();
    b.damage(catalogue);
    engine::Template stand{"stand-in", nullptr};
    try {
      // The resolver gives null for keys outside test/, which is how the key "nope" becomes an
      // unknown template while the others resolve.
      StoreDatabase::FromJson(catalogue, "cat.json",
                              [&](std::string_view key) { return key.starts_with("test/") ? &stand : nullptr; });
      ADD_FAILURE() << "accepted";
    } catch (const DataFileError& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }

  std::string error;
  EXPECT_EQ(StoreDatabase::LoadFile("/nonexistent/store.json", &error), nullptr);
  EXPECT_EQ(error, "/nonexistent/store.json: cannot open the store catalogue");
  // mkstemp writes the chosen name over the six X characters, so this has to be a writable array
  // and not a pointer to a literal.
  char path[] = "/tmp/lotwhirl-catalogue-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  // The 14 characters end inside the products array, which makes the file incomplete JSON.
  ASSERT_EQ(::write(fd, "{\"products\": [", 14), 14);
  ::close(fd);
  // A parse error comes back like a missing file does, as null with a message that starts with the
  // path. No exception leaves LoadFile.
  EXPECT_EQ(StoreDatabase::LoadFile(path, &error), nullptr);
  EXPECT_NE(error.find(std::string(path) + ": not valid JSON"), std::string::npos) << error;
  ::unlink(path);
}
