#include "src/store/StoreController.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "src/puzzle/core/Serializer.h"
#include "src/store/SkinApplier.h"

namespace Tarnwick {

engine::Ref<StoreController> StoreController::instance;
bool StoreController::isInitialized = false;
StoreSaveData StoreController::saveData;
ProductSelectedEvent StoreController::OnProductSelected;

namespace {

const bool kResetHookRegistered = [] {
  engine::Engine::OnReset([] {
    StoreController::ResetClassState();
    SkinApplier::Clear();
  });
  return true;
}();

void LogNotFound(int id) { engine::Log::Error("Product with id: " + std::to_string(id) + " is not found."); }

}  // namespace

void StoreController::ResetClassState() {
  (void)kResetHookRegistered;
  instance.Reset();
  isInitialized = false;
  saveData = StoreSaveData{};
  OnProductSelected.Clear();
}

void StoreController::OnCreate() {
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

bool StoreController::TryToSelectProduct(StoreProduct& product) {
  if (!product.IsUnlocked()) return false;
  if (GetSelectedProductSkinID(product.Type()) == product.ID()) return false;
  SetSelectedProductSkinID(product.Type(), product.ID());
  OnProductSelected.Invoke(product);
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

bool StoreController::Save() { return Serializer::SerializeToPDP(saveData, SAVE_FILE_NAME); }

void StoreController::LoadSave() {
  saveData = Serializer::DeserializeFromPDP<StoreSaveData>(SAVE_FILE_NAME);
  if (!saveData.unlockedProductsIds.empty() || !Database()) return;
  engine::Log::Info("[Store Module] Default skins initialization.");
  for (int id : Database()->GetDefaultSkinsIDs()) UnlockProduct(id);
}

}  // namespace Tarnwick
