// Products of the skin store: the base every catalogue entry shares, and its enumerations.
#pragma once
#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "src/common/Types.h"

namespace Tarnwick {

// The store screen uses the value as an index into its page counts per type, so the values have to
// stay consecutive from 0.
enum class StoreProductType { CharacterSkin = 0, EnvironmentSkin = 1 };
// The value is the page's position in the strip: the screen casts its loop index to this type, so
// Page2 is drawn one page width after Page1.
enum class StorePageName { Page1 = 0, Page2 = 1 };
// Dummy products are placeholders that are never sold.
enum class BehaviourType { Default = 0, Dummy = 1 };

// Holds one catalogue entry as a Fields value and leaves the ownership rules to subclasses: the
// defaults below describe a product that is available but locked and that Unlock does not change.
// shared_from_this works only on a product already owned by a shared_ptr.
class StoreProduct : public std::enable_shared_from_this<StoreProduct> {
 public:
  struct SpecialField {
    std::string name;
    std::string value;
  };

  // Sprites are named by their asset key; the store screen resolves them.
  struct Fields {
    int id = 0;
    std::string productName;
    std::string unlockedIcon;
    std::string lockedIcon;
    std::string previewSprite;
    Color storeBackgroundColor{1, 1, 1, 1};
    StorePageName page = StorePageName::Page1;
    StoreProductType type = StoreProductType::CharacterSkin;
    BehaviourType behaviourType = BehaviourType::Default;
    bool isDefault = false;
    // SetSpecialFieldValue keeps one pair per name; in a list passed in with duplicates, the first
    // pair wins.
    std::vector<SpecialField> specialFields;
  };

  explicit StoreProduct(Fields fields) : f_(std::move(fields)) {}
  virtual ~StoreProduct() = default;
  StoreProduct(const StoreProduct&) = delete;
  StoreProduct& operator=(const StoreProduct&) = delete;

  int ID() const { return f_.id; }
  const std::string& ProductName() const { return f_.productName; }
  const std::string& UnlockedIcon() const { return f_.unlockedIcon; }
  const std::string& LockedIcon() const { return f_.lockedIcon; }
  const std::string& PreviewSprite() const { return f_.previewSprite; }
  const Color& StoreBackgroundColor() const { return f_.storeBackgroundColor; }
  StorePageName Page() const { return f_.page; }
  bool IsDefault() const { return f_.isDefault; }
  StoreProductType Type() const { return f_.type; }
  void SetType(StoreProductType type) { f_.type = type; }
  BehaviourType Behaviour() const { return f_.behaviourType; }
  void SetBehaviourType(BehaviourType behaviour) { f_.behaviourType = behaviour; }
  const std::vector<SpecialField>& SpecialFields() const { return f_.specialFields; }

  virtual void Init() {}
  virtual bool IsAvailable() const { return true; }
  virtual bool IsUnlocked() const { return false; }
  virtual bool CanBeUnlocked() const { return false; }
  virtual void Unlock() {}

  void SetSpecialFieldValue(std::string_view name, std::string value);
  // The pair's value, or defaultValue when the pair is missing or empty.
  std::string GetSpecialFieldValue(std::string_view name, std::string defaultValue = {}) const;
  // The same converted to a number; a value that is not one is logged and gives defaultValue.
  template <class T>
    requires std::is_arithmetic_v<T>
  T GetSpecialFieldValue(std::string_view name, T defaultValue) const;

 private:
  // The pointer aims into the vector, so it must not be kept across a SetSpecialFieldValue call,
  // which may append and move the pairs.
  const SpecialField* FindSpecialField(std::string_view name) const;
  void LogBadSpecialField(std::string_view name, const std::string& value) const;

  Fields f_;
};

// Reads the text through the string overload, so a missing and an empty pair both give
// defaultValue without a warning. For int, "12" gives 12, while "12px", " 12" and a number too
// large for int are logged and give defaultValue.
template <class T>
  requires std::is_arithmetic_v<T>
T StoreProduct::GetSpecialFieldValue(std::string_view name, T defaultValue) const {
  const std::string text = GetSpecialFieldValue(name, std::string());
  if (text.empty()) return defaultValue;
  // std::from_chars has no bool form, so the words are matched here; other text, even "1", is
  // logged.
  if constexpr (std::is_same_v<T, bool>) {
    if (text == "True" || text == "true") return true;
    if (text == "False" || text == "false") return false;
  } else {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: from_chars reports success on "12px" after reading 12, and only the
    // end pointer shows the rest.
    if (error == std::errc() && end == text.data() + text.size()) return value;
  }
  LogBadSpecialField(name, text);
  return defaultValue;
}

}  // namespace Tarnwick
