// The skin store's controller: owns the loaded record of owned and selected products, answers
// the catalogue questions of the store screen and the game flow, and keeps StoreData.dat up to
// date (after every unlock or purchase, on focus loss and when the controller goes away).
// One instance per run; every operation is class-wide.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "src/store/ProductSelectedEvent.h"
#include "src/store/StoreDatabase.h"
#include "src/store/StoreProduct.h"
#include "src/store/StoreSaveData.h"

namespace Tarnwick {

class StoreController : public engine::Component {
 public:
  static constexpr const char* SAVE_FILE_NAME = "StoreData.dat";

  explicit StoreController(std::shared_ptr<StoreDatabase> database = nullptr) : storeDatabase(std::move(database)) {}

  // Set before the controller is created (added to an active object).
  std::shared_ptr<StoreDatabase> storeDatabase;

  static StoreController* Instance() { return instance.Get(); }
  static bool IsInitialized() { return isInitialized; }
  static ProductSelectedEvent OnProductSelected;

  static StoreDatabase* Database();
  static int CharacterSkinPrice();
  static int EnvironmentSkinPrice();
  static int SelectedCharacterSkinId() { return saveData.selectedCharacterSkinId; }
  static int SelectedEnvironmentSkinId() { return saveData.selectedEnvironmentSkinId; }
  static int GetSelectedProductSkinID(StoreProductType type);
  static void SetSelectedProductSkinID(StoreProductType type, int id);

  // The product with this id; an unknown id is logged and answered with the first product.
  static StoreProduct* GetProduct(int id);
  static StoreProduct* GetSelectedProduct(StoreProductType type);
  static bool IsProductUnlocked(int id);
  static bool IsProductUnlocked(const StoreProduct& product) { return IsProductUnlocked(product.ID()); }

  // Applies, owns, selects and saves a product that can be sold; coins are the caller's business.
  static bool TryToBuyProduct(StoreProduct& product);
  static bool TryToBuyProduct(int id);
  // Owns, selects and saves without applying the skin.
  static void UnlockProduct(StoreProduct& product);
  static void UnlockProduct(int id);
  // Selects an owned product that is not yet selected and tells the subscribers; does not save.
  static bool TryToSelectProduct(StoreProduct& product);
  static bool TryToSelectProduct(int id);

  static StoreProduct* GetRandomLockedProduct();
  static StoreProduct* GetRandomLockedProduct(StoreProductType type);
  static int ProductIdToTemplateIndex(int productId, StoreProductType type);
  static int GetDefaultProductId(StoreProductType type);

  static bool Save();
  // Whether the last save of the record succeeded (true before the first).
  static bool IsSaved() { return saved; }
  static void LoadSave();

  // Coins and the record live in two files. A paid unlock therefore notes what it paid for in
  // the preference store, in the same write that takes the coins: StartPaidUnlock with the price
  // and the ids that can be won; FinishPaidUnlock once the bought product's record is saved (or
  // the coins went back). A run that ends in between finds the note at the next start: when
  // none of the ids was saved as owned, the coins are given back.
  static constexpr const char* PENDING_UNLOCK_KEY = "StorePendingUnlock";
  static void StartPaidUnlock(int price, const std::vector<int>& productIds);
  static void FinishPaidUnlock();
  // Whether the store can sell now: a store whose record cannot be written keeps the coins.
  static bool CanSell();
  // The record in memory (what Save writes).
  static const StoreSaveData& SaveData() { return saveData; }

  void OnCreate() override;
  void OnFocusChange(bool hasFocus) override;
  void OnDestroy() override;
  const char* TypeName() const override { return "StoreController"; }

  // Back to the state before the first controller: no instance, an empty record, no subscribers.
  static void ResetClassState();

 private:
  // The catalogue product with this id, or null (logged) when there is none: the id forms of the
  // operations act on nothing rather than on a stand-in product.
  static StoreProduct* FindProductOrLog(int id);
  static void AddUnlocked(int id);
  // Whether id is owned and is a skin (not a placeholder) of that type in the catalogue.
  static bool IsOwnedSkin(int id, StoreProductType type);
  // A record whose selection of the type is not an owned skin of it (a damaged or hand-edited
  // file, a catalogue that changed) selects a default again; true when it changed the record.
  static bool RepairSelection(StoreProductType type);
  // Gives back the coins of a paid unlock that a previous run did not finish.
  static void SettlePaidUnlock();

  static engine::Ref<StoreController> instance;
  static bool isInitialized;
  static StoreSaveData saveData;
  static bool saved;
};

}  // namespace Tarnwick
