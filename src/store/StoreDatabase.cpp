// The catalogue asset (assets/store/store.json) is one JSON object:
//
//   "characterSkinPrice", "environmentSkinPrice", "coinsForAdsAmount"
//                         whole coins, >= 0 (all three required)
//   "products"            array, the catalogue order; each product an object with
//     "kind"              "CarSkin", "EnvironmentSkin" or "CommingSoon" (the class)
//     "id"                int, unique in the catalogue (the key of the save record)
//     "productName"       text
//     "unlockedIcon", "lockedIcon", "previewSprite"
//                         sprite asset keys (text, optional, default "")
//     "storeBackgroundColor"
//                         [r, g, b] or [r, g, b, a], each 0..1 (optional, default white)
//     "page"              0 (Page1) or 1 (Page2)
//     "isDefault"         bool (optional, default false): owned and selected on first launch
//     "specialFields"     optional array of {"name": text, "value": text}
//     "type"              CommingSoon only: 0 (CharacterSkin) or 1 (EnvironmentSkin); the skin
//                         kinds have their type by class
//     "movableTemplates"  CarSkin: array of object template keys, one per car kind
//     "bodyColors"        CarSkin: optional array of colours as above, the palette the cars of
//                         a lot are painted from in turn; without it (or empty) every car keeps
//                         its template's colour
//     "skinTemplate"      EnvironmentSkin: the environment's object template key
//     "obstacleTemplates" EnvironmentSkin: array of object template keys, one per obstacle kind
//
// Template keys are resolved when the asset is loaded, so an unknown key is reported with the
// product it belongs to instead of surfacing as a missing car in the middle of a level.
#include "src/store/StoreDatabase.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/BoundedFile.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "src/store/CarSkinProduct.h"
#include "src/store/CommingSoonProduct.h"
#include "src/store/EnvironmentSkinProduct.h"

namespace Tarnwick {

namespace {

using nlohmann::json;

constexpr std::string_view kNoDefaultSkins =
    "[Store Module]: No default skins was found. You probably need to add at least one. Default skins will be "
    "unlocked and selected on the first launch.";

// Reads fields of one JSON object, naming the asset and the entry in every error.
class Entry {
 public:
  // The value is held by reference, so the JSON must outlive the Entry; here each Entry lives only
  // while the catalogue is being read. An empty path marks the root object.
  Entry(const json& value, std::string source, std::string path)
      : value_(value), source_(std::move(source)), path_(std::move(path)) {
    // Checked once up front, so that a product written as 5 is reported as "products[2]: is not an
    // object" and not as a missing first field.
    if (!value_.is_object()) Fail("is not an object");
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw DataFileError(source_ + ": " + (path_.empty() ? "" : path_ + ": ") + what);
  }
  // The key may itself be a composed path: "bodyColors[1]" inside products[0] is reported as
  // "products[0].bodyColors[1]". For the root the key stands alone, since Path adds the dot only
  // after a non-empty path.
  [[noreturn]] void FailField(std::string_view key, const std::string& what) const {
    throw DataFileError(source_ + ": " + Path(key) + ": " + what);
  }
  std::string Path(std::string_view key) const { return (path_.empty() ? "" : path_ + ".") + std::string(key); }
  const std::string& Source() const { return source_; }

  // Null means the key is absent. A key written with the JSON value null is found, so it then
  // fails the type check of the reader instead of taking the default.
  const json* Find(std::string_view key) const {
    auto it = value_.find(key);
    return it == value_.end() ? nullptr : &*it;
  }
  const json& Required(std::string_view key) const {
    const json* field = Find(key);
    // FailField does not return, so the dereference below is reached only with a field that
    // exists.
    if (!field) FailField(key, "is missing");
    return *field;
  }

