/*
 * Keeps a fixed set of typed settings in memory, in front of the device's key-value store.
 * ParseAsset turns the JSON asset into one list of records per type, plus one info per key that
 * names the type and the position in that type's list. Init copies this, lets Load put stored
 * values over the defaults, and places the copy in a single class-wide slot. The static getters
 * read that copy alone, while the setters change it and then write the store, so Init has to come
 * before them; GetIntIfLoaded and SetIntIfLoaded tolerate its absence.
 */
#include "src/common/PrefsSettings.h"

#include <array>
#include <cctype>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Reset.h"
#include "src/common/DataFile.h"

namespace Tarnwick {

namespace {

using Key = PrefsSettings::Key;
using FieldType = PrefsSettings::FieldType;

// Indexed by the numeric value of Key, so the order must follow that enum. The names also form the
// store keys and are matched against the asset, so a renamed entry no longer finds the value
// stored under its old name.
constexpr std::array<const char*, PrefsSettings::kKeyCount> kKeyNames = {
    "Vibration", "Volume", "CurrentLevelID", "ActualLevelID", "CarSkinID",
    "EnvironmentSkinID", "CoinsCountID", "KeysCountID", "LastKeyPickedLevelID",
};
// Indexed by FieldType. ParseAsset also goes the other way and casts the position of a matching
// name to the enum, so a changed order would give settings the wrong type.
constexpr std::array<const char*, 7> kTypeNames = {"Bool", "Float", "Int", "Long", "String", "DateTime", "Double"};

// A function-local static is built on first use, so callers do not depend on the order in which
// namespace-scope objects are initialised.
std::unique_ptr<PrefsSettings>& LoadedInstance() {
  static std::unique_ptr<PrefsSettings> instance;
  return instance;
}

// Class-wide state goes back to "never loaded" with every engine reset.
const engine::ResetHook kResetHook{[] { LoadedInstance().reset(); }};

// The result is a view into the caller's text, which must outlive it. The casts matter for bytes
// from 0x80 up: they are negative where char is signed, and std::isspace is undefined for such
// values.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Case and surrounding blanks are ignored, so " TRUE " reads as true. Other spellings such as "1"
// or "yes" give no value, and LoadText then uses the default.
std::optional<bool> ParseBool(std::string_view text) {
  text = Trim(text);
  if (EqualsNoCase(text, "True")) return true;
  if (EqualsNoCase(text, "False")) return false;
  return std::nullopt;
}

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  text = Trim(text);
  // std::from_chars takes a minus sign but no leading plus, so the plus is dropped here and "+5"
  // reads as 5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up: "12abc" stops at the "a" and is refused. A number too large
  // for T is refused through ec.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Without a precision argument std::to_chars writes the shortest text that reads back to the same
// value, so a double survives the trip through the store exactly. Neither it nor std::from_chars
// depends on the locale, so the decimal point stays a point.
template <class T>
std::string NumberText(T value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// Called once StoredAs has found a text entry. Text that does not parse changes only the record in
// memory, which takes its default; the store is not written.
template <class T>
void LoadText(PrefsSettings::Setting<T>& record, const std::string& prefsKey, std::optional<T> (*parse)(std::string_view),
              const char* typeName) {
  const std::string text = engine::Prefs::GetString(prefsKey);
  if (auto value = parse(text)) {
    record.value = *value;
    return;
  }
  engine::Log::Warning("PrefsSettings: " + prefsKey + " holds \"" + text + "\", which is not a " + typeName +
                       "; the default is used");
  record.value = record.defaultValue;
}

// Whether the device store holds prefsKey in the form of `type`. An entry of another type (a
// hand-edited or foreign file) is reported with the file; the setting then reads its default and
// the entry stays in the file until the setting is written.
bool StoredAs(const std::string& prefsKey, PrefsSettings::FieldType type) {
  using Entry = engine::Prefs::EntryType;
  const Entry found = engine::Prefs::TypeOf(prefsKey);
  // A setting that was never written has no entry; that is an ordinary state, so it gives the
  // default without a warning.
  if (found == Entry::None) return false;
  // Int and Float have entry types of their own and the other five types are kept as text, so a
  // Bool found as an int entry counts as a mismatch.
  const Entry wanted = type == PrefsSettings::FieldType::Int     ? Entry::Int
                       : type == PrefsSettings::FieldType::Float ? Entry::Float
                                                                 : Entry::Text;
  if (found == wanted) return true;
  auto name = [](Entry e) { return e == Entry::Int ? "an int" : e == Entry::Float ? "a float" : "a text"; };
  engine::Log::Warning("PrefsSettings: " + engine::Prefs::FilePath().string() + ": " + prefsKey + " holds " +
                       name(found) + " entry where " + name(wanted) +
                       " entry is stored; the default is used and the entry is kept until the setting changes");
  return false;
}

[[noreturn]] void AssetFail(std::string_view source, const std::string& what) {
  FailDataFile(source, what);
}

}  // namespace

PrefsSettings::TypeError::TypeError() : std::logic_error("Incorrect settings type") {}

// Refuses a container that the other methods could not index blindly. They take the info at
// position key without searching, so info i must belong to key i.
PrefsSettings::PrefsSettings(SettingsContainer settings) : settings_(std::move(settings)) {
  if (settings_.settingInfos.size() != kKeyCount)
    throw std::invalid_argument("PrefsSettings: expected " + std::to_string(kKeyCount) + " setting infos, got " +
                                std::to_string(settings_.settingInfos.size()));
  for (int i = 0; i < kKeyCount; ++i) {
    const SettingInfo& info = settings_.settingInfos[static_cast<size_t>(i)];
    if (static_cast<int>(info.key) != i)
      throw std::invalid_argument("PrefsSettings: setting info " + std::to_string(i) + " is not for key " + kKeyNames[i]);
    size_t count = 0;
    switch (info.fieldType) {
      case FieldType::Bool: count = settings_.boolSettings.size(); break;
      case FieldType::Float: count = settings_.floatSettings.size(); break;
      case FieldType::Int: count = settings_.intSettings.size(); break;
      case FieldType::Long: count = settings_.longSettings.size(); break;
      case FieldType::String: count = settings_.stringSettings.size(); break;
      case FieldType::DateTime: count = settings_.dateTimeSettings.size(); break;
      case FieldType::Double: count = settings_.doubleSettings.size(); break;
      default: throw std::invalid_argument(std::string("PrefsSettings: key ") + kKeyNames[i] + " has an unknown type");
    }
    // This bound is what lets Load, the getters and the setters use unchecked indexing into the
    // record lists. An empty list has count 0 and so refuses index 0 as well.
    if (info.index < 0 || static_cast<size_t>(info.index) >= count)
      throw std::invalid_argument(std::string("PrefsSettings: key ") + kKeyNames[i] + " points past its value records");
  }
}

// A value outside the enum gives "?" instead of reading past the table, so the name can be used in
// messages about a bad key.
const char* PrefsSettings::KeyName(Key key) {
  const int i = static_cast<int>(key);
  return i >= 0 && i < kKeyCount ? kKeyNames[static_cast<size_t>(i)] : "?";
}

const char* PrefsSettings::FieldTypeName(FieldType type) {
  const int i = static_cast<int>(type);
  return i >= 0 && i < static_cast<int>(kTypeNames.size()) ? kTypeNames[static_cast<size_t>(i)] : "?";
}

// Volume, for example, is stored as "settings_Volume". Changing the prefix would leave existing
// entries unread.
std::string PrefsSettings::PrefsKey(Key key) { return std::string("settings_") + KeyName(key); }

// This object stays an unchanged template. The copy is loaded before it takes the slot, so an
// exception from Load leaves the earlier instance in place. Calling Init again reads the store
// afresh and destroys the previous instance, along with what references into it pointed at.
void PrefsSettings::Init() const {
  auto instance = std::make_unique<PrefsSettings>(*this);
  instance->Load();
  LoadedInstance() = std::move(instance);
}

bool PrefsSettings::IsLoaded() { return LoadedInstance() != nullptr; }

// The 0 stands in for a missing instance only; once loaded, a key that is not an Int still throws
// TypeError.
int32_t PrefsSettings::GetIntIfLoaded(Key key) { return IsLoaded() ? GetInt(key) : 0; }

// Before Init the value is dropped with a logged error, and neither memory nor the store changes.
void PrefsSettings::SetIntIfLoaded(Key key, int32_t value) {
  if (!IsLoaded()) {
    engine::Log::Error(std::string("No settings store loaded; ") + KeyName(key) + " is not saved");
    return;
  }
  SetInt(key, value);
}

void PrefsSettings::Load() {
  for (int i = 0; i < kKeyCount; ++i) {
    const Key key = static_cast<Key>(i);
    const SettingInfo& info = settings_.settingInfos[static_cast<size_t>(i)];
    const std::string prefsKey = PrefsKey(key);
    // Asked once per key before the switch, because the typed reads below are made only on an
    // entry of the matching form.
    const bool stored = StoredAs(prefsKey, info.fieldType);
    const auto index = static_cast<size_t>(info.index);
    switch (info.fieldType) {
      case FieldType::Bool: {
        auto& r = settings_.boolSettings[index];
        if (stored) LoadText<bool>(r, prefsKey, &ParseBool, "Bool"); else r.value = r.defaultValue;
        break;
      }
      case FieldType::Float: {
        auto& r = settings_.floatSettings[index];
        r.value = stored ? engine::Prefs::GetFloat(prefsKey, r.defaultValue) : r.defaultValue;
        break;
      }
      case FieldType::Int: {
        auto& r = settings_.intSettings[index];
        r.value = stored ? engine::Prefs::GetInt(prefsKey, r.defaultValue) : r.defaultValue;
        break;
      }
      case FieldType::Long: {
        auto& r = settings_.longSettings[index];
        if (stored) LoadText<int64_t>(r, prefsKey, &ParseNumber<int64_t>, "Long"); else r.value = r.defaultValue;
        break;
      }
      case FieldType::String: {
        auto& r = settings_.stringSettings[index];
        r.value = stored ? engine::Prefs::GetString(prefsKey, r.defaultValue) : r.defaultValue;
        break;
      }
      // The text is taken over as it stands; GetDateTime parses it at each read and reports it
      // there if it is malformed.
      case FieldType::DateTime: {
        auto& r = settings_.dateTimeSettings[index];
        r.value = stored ? engine::Prefs::GetString(prefsKey, r.defaultValue) : r.defaultValue;
        break;
      }
      case FieldType::Double: {
        auto& r = settings_.doubleSettings[index];
        if (stored) LoadText<double>(r, prefsKey, &ParseNumber<double>, "Double"); else r.value = r.defaultValue;
        break;
      }
    }
  }
}

// Throws instead of handing out defaults, so a setting used too early shows up at once.
PrefsSettings& PrefsSettings::Loaded() {
  auto& instance = LoadedInstance();
  if (!instance) throw std::logic_error("PrefsSettings: a setting was used before PrefsSettings::Init");
  return *instance;
}

// The reference points into the loaded instance and is valid until the next Init or engine reset.
const PrefsSettings::SettingInfo& PrefsSettings::GetSettingInfo(Key key) {
  const int i = static_cast<int>(key);
  if (i < 0 || i >= kKeyCount) throw std::out_of_range("PrefsSettings: no key " + std::to_string(i));
  return Loaded().settings_.settingInfos[static_cast<size_t>(i)];
}

// Guards the step from key to record. Positions count separately in each list, so the first Bool
// and the first Int both have index 0, and without this check GetInt on a Bool key would return
// another setting's value.
const PrefsSettings::SettingInfo& PrefsSettings::Checked(Key key, FieldType type) {
  const SettingInfo& info = GetSettingInfo(key);
  if (info.fieldType != type) throw TypeError();
  return info;
}

// Asks the device store and not the loaded copy, so it needs no Init. A setting running on its
// default without an entry gives false.
bool PrefsSettings::HasKey(Key key) { return engine::Prefs::HasKey(PrefsKey(key)); }

bool PrefsSettings::GetBool(Key key) {
  return Loaded().settings_.boolSettings[static_cast<size_t>(Checked(key, FieldType::Bool).index)].value;
}
float PrefsSettings::GetFloat(Key key) {
  return Loaded().settings_.floatSettings[static_cast<size_t>(Checked(key, FieldType::Float).index)].value;
}
int32_t PrefsSettings::GetInt(Key key) {
  return Loaded().settings_.intSettings[static_cast<size_t>(Checked(key, FieldType::Int).index)].value;
}
int64_t PrefsSettings::GetLong(Key key) {
  return Loaded().settings_.longSettings[static_cast<size_t>(Checked(key, FieldType::Long).index)].value;
}
std::string PrefsSettings::GetString(Key key) {
  return Loaded().settings_.stringSettings[static_cast<size_t>(Checked(key, FieldType::String).index)].value;
}
double PrefsSettings::GetDouble(Key key) {
  return Loaded().settings_.doubleSettings[static_cast<size_t>(Checked(key, FieldType::Double).index)].value;
}

// Text that does not parse gives the clock's epoch, 1970-01-01 00:00:00, because ParseDateTime
// leaves its output alone on failure. The warning is repeated at each such read.
PrefsSettings::DateTime PrefsSettings::GetDateTime(Key key) {
  const std::string& text =
      Loaded().settings_.dateTimeSettings[static_cast<size_t>(Checked(key, FieldType::DateTime).index)].value;
  DateTime value{};
  if (!ParseDateTime(text, value))
    engine::Log::Warning("PrefsSettings: " + PrefsKey(key) + " holds \"" + text + "\", which is not a date and time");
  return value;
}

// Loaded and Checked throw before anything is assigned, so a wrong key or type leaves both memory
// and store untouched; the other setters work the same way. The two words written are ones that
// ParseBool accepts.
void PrefsSettings::SetBool(Key key, bool value) {
  Loaded().settings_.boolSettings[static_cast<size_t>(Checked(key, FieldType::Bool).index)].value = value;
  engine::Prefs::SetString(PrefsKey(key), value ? "True" : "False");
}
void PrefsSettings::SetFloat(Key key, float value) {
  Loaded().settings_.floatSettings[static_cast<size_t>(Checked(key, FieldType::Float).index)].value = value;
  engine::Prefs::SetFloat(PrefsKey(key), value);
}
void PrefsSettings::SetInt(Key key, int32_t value) {
  Loaded().settings_.intSettings[static_cast<size_t>(Checked(key, FieldType::Int).index)].value = value;
  engine::Prefs::SetInt(PrefsKey(key), value);
}
// Written as decimal text, the form StoredAs expects for a Long; a value such as 5000000000 would
// not fit a 32-bit int.
void PrefsSettings::SetLong(Key key, int64_t value) {
  Loaded().settings_.longSettings[static_cast<size_t>(Checked(key, FieldType::Long).index)].value = value;
  engine::Prefs::SetString(PrefsKey(key), NumberText(value));
}
void PrefsSettings::SetString(Key key, std::string_view value) {
  Loaded().settings_.stringSettings[static_cast<size_t>(Checked(key, FieldType::String).index)].value = std::string(value);
  engine::Prefs::SetString(PrefsKey(key), value);
}
void PrefsSettings::SetDouble(Key key, double value) {
  Loaded().settings_.doubleSettings[static_cast<size_t>(Checked(key, FieldType::Double).index)].value = value;
  engine::Prefs::SetString(PrefsKey(key), NumberText(value));
}
// Goes through the text overload, so the record and the store receive the same string in the form
// ParseDateTime reads.
void PrefsSettings::SetDateTime(Key key, DateTime value) { SetDateTime(key, FormatDateTime(value)); }
void PrefsSettings::SetDateTime(Key key, std::string_view text) {
  Loaded().settings_.dateTimeSettings[static_cast<size_t>(Checked(key, FieldType::DateTime).index)].value = std::string(text);
  engine::Prefs::SetString(PrefsKey(key), text);
}

std::string PrefsSettings::FormatDateTime(DateTime value) {
  using namespace std::chrono;
  // Rounding down, not toward zero, keeps the time of day from going negative before 1970: one
  // second before the epoch becomes 1969-12-31 with 23:59:59 left over, not 1970-01-01 with minus
  // one second.
  const sys_days day = floor<days>(value);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> time{value - day};
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  return buffer;
}

// Accepts one date and time with optional blanks around it, and writes `out` only on success,
// which GetDateTime relies on.
bool PrefsSettings::ParseDateTime(std::string_view text, DateTime& out) {
  using namespace std::chrono;
  const std::string s(Trim(text));
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0, used = 0;
  // %n stores how many characters were consumed and is not counted among the six conversions.
  // Comparing it with the length refuses trailing text, as in "2024-01-02 03:04:05Z".
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &se, &used) != 6 ||
      static_cast<size_t>(used) != s.size())
    return false;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // ok() knows the length of each month and leap years, so 2024-02-29 passes and 2023-02-29 fails.
  // Month and day are also tested as ints, because the casts above do not preserve a negative
  // number. A seconds value of 60 is refused.
  if (mo < 1 || d < 1 || !ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59) return false;
  out = sys_days{ymd} + hours{h} + minutes{mi} + seconds{se};
  return true;
}

