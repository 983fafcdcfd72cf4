/*
 * Keeps a product's named string pairs: lookups scan the list in order and take the first match,
 * while a write replaces a found value in place or appends a new pair.
 */
#include "src/store/StoreProduct.h"

#include "engine/Log.h"

namespace Tarnwick {

const StoreProduct::SpecialField* StoreProduct::FindSpecialField(std::string_view name) const {
  for (const SpecialField& field : f_.specialFields)
    if (field.name == name) return &field;
  return nullptr;
}

void StoreProduct::SetSpecialFieldValue(std::string_view name, std::string value) {
  for (SpecialField& field : f_.specialFields) {
    if (field.name == name) {
      field.value = std::move(value);
      return;
    }
  }
  f_.specialFields.push_back({std::string(name), std::move(value)});
}

std::string StoreProduct::GetSpecialFieldValue(std::string_view name, std::string defaultValue) const {
  const SpecialField* field = FindSpecialField(name);
  // A stored empty value counts as missing, so setting a field to "" makes later reads return
  // defaultValue.
  return (field && !field->value.empty()) ? field->value : defaultValue;
}

void StoreProduct::LogBadSpecialField(std::string_view name, const std::string& value) const {
  engine::Log::Warning("[Store Database]: product " + std::to_string(f_.id) + " special field " + std::string(name) +
                       " = \"" + value + "\" is not of the asked type; using the default");
}

}  // namespace Tarnwick
