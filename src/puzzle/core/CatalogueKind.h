// What a car kind and an obstacle kind share: the key levels name them by, the index of their
// template inside the selected skin, the footprint, and the catalogue entry as authored.
#pragma once
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "src/puzzle/core/FieldElement.h"

namespace Tarnwick {

class CatalogueKind {
 public:
  CatalogueKind() = default;
  CatalogueKind(std::string key, int shopIndex, FieldElement fieldElement, nlohmann::json extra = {})
      : key_(std::move(key)), shopIndex_(shopIndex), fieldElement_(std::move(fieldElement)), extra_(std::move(extra)) {}

  const std::string& Key() const { return key_; }
  int ShopIndex() const { return shopIndex_; }
  const FieldElement& GetFieldElement() const { return fieldElement_; }
  GridCell Size() const { return fieldElement_.Size(); }
  // The whole catalogue entry as the asset holds it, fields this class does not know included
  // (an obstacle's "movement", for one), for the code that reads them.
  const nlohmann::json& extra() const { return extra_; }

 private:
  std::string key_;
  int shopIndex_ = 0;
  FieldElement fieldElement_;
  nlohmann::json extra_;
};

}  // namespace Tarnwick