// ---- the settings asset ----------------------------------------------------------------------

std::unique_ptr<PrefsSettings> PrefsSettings::LoadAsset(const std::filesystem::path& file) {
  return ParseAsset(ReadJsonFile(file), file.string());
}

// Works in two passes. The first files the entries by key name, so the asset may list them in any
// order; the second walks the keys in enum order and builds the infos in the order the constructor
// demands. An unknown, repeated or undeclared key ends in a DataFileError.
std::unique_ptr<PrefsSettings> PrefsSettings::ParseAsset(const nlohmann::json& document, std::string_view source) {
  if (!document.is_object() || !document.contains("settings") || !document["settings"].is_array())
    AssetFail(source, "settings: expected an array of {\"key\", \"type\", \"default\"}");
  const auto& entries = document["settings"];

  // A null slot means the key has not been seen: the first pass uses that to detect duplicates,
  // the second to detect missing keys. The pointers refer to elements inside `document`.
  std::array<const nlohmann::json*, kKeyCount> byKey{};
  // Keeps each entry's place in the asset, such as "settings[3] (Volume)", so that errors found in
  // key order still point at the right entry.
  std::array<std::string, kKeyCount> where{};
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    const std::string at = "settings[" + std::to_string(i) + "]";
    if (!e.is_object()) AssetFail(source, at + ": expected an object");
    if (!e.contains("key") || !e["key"].is_string()) AssetFail(source, at + ".key: expected a key name");
    const std::string name = e["key"].get<std::string>();
    int k = 0;
    while (k < kKeyCount && name != kKeyNames[static_cast<size_t>(k)]) ++k;
    if (k == kKeyCount) AssetFail(source, at + ".key: unknown key \"" + name + "\"");
    if (byKey[static_cast<size_t>(k)]) AssetFail(source, at + " (" + name + "): declared twice");
    byKey[static_cast<size_t>(k)] = &e;
    where[static_cast<size_t>(k)] = at + " (" + name + ")";
  }

  SettingsContainer c;
  for (int k = 0; k < kKeyCount; ++k) {
    const auto* e = byKey[static_cast<size_t>(k)];
    if (!e) AssetFail(source, std::string("settings: key ") + kKeyNames[static_cast<size_t>(k)] + " is not declared");
    const std::string& at = where[static_cast<size_t>(k)];
    if (!e->contains("type") || !(*e)["type"].is_string()) AssetFail(source, at + ".type: expected a type name");
    const std::string typeName = (*e)["type"].get<std::string>();
    int t = 0;
    while (t < static_cast<int>(kTypeNames.size()) && typeName != kTypeNames[static_cast<size_t>(t)]) ++t;
    if (t == static_cast<int>(kTypeNames.size())) AssetFail(source, at + ".type: unknown type \"" + typeName + "\"");
    if (!e->contains("default")) AssetFail(source, at + ".default: missing");
    const auto& def = (*e)["default"];
    const auto type = static_cast<FieldType>(t);
    const std::string bad = at + ".default: expected a " + typeName + " value";
    int index = 0;
    // The index is the list's size before the push: the first Bool gets 0 and the next Bool 1,
    // however many settings of other types lie between. Current value and default start out equal.
    auto add = [&index](auto& records, auto value) {
      index = static_cast<int>(records.size());
      records.push_back({value, value});
    };
    switch (type) {
      case FieldType::Bool:
        if (!def.is_boolean()) AssetFail(source, bad);
        add(c.boolSettings, def.get<bool>());
        break;
      case FieldType::Float:
        // The negated comparison also refuses a NaN, for which <= is false. 1e39 is a valid double
        // but lies beyond the largest float, about 3.4e38, so it is refused before the narrowing
        // conversion.
        if (!def.is_number() || !(std::abs(def.get<double>()) <= std::numeric_limits<float>::max())) AssetFail(source, bad);
        add(c.floatSettings, def.get<float>());
        break;
      case FieldType::Int:
        // The JSON library keeps non-negative integers from parsed text as unsigned, so these are
        // compared as unsigned. Read as int64_t, 18446744073709551615 would turn into -1 and pass
        // the range test. 2147483647 is accepted and 2147483648 refused; 5.0 is refused too, as it
        // is held as a float.
        if (!def.is_number_integer() ||
            (def.is_number_unsigned() ? def.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                                      : (def.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                                         def.get<int64_t>() > std::numeric_limits<int32_t>::max())))
          AssetFail(source, bad);
        add(c.intSettings, def.get<int32_t>());
        break;
      case FieldType::Long:
        // Only the unsigned form can exceed the range here, since a signed one is already held as
        // int64_t: 9223372036854775808 is refused.
        if (!def.is_number_integer() ||
            (def.is_number_unsigned() && def.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())))
          AssetFail(source, bad);
        add(c.longSettings, def.get<int64_t>());
        break;
      case FieldType::String:
        if (!def.is_string()) AssetFail(source, bad);
        add(c.stringSettings, def.get<std::string>());
        break;
      case FieldType::DateTime: {
        DateTime parsed{};
        // The parsed value is used for the check alone. The record keeps the text, which
        // GetDateTime can then parse if the default is in use.
        if (!def.is_string() || !ParseDateTime(def.get<std::string>(), parsed)) AssetFail(source, bad + " (\"YYYY-MM-DD hh:mm:ss\")");
        add(c.dateTimeSettings, def.get<std::string>());
        break;
      }
      case FieldType::Double:
        // Whole numbers count as numbers too, so a default of 1 becomes 1.0.
        if (!def.is_number()) AssetFail(source, bad);
        add(c.doubleSettings, def.get<double>());
        break;
    }
    // Pushed once per key in ascending order, so the info for key k lands at position k.
    c.settingInfos.push_back({static_cast<Key>(k), type, index});
  }
  return std::make_unique<PrefsSettings>(std::move(c));
}

}  // namespace Tarnwick