  // Reads a required whole number within minimum..maximum, both ends included. A literal such as
  // 1.0 is stored as a floating-point number and is refused, even though its value is whole.
  int Int(std::string_view key, int minimum, int maximum) const {
    const json& field = Required(key);
    if (!field.is_number_integer()) FailField(key, "is not a whole number");
    // Unsigned numbers past the signed 64-bit range would wrap round when read as signed.
    const bool inRange = field.is_number_unsigned()
                             ? field.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::max(maximum, 0)) &&
                                   static_cast<long long>(field.get<std::uint64_t>()) >= minimum
                             : field.get<long long>() >= minimum && field.get<long long>() <= maximum;
    // The parser stores literals without a minus sign as unsigned, so "page": 2 takes the unsigned
    // branch, fails 2 <= 1 and is reported as "2 is outside 0..1"; -1 takes the signed branch and
    // fails against the minimum.
    if (!inRange) {
      FailField(key, field.dump() + " is outside " + std::to_string(minimum) + ".." + std::to_string(maximum));
    }
    // The range check makes this narrowing lossless, because both bounds are ints themselves.
    return static_cast<int>(field.get<long long>());
  }
  // An absent optional field gives an empty string, but a field that is present must be text
  // whether or not it is required.
  std::string Text(std::string_view key, bool required) const {
    const json* field = required ? &Required(key) : Find(key);
    if (!field) return {};
    if (!field->is_string()) FailField(key, "is not text");
    return field->get<std::string>();
  }
  // Absent means false. Numbers and text are refused, so 1 or "true" does not pass for true.
  bool Bool(std::string_view key) const {
    const json* field = Find(key);
    if (!field) return false;
    if (!field->is_boolean()) FailField(key, "is not true or false");
    return field->get<bool>();
  }
  // The result refers into the asset and is not a copy, so it must not be used after the asset is
  // gone.
  const json& Array(std::string_view key) const {
    const json& field = Required(key);
    if (!field.is_array()) FailField(key, "is not an array");
    return field;
  }

 private:
  const json& value_;
  std::string source_;
  std::string path_;
};

// [r, g, b] or [r, g, b, a], each 0..1; `path` names it in an error.
Color ReadColor(const Entry& entry, const std::string& path, const json& field) {
  // The upper limit of four also keeps the loop below inside the channels array.
  if (!field.is_array() || field.size() < 3 || field.size() > 4) entry.FailField(path, "is not [r, g, b] or [r, g, b, a]");
  // Alpha starts at 1, so [0.5, 0, 0] becomes an opaque colour.
  float channels[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < field.size(); ++i) {
    const json& c = field[i];
    // The type has to be tested first: get<double>() on text would throw the JSON library's own
    // error, without the asset and path that FailField adds.
    if (!c.is_number() || c.get<double>() < 0 || c.get<double>() > 1) {
      entry.FailField(path, "channel " + std::to_string(i) + " is not a number in 0..1");
    }
    channels[i] = c.get<float>();
  }
  return {channels[0], channels[1], channels[2], channels[3]};
}

// A missing list and an empty one both end as a palette without colours; a single bad colour
// rejects the whole asset.
ColorPack ReadPalette(const Entry& entry) {
  const json* list = entry.Find("bodyColors");
  if (!list) return {};
  if (!list->is_array()) entry.FailField("bodyColors", "is not an array");
  std::vector<Color> colors;
  for (std::size_t i = 0; i < list->size(); ++i)
    colors.push_back(ReadColor(entry, "bodyColors[" + std::to_string(i) + "]", (*list)[i]));
  return ColorPack(std::move(colors));
}

std::vector<StoreProduct::SpecialField> ReadSpecialFields(const Entry& entry) {
  std::vector<StoreProduct::SpecialField> fields;
  const json* list = entry.Find("specialFields");
  if (!list) return fields;
  if (!list->is_array()) entry.FailField("specialFields", "is not an array");
  for (std::size_t i = 0; i < list->size(); ++i) {
    // Each element gets its own Entry with the full path, so an error reads like
    // "products[2].specialFields[0].value: is not text".
    const Entry field((*list)[i], entry.Source(), entry.Path("specialFields") + "[" + std::to_string(i) + "]");
    fields.push_back({field.Text("name", true), field.Text("value", true)});
  }
  return fields;
}

// Looks up one template key and returns a copy of the template, so the product does not depend on
// the resolver's pointer staying valid. `path` is passed apart from the key so that a list element
// can be named by its index.
engine::Template Resolve(const Entry& entry, const std::string& path, const json& key,
                         const StoreDatabase::TemplateResolver& resolver) {
  if (!key.is_string()) entry.FailField(path, "is not a template key");
  const std::string name = key.get<std::string>();
  // An empty resolver finds nothing, which makes every key an unknown template.
  const engine::Template* found = resolver ? resolver(name) : nullptr;
  if (!found) entry.FailField(path, "unknown object template \"" + name + "\"");
  return *found;
}

// Keeps the order of the array, so element i of the result belongs to key i. The array must be
// present but may be empty.
std::vector<engine::Template> ResolveList(const Entry& entry, std::string_view key,
                                          const StoreDatabase::TemplateResolver& resolver) {
  const json& keys = entry.Array(key);
  std::vector<engine::Template> templates;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    templates.push_back(Resolve(entry, std::string(key) + "[" + std::to_string(i) + "]", keys[i], resolver));
  }
  return templates;
}

