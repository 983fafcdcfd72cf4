// The skin store's catalogue: every product in catalogue order and the prices, read from a data
// asset (see StoreDatabase.cpp for the asset's format).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Template.h"
#include "src/common/DataFile.h"
#include "src/store/StoreProduct.h"

namespace Tarnwick {

class StoreDatabase {
 public:
  // Finds an object template by key; null when there is none.
  using TemplateResolver = std::function<const engine::Template*(std::string_view key)>;

  StoreDatabase(std::vector<std::shared_ptr<StoreProduct>> products, int characterSkinPrice, int environmentSkinPrice,
                int coinsForAdsAmount);

  // Throws DataFileError. `source` names the asset in messages.
  static std::shared_ptr<StoreDatabase> FromJson(const nlohmann::json& asset, const std::string& source,
                                                 const TemplateResolver& resolver = engine::Templates::Find);
  // Null, with the reason in *error, when the file is missing, not JSON or not a catalogue.
  static std::shared_ptr<StoreDatabase> LoadFile(const std::string& path, std::string* error,
                                                 const TemplateResolver& resolver = engine::Templates::Find);

  const std::vector<std::shared_ptr<StoreProduct>>& Products() const { return products_; }
  int CharacterSkinPrice() const { return characterSkinPrice_; }
  int EnvironmentSkinPrice() const { return environmentSkinPrice_; }
  int CoinsForAdsAmount() const { return coinsForAdsAmount_; }

  // Why the puzzle cannot start on this catalogue (no default car skin or no default
  // environment skin to select on a first launch), or "" when it can.
  std::string MissingDefaults() const;
  // The catalogue at `path` when it loads and has its defaults; otherwise the failure is logged
  // with the file and the entry, and `fallback` (a catalogue asset built into the game) is used.
  // `usable`, when given, is asked as well: "" when the game can play with the catalogue, else
  // why not (for example a default skin without a template for a kind the levels use).
  using UsableCheck = std::function<std::string(const StoreDatabase&)>;
  static std::shared_ptr<StoreDatabase> LoadFileOrFallback(const std::string& path, const nlohmann::json& fallback,
                                                           const UsableCheck& usable = {},
                                                           const TemplateResolver& resolver = engine::Templates::Find);

  void Init();
  int GetProductPrice(StoreProductType type) const;
  // Ids of the default products in catalogue order; logs an error when there is none.
  std::vector<int> GetDefaultSkinsIDs() const;
  std::vector<StoreProduct*> GetProductsByPage(StorePageName page, StoreProductType type) const;
  std::vector<StoreProduct*> GetAllProductsByPage(StorePageName page) const;
  std::map<StorePageName, std::vector<StoreProduct*>> GetProductsByPageDictionary(StoreProductType type) const;
  // Per product type (index = type value): how many pages hold at least one product of it.
  std::vector<int> GetPagesAmountPerProducts() const;
  // A uniformly chosen product that is not a dummy and not owned, or null when there is none.
  StoreProduct* GetRandomLockedProduct(StoreProductType type) const;
  StoreProduct* GetRandomLockedProduct() const;

 private:
  StoreProduct* RandomLocked(const StoreProductType* type) const;

  std::vector<std::shared_ptr<StoreProduct>> products_;
  int characterSkinPrice_;
  int environmentSkinPrice_;
  int coinsForAdsAmount_;
};

}  // namespace Tarnwick
