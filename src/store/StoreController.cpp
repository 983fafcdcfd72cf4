/*
 * Keeps the player's store record: which products are owned and which skin of each kind is
 * selected. The record, the current controller and the selection event are static, so the static
 * methods work on whichever controller OnCreate registered last. Buying and unlocking add the id,
 * select the product, tell subscribers and then save; a failed save is remembered in saved and
 * tried again at the next selection. Loading fills in defaults, repairs selections that do not fit
 * the catalogue, and last settles a paid purchase that was noted in the prefs but never finished.
 */
#include "src/store/StoreController.h"

#include <charconv>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Reset.h"
#include "src/common/PrefsSettings.h"
#include "src/common/Purse.h"
#include "src/store/Serializer.h"
#include "src/store/SkinApplier.h"

namespace Tarnwick {

engine::Ref<StoreController> StoreController::instance;
bool StoreController::isInitialized = false;
bool StoreController::saved = true;
StoreSaveData StoreController::saveData;
ProductSelectedEvent StoreController::OnProductSelected;

namespace {

const engine::ResetHook kResetHook{[] {
    StoreController::ResetClassState();
    SkinApplier::Clear();
  }};

void LogNotFound(int id) { engine::Log::Error("Product with id: " + std::to_string(id) + " is not found."); }

}  // namespace

void StoreController::ResetClassState() {
  instance.Reset();
  isInitialized = false;
  saveData = StoreSaveData{};
  saved = true;
  OnProductSelected.Clear();
}

void StoreController::OnCreate() {
  // Set first because Database() goes through instance, and LoadSave below would otherwise find no
  // database to take the defaults from.
  instance = this;
  if (storeDatabase) {
    storeDatabase->Init();
  } else {
    engine::Log::Error("[Store Module]: the store controller has no store database");
  }
  isInitialized = true;
  LoadSave();
}

void StoreController::OnFocusChange(bool hasFocus) {
  if (!hasFocus) Save();
}

void StoreController::OnDestroy() {
  Save();
  // A newer controller may already have taken the place; destroying the old one must not
  // unregister it.
  if (instance.Get() == this) {
    instance.Reset();
    isInitialized = false;
  }
}

StoreDatabase* StoreController::Database() {
  StoreController* controller = instance.Get();
  return controller ? controller->storeDatabase.get() : nullptr;
}

int StoreController::CharacterSkinPrice() { return Database() ? Database()->CharacterSkinPrice() : 0; }

int StoreController::EnvironmentSkinPrice() { return Database() ? Database()->EnvironmentSkinPrice() : 0; }

int StoreController::GetSelectedProductSkinID(StoreProductType type) {
  return type == StoreProductType::CharacterSkin ? saveData.selectedCharacterSkinId
                                                 : saveData.selectedEnvironmentSkinId;
}

void StoreController::SetSelectedProductSkinID(StoreProductType type, int id) {
  (type == StoreProductType::CharacterSkin ? saveData.selectedCharacterSkinId : saveData.selectedEnvironmentSkinId) =
      id;
}

// An unknown id is logged and answered with the first product of the catalogue; null comes back
// only without a database or products. FindProductOrLog gives null instead, so buying and
// selecting by id never act on a substitute.
StoreProduct* StoreController::GetProduct(int id) {
  StoreDatabase* database = Database();
  if (!database || database->Products().empty()) {
    LogNotFound(id);
    return nullptr;
  }
  for (auto& product : database->Products())
    if (product->ID() == id) return product.get();
  LogNotFound(id);
  return database->Products().front().get();
}

StoreProduct* StoreController::FindProductOrLog(int id) {
  if (StoreDatabase* database = Database()) {
    for (auto& product : database->Products())
      if (product->ID() == id) return product.get();
  }
  LogNotFound(id);
  return nullptr;
}

StoreProduct* StoreController::GetSelectedProduct(StoreProductType type) {
  return GetProduct(GetSelectedProductSkinID(type));
}

bool StoreController::IsProductUnlocked(int id) { return saveData.unlockedProductsIds.Contains(id); }

void StoreController::AddUnlocked(int id) {
  if (!saveData.unlockedProductsIds.Contains(id)) saveData.unlockedProductsIds.Add(id);
}

// Ownership is recorded before selecting, since TryToSelectProduct refuses a product that does not
// report itself unlocked. True means the product was unlocked in memory; the outcome of the save
// is kept in saved.
bool StoreController::TryToBuyProduct(StoreProduct& product) {
  if (!product.CanBeUnlocked()) return false;
  product.Unlock();
  AddUnlocked(product.ID());
  TryToSelectProduct(product);
  Save();
  return true;
}

bool StoreController::TryToBuyProduct(int id) {
  StoreProduct* product = FindProductOrLog(id);
  return product && TryToBuyProduct(*product);
}

void StoreController::UnlockProduct(StoreProduct& product) {
  AddUnlocked(product.ID());
  TryToSelectProduct(product);
  Save();
}

void StoreController::UnlockProduct(int id) {
  if (StoreProduct* product = FindProductOrLog(id)) UnlockProduct(*product);
}

// False also when the product is already selected, so subscribers hear real changes only. A change
// stays in memory unless an earlier save failed; the caller, a loss of focus or OnDestroy writes
// it.
bool StoreController::TryToSelectProduct(StoreProduct& product) {
  if (!product.IsUnlocked()) return false;
  if (GetSelectedProductSkinID(product.Type()) == product.ID()) return false;
  SetSelectedProductSkinID(product.Type(), product.ID());
  OnProductSelected.Invoke(product);
  // A record that failed to save is tried again with the next change, not only at the end.
  if (!saved) Save();
  return true;
}

bool StoreController::TryToSelectProduct(int id) {
  StoreProduct* product = FindProductOrLog(id);
  return product && TryToSelectProduct(*product);
}

StoreProduct* StoreController::GetRandomLockedProduct() {
  return Database() ? Database()->GetRandomLockedProduct() : nullptr;
}

StoreProduct* StoreController::GetRandomLockedProduct(StoreProductType type) {
  return Database() ? Database()->GetRandomLockedProduct(type) : nullptr;
}

// Counts only products of the given type. With a car skin 1, then environment skins 10 and 11, id
// 11 gives 1. An id not found gives 0, the same as the first product.
int StoreController::ProductIdToTemplateIndex(int productId, StoreProductType type) {
  if (!Database()) return 0;
  int index = 0;
  for (auto& product : Database()->Products()) {
    if (product->Type() != type) continue;
    if (product->ID() == productId) return index;
    ++index;
  }
  return 0;
}

int StoreController::GetDefaultProductId(StoreProductType type) {
  if (!Database()) return 0;
  for (auto& product : Database()->Products())
    if (product->Type() == type) return product->ID();
  return 0;
}

bool StoreController::Save() {
  saved = Serializer::SerializeToPDP(saveData, SAVE_FILE_NAME);
  return saved;
}

void StoreController::LoadSave() {
  saveData = Serializer::DeserializeFromPDP<StoreSaveData>(SAVE_FILE_NAME);
  if (!Database()) return;
  // The defaults are owned, selected and written as one record: a run that ends between two
  // saves must not leave a record with one skin kind and no selection of the other.
  const bool firstLaunch = saveData.unlockedProductsIds.empty();
  // An empty list stands for a first launch, which also covers a record that was damaged or could
  // not be read, because both come back as a new object.
  if (firstLaunch) {
    engine::Log::Info("[Store Module] Default skins initialization.");
    for (int id : Database()->GetDefaultSkinsIDs()) {
      if (StoreProduct* product = FindProductOrLog(id)) {
        AddUnlocked(id);
        TryToSelectProduct(*product);
      }
    }
  }
  // Both selections are repaired, whatever the first one needed.
  const bool characterRepaired = RepairSelection(StoreProductType::CharacterSkin);
  const bool environmentRepaired = RepairSelection(StoreProductType::EnvironmentSkin);
  const bool repaired = characterRepaired || environmentRepaired;
  if ((firstLaunch && !saveData.unlockedProductsIds.empty()) || repaired) Save();
  SettlePaidUnlock();
}

// Tests the disk by really writing the current record, rather than trusting the result of the last
// save.
bool StoreController::CanSell() {
  if (!Database()) return false;
  if (Save()) return true;
  engine::Log::Error("[Store Module] The store record cannot be saved; nothing is sold");
  return false;
}

// A price of 500 with ids 3 and 7 gives "500:3,7", the form SettlePaidUnlock reads back. The note
// stays until FinishPaidUnlock deletes it.
void StoreController::StartPaidUnlock(int price, const std::vector<int>& productIds) {
  std::string note = std::to_string(price) + ":";
  for (std::size_t i = 0; i < productIds.size(); ++i) {
    if (i > 0) note += ',';
    note += std::to_string(productIds[i]);
  }
  engine::Prefs::SetString(PENDING_UNLOCK_KEY, note);
}

void StoreController::FinishPaidUnlock() { engine::Prefs::DeleteKey(PENDING_UNLOCK_KEY); }

void StoreController::SettlePaidUnlock() {
  if (!engine::Prefs::HasKey(PENDING_UNLOCK_KEY)) return;
  // A record out of reach this run may well hold the product: the note waits for a run that reads it.
  if (Serializer::IsHeldBack(Serializer::persistentDataPath() + SAVE_FILE_NAME)) return;
  // Without the settings store there is no balance to give the coins back to yet.
  if (!PrefsSettings::IsLoaded()) return;
  const std::string note = engine::Prefs::GetString(PENDING_UNLOCK_KEY);
  // Deleted before the coins are given back, so one note cannot pay out twice.
  FinishPaidUnlock();
  // "<price>:<id>,<id>,..."
  const std::size_t colon = note.find(':');
  int price = -1;
  const char* end = note.data() + (colon == std::string::npos ? 0 : colon);
  // from_chars must use up everything before the colon, so "12a:3" is refused. When there are no
  // digits or the number overflows it leaves price at -1, which the last test catches.
  if (colon == std::string::npos || std::from_chars(note.data(), end, price).ptr != end || price < 0) {
    engine::Log::Error("[Store Module] Unreadable note of an unfinished purchase \"" + note + "\"; it is dropped");
    return;
  }
  // One owned id is enough to count the purchase as done. In "500:3,7" the first pass reads 3 from
  // index 4 and the second 7 from index 6; at then becomes 8 and the loop ends. A part that is not
  // a whole number is passed over.
  for (std::size_t at = colon + 1; at < note.size();) {
    std::size_t stop = note.find(',', at);
    if (stop == std::string::npos) stop = note.size();
    int id = 0;
    const auto [ptr, ec] = std::from_chars(note.data() + at, note.data() + stop, id);
    if (ec == std::errc() && ptr == note.data() + stop && IsProductUnlocked(id)) return;  // it was bought
    at = stop + 1;
  }
  engine::Log::Warning("[Store Module] A purchase of " + std::to_string(price) +
                       " coins did not reach the store record; the coins are given back");
  Purse::Collect(price);
}

// Needs a database: LoadSave returns earlier without one. Owning the id is not enough, as the
// product must still be in the catalogue, have this type and be unlockable.
bool StoreController::IsOwnedSkin(int id, StoreProductType type) {
  if (!IsProductUnlocked(id)) return false;
  for (auto& product : Database()->Products())
    if (product->ID() == id) return product->Type() == type && product->CanBeUnlocked();
  return false;
}

// Tells LoadSave whether the record changed and needs a save; false also when no replacement
// exists, and the selection then stays as it was.
bool StoreController::RepairSelection(StoreProductType type) {
  const int selected = GetSelectedProductSkinID(type);
  if (IsOwnedSkin(selected, type)) return false;
  // The last default of the type, as a first launch leaves it; without one, a skin of the type
  // the player owns. Nothing is given away that a first launch would not give.
  StoreProduct* replacement = nullptr;
  for (auto& product : Database()->Products())
    if (product->Type() == type && product->CanBeUnlocked() && product->IsDefault()) replacement = product.get();
  if (!replacement) {
    for (auto& product : Database()->Products())
      if (!replacement && IsOwnedSkin(product->ID(), type)) replacement = product.get();
  }
  if (!replacement) return false;
  const char* kind = type == StoreProductType::CharacterSkin ? "car" : "environment";
  engine::Log::Warning(std::string("[Store Module] The saved ") + kind + " skin " + std::to_string(selected) +
                       " is not an owned " + kind + " skin of the catalogue; selecting " +
                       std::to_string(replacement->ID()) + " instead");
  AddUnlocked(replacement->ID());
  // Set directly rather than through TryToSelectProduct, which would ask IsUnlocked and might save
  // before both selections are repaired.
  SetSelectedProductSkinID(type, replacement->ID());
  OnProductSelected.Invoke(*replacement);
  return true;
}

}  // namespace Tarnwick