// Reads the fields shared by all kinds first, then lets "kind" choose the class and the remaining
// fields. Any bad field throws, so a half-read product is never returned.
std::shared_ptr<StoreProduct> ReadProduct(const Entry& entry, const StoreDatabase::TemplateResolver& resolver) {
  StoreProduct::Fields fields;
  fields.id = entry.Int("id", INT32_MIN, INT32_MAX);
  fields.productName = entry.Text("productName", true);
  fields.unlockedIcon = entry.Text("unlockedIcon", false);
  fields.lockedIcon = entry.Text("lockedIcon", false);
  fields.previewSprite = entry.Text("previewSprite", false);
  if (const json* background = entry.Find("storeBackgroundColor"))
    fields.storeBackgroundColor = ReadColor(entry, "storeBackgroundColor", *background);
  // The range check comes before the cast, so the enum can hold only Page1 or Page2.
  fields.page = static_cast<StorePageName>(entry.Int("page", 0, 1));
  fields.isDefault = entry.Bool("isDefault");
  fields.specialFields = ReadSpecialFields(entry);

  const std::string kind = entry.Text("kind", true);
  if (kind == "CarSkin") {
    // The other arguments read from the entry and not from `fields`, so the unspecified order in
    // which arguments are evaluated does no harm.
    return std::make_shared<CarSkinProduct>(std::move(fields), ResolveList(entry, "movableTemplates", resolver),
                                            ReadPalette(entry));
  }
  if (kind == "EnvironmentSkin") {
    // Resolved in a statement of its own, so a bad skinTemplate is reported before any bad
    // obstacle template.
    engine::Template skin = Resolve(entry, "skinTemplate", entry.Required("skinTemplate"), resolver);
    return std::make_shared<EnvironmentSkinProduct>(std::move(fields), std::move(skin),
                                                    ResolveList(entry, "obstacleTemplates", resolver));
  }
  if (kind == "CommingSoon") {
    // Only this kind reads "type" from the asset; for the two skin kinds the key is ignored.
    fields.type = static_cast<StoreProductType>(entry.Int("type", 0, 1));
    return std::make_shared<CommingSoonProduct>(std::move(fields));
  }
  entry.FailField("kind", "unknown product kind \"" + kind + "\" (CarSkin, EnvironmentSkin or CommingSoon)");
}

}  // namespace

// Stores its arguments unchecked. The rules on prices, unique ids and a non-empty list are
// enforced in FromJson, so a caller that constructs a catalogue directly must keep them itself.
StoreDatabase::StoreDatabase(std::vector<std::shared_ptr<StoreProduct>> products, int characterSkinPrice,
                             int environmentSkinPrice, int coinsForAdsAmount)
    : products_(std::move(products)),
      characterSkinPrice_(characterSkinPrice),
      environmentSkinPrice_(environmentSkinPrice),
      coinsForAdsAmount_(coinsForAdsAmount) {}

