// The game's typed settings store: progress (levels, skins, coins) and sound settings. Each key
// has a declared type and default in the settings asset; values are loaded from the device
// preference store once, read from memory, and every write goes through to the device preference
// store at once under "settings_" + the key's name.
//
// Settings asset (assets/puzzle/settings.json), one entry per key, any order:
//   {"settings": [{"key": "Vibration", "type": "Bool", "default": true},
//                 {"key": "Volume", "type": "Float", "default": 1.0}, ...]}
// Types: Bool, Float, Int, Long, String, DateTime, Double. DateTime defaults are texts in the
// form "2024-05-17 13:45:00" (UTC).
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Tarnwick {

class PrefsSettings {
 public:
  enum class Key : int {
    Vibration = 0,
    Volume = 1,
    CurrentLevelID = 2,
    ActualLevelID = 3,
    CarSkinID = 4,
    EnvironmentSkinID = 5,
    CoinsCountID = 6,
    KeysCountID = 7,
    LastKeyPickedLevelID = 8,
  };
  static constexpr int kKeyCount = 9;

  enum class FieldType : int { Bool = 0, Float = 1, Int = 2, Long = 3, String = 4, DateTime = 5, Double = 6 };

  struct SettingInfo {
    Key key = Key::Vibration;
    FieldType fieldType = FieldType::Bool;
    int index = 0;  // position of the value record in the array of its type
  };

  template <class T>
  struct Setting {
    T defaultValue{};
    T value{};
  };

  struct SettingsContainer {
    std::vector<SettingInfo> settingInfos;  // one per key, at the key's number
    std::vector<Setting<bool>> boolSettings;
    std::vector<Setting<float>> floatSettings;
    std::vector<Setting<int32_t>> intSettings;
    std::vector<Setting<int64_t>> longSettings;
    std::vector<Setting<std::string>> stringSettings;
    std::vector<Setting<std::string>> dateTimeSettings;  // the text form of the date and time
    std::vector<Setting<double>> doubleSettings;
  };

  // A read or write whose type differs from the key's declared type. what() is
  // "Incorrect settings type".
  class TypeError : public std::logic_error {
   public:
    TypeError();
  };

  using DateTime = std::chrono::sys_seconds;

  // Throws std::invalid_argument when the container does not declare every key exactly once at
  // its number, or an index points outside its array.
  explicit PrefsSettings(SettingsContainer settings);

  // The settings asset; throws DataFileError naming the file and the entry.
  static std::unique_ptr<PrefsSettings> LoadAsset(const std::filesystem::path& file);
  static std::unique_ptr<PrefsSettings> ParseAsset(const nlohmann::json& json, std::string_view source);

  // Makes this asset the loaded instance (a copy of it is kept, so the asset may go) and loads
  // every value from the device preference store, defaults where it has no entry.
  void Init() const;
  static bool IsLoaded();
  // GetInt and SetInt for callers that may run before the settings are loaded (a scene opened on
  // its own, a test): 0 is read, and a write is logged and dropped.
  static int32_t GetIntIfLoaded(Key key);
  static void SetIntIfLoaded(Key key, int32_t value);

  static bool GetBool(Key key);
  static float GetFloat(Key key);
  static int32_t GetInt(Key key);
  static int64_t GetLong(Key key);
  static std::string GetString(Key key);
  static double GetDouble(Key key);
  // The stored text as a date and time; a text that does not parse is logged and gives the epoch.
  static DateTime GetDateTime(Key key);

  static void SetBool(Key key, bool value);
  static void SetFloat(Key key, float value);
  static void SetInt(Key key, int32_t value);
  static void SetLong(Key key, int64_t value);
  static void SetString(Key key, std::string_view value);
  static void SetDouble(Key key, double value);
  static void SetDateTime(Key key, DateTime value);
  static void SetDateTime(Key key, std::string_view text);

  // Whether the device preference store holds an entry for the key.
  static bool HasKey(Key key);
  static const SettingInfo& GetSettingInfo(Key key);

  static const char* KeyName(Key key);
  static const char* FieldTypeName(FieldType type);
  // "settings_" + the key's name.
  static std::string PrefsKey(Key key);

  static std::string FormatDateTime(DateTime value);
  static bool ParseDateTime(std::string_view text, DateTime& out);

  const SettingsContainer& Settings() const { return settings_; }

 private:
  void Load();
  static PrefsSettings& Loaded();
  static const SettingInfo& Checked(Key key, FieldType type);

  SettingsContainer settings_;
};

}  // namespace Tarnwick