// Reads prices first, then products in order, and stops at the first error. The database is built
// only after every product has passed.
std::shared_ptr<StoreDatabase> StoreDatabase::FromJson(const json& asset, const std::string& source,
                                                       const TemplateResolver& resolver) {
  const Entry root(asset, source, "");
  const int characterSkinPrice = root.Int("characterSkinPrice", 0, INT32_MAX);
  const int environmentSkinPrice = root.Int("environmentSkinPrice", 0, INT32_MAX);
  const int coinsForAdsAmount = root.Int("coinsForAdsAmount", 0, INT32_MAX);
  const json& list = root.Array("products");
  // StoreController::GetProduct answers an unknown id with the first product, which requires that
  // there is one.
  if (list.empty()) root.FailField("products", "is empty; the store needs at least one product");

  std::vector<std::shared_ptr<StoreProduct>> products;
  std::set<int> ids;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Entry entry(list[i], source, "products[" + std::to_string(i) + "]");
    auto product = ReadProduct(entry, resolver);
    // insert reports false when the id is already in the set. With ids 1, 2, 1 the error names the
    // later entry: "products[2].id: 1 is used twice".
    if (!ids.insert(product->ID()).second) entry.FailField("id", std::to_string(product->ID()) + " is used twice");
    products.push_back(std::move(product));
  }
  return std::make_shared<StoreDatabase>(std::move(products), characterSkinPrice, environmentSkinPrice,
                                         coinsForAdsAmount);
}

std::shared_ptr<StoreDatabase> StoreDatabase::LoadFile(const std::string& path, std::string* error,
                                                       const TemplateResolver& resolver) {
  // Every failure leaves through here, so a null result always comes with its reason, provided the
  // caller passed somewhere to put it.
  auto fail = [&](const std::string& message) -> std::shared_ptr<StoreDatabase> {
    if (error) *error = message;
    return nullptr;
  };
  json document;
  const engine::FileReadResult read = engine::ReadJsonFile(path, {}, document);
  // A missing file gets a message of its own; other read failures pass on the reader's text.
  if (read.status == engine::FileStatus::Missing) return fail(path + ": cannot open the store catalogue");
  if (!read.ok()) return fail(read.error);
  try {
    return FromJson(document, path, resolver);
  } catch (const DataFileError& e) {
    return fail(e.what());
  }
}

std::string StoreDatabase::MissingDefaults() const {
  bool car = false, environment = false;
  for (auto& product : products_) {
    // A default product that cannot be unlocked does not count, as a first launch could not own
    // and select it. The assignment below sets the flag of the product's type.
    if (!product->IsDefault() || !product->CanBeUnlocked()) continue;
    (product->Type() == StoreProductType::CharacterSkin ? car : environment) = true;
  }
  if (car && environment) return {};
  // Names just the missing side: with a default environment but no default car it gives "no
  // default car skin".
  return std::string("no default ") + (car ? "environment" : environment ? "car" : "car or environment") +
         " skin (\"isDefault\": true)";
}

std::shared_ptr<StoreDatabase> StoreDatabase::LoadFileOrFallback(const std::string& path, const json& fallback,
                                                                 const UsableCheck& usable,
                                                                 const TemplateResolver& resolver) {
  std::string error;
  std::shared_ptr<StoreDatabase> database = LoadFile(path, &error, resolver);
  if (database) {
    std::string missing = database->MissingDefaults();
    // The caller's check runs only on a catalogue that has both defaults, so it may rely on them.
    if (missing.empty() && usable) missing = usable(*database);
    if (missing.empty()) return database;
    error = path + ": " + missing;
  }
  // `error` is filled on both ways here: by LoadFile when it returned null, or above when the
  // loaded catalogue was turned down.
  engine::Log::Error("[Store Module]: " + error + "; the store opens with its built-in catalogue");
  try {
    // The fallback goes through the same parser and resolver, so it can fail too; the caller must
    // be ready for null.
    return FromJson(fallback, "built-in store catalogue", resolver);
  } catch (const DataFileError& e) {
    engine::Log::Error(std::string("[Store Module]: ") + e.what());
    return nullptr;
  }
}

void StoreDatabase::Init() {
  for (auto& product : products_) product->Init();
  engine::Log::Info("[Store Database]: Initialized!");
}

// Any type other than CharacterSkin is answered with the environment price, so a new product type
// needs a case here.
int StoreDatabase::GetProductPrice(StoreProductType type) const {
  return type == StoreProductType::CharacterSkin ? characterSkinPrice_ : environmentSkinPrice_;
}

// Goes by the default flag alone, without the type and CanBeUnlocked tests of MissingDefaults, so
// a non-empty list does not prove that both types have a default.
std::vector<int> StoreDatabase::GetDefaultSkinsIDs() const {
  std::vector<int> ids;
  for (auto& product : products_)
    if (product->IsDefault()) ids.push_back(product->ID());
  if (ids.empty()) engine::Log::Error(kNoDefaultSkins);
  return ids;
}

// The pointers are borrowed: they stay valid only while something, normally this database, owns
// the products. The other lookups that return StoreProduct pointers work the same way.
std::vector<StoreProduct*> StoreDatabase::GetProductsByPage(StorePageName page, StoreProductType type) const {
  std::vector<StoreProduct*> found;
  for (auto& product : products_)
    if (product->Page() == page && product->Type() == type) found.push_back(product.get());
  return found;
}

std::vector<StoreProduct*> StoreDatabase::GetAllProductsByPage(StorePageName page) const {
  std::vector<StoreProduct*> found;
  for (auto& product : products_)
    if (product->Page() == page) found.push_back(product.get());
  return found;
}

std::map<StorePageName, std::vector<StoreProduct*>> StoreDatabase::GetProductsByPageDictionary(
    StoreProductType type) const {
  std::map<StorePageName, std::vector<StoreProduct*>> pages;
  // Both pages get a key, with an empty list when nothing is on them. A new page value must be
  // added here and in GetPagesAmountPerProducts.
  for (StorePageName page : {StorePageName::Page1, StorePageName::Page2}) pages[page] = GetProductsByPage(page, type);
  return pages;
}

// With character products on both pages and environment products on Page1 only, the result is {2,
// 1}. Placeholders count as well, because the lookup filters by page and type alone.
std::vector<int> StoreDatabase::GetPagesAmountPerProducts() const {
  std::vector<int> amounts;
  for (StoreProductType type : {StoreProductType::CharacterSkin, StoreProductType::EnvironmentSkin}) {
    int pages = 0;
    for (StorePageName page : {StorePageName::Page1, StorePageName::Page2})
      if (!GetProductsByPage(page, type).empty()) ++pages;
    amounts.push_back(pages);
  }
  return amounts;
}

// Gathers the candidates first and draws once, so each has the same chance wherever it stands in
// the catalogue. A null type accepts both types.
StoreProduct* StoreDatabase::RandomLocked(const StoreProductType* type) const {
  std::vector<StoreProduct*> candidates;
  for (auto& product : products_) {
    if (product->Behaviour() == BehaviourType::Dummy || product->IsUnlocked()) continue;
    if (type && product->Type() != *type) continue;
    candidates.push_back(product.get());
  }
  // Without this return, an empty list would be indexed below once everything is owned.
  if (candidates.empty()) return nullptr;
  // The index is valid because the upper bound is exclusive: three candidates give 0, 1 or 2.
  return candidates[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
}

StoreProduct* StoreDatabase::GetRandomLockedProduct(StoreProductType type) const { return RandomLocked(&type); }

StoreProduct* StoreDatabase::GetRandomLockedProduct() const { return RandomLocked(nullptr); }

}  // namespace Tarnwick
