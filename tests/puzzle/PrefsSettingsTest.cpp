// The typed settings store over the device preference store.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "src/common/PrefsSettings.h"
#include "src/puzzle/core/LevelAssets.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using Tarnwick::PrefsSettings;
using Key = PrefsSettings::Key;

namespace {

// The path climbs three folders out of the test data folder to the game's own asset, so the tests
// that load it pin the defaults in that asset: Volume 1 and Vibration on, for example.
// AllTypesAsset has other values, such as Volume 0.75 and 10 coins.
const fs::path kAsset = fs::path(LOTWHIRL_TEST_DATA_DIR) / ".." / ".." / ".." / "assets" / "puzzle" / "settings.json";

// The game's asset with the four unused keys redeclared, so every text-stored type is exercised.
nlohmann::json AllTypesAsset() {
  // All nine keys have to be here, since an asset that leaves one out is refused. The order
  // matters too: the error texts count entries from zero, so CoinsCountID is settings[6] and
  // KeysCountID is settings[7].
  auto asset = nlohmann::json::parse(R"({"settings": [
    {"key": "Vibration", "type": "Bool", "default": true},
    {"key": "Volume", "type": "Float", "default": 0.75},
    {"key": "CurrentLevelID", "type": "Int", "default": 0},
    {"key": "ActualLevelID", "type": "Int", "default": 0},
    {"key": "CarSkinID", "type": "DateTime", "default": "2024-02-29 23:59:30"},
    {"key": "EnvironmentSkinID", "type": "String", "default": "sunny"},
    {"key": "CoinsCountID", "type": "Int", "default": 10},
    {"key": "KeysCountID", "type": "Long", "default": 5},
    {"key": "LastKeyPickedLevelID", "type": "Double", "default": 0.5}]})");
  return asset;
}

// Runs each test on a reset engine with the device store opened in a scratch folder. The settings
// themselves are not loaded, so a test has to call Init on an asset before it reads or writes a
// key.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Prefs::Open(dir_);
  }
  void TearDown() override {
    engine::Engine::Reset();
  }

  // Saves the device store and opens it again, as the next run of the app would.
  void Restart(const PrefsSettings& asset) {
    // The save has to come before the reset, so that the store opened below finds the values in
    // its file.
    ASSERT_TRUE(engine::Prefs::Save());
    engine::Engine::Reset();
    EXPECT_FALSE(PrefsSettings::IsLoaded());
    engine::Prefs::Open(dir_);
    asset.Init();
  }

  // Declared before dir_, which is built from it: members are initialised in the order of
  // declaration.
  testsupport::TempFolder scratch_{"prefs-settings"};
  const fs::path dir_ = scratch_ / "data";
};

}  // namespace

TEST_F(Settings, FreshInstallReadsDefaultsAndWritesNothing) {
  const auto asset = PrefsSettings::LoadAsset(kAsset);
  asset->Init();
  EXPECT_TRUE(PrefsSettings::GetBool(Key::Vibration));
  EXPECT_FLOAT_EQ(PrefsSettings::GetFloat(Key::Volume), 1.f);
  for (Key k : {Key::CurrentLevelID, Key::ActualLevelID, Key::CarSkinID, Key::EnvironmentSkinID, Key::CoinsCountID})
    EXPECT_EQ(PrefsSettings::GetInt(k), 0) << PrefsSettings::KeyName(k);
  // Walks the enum by number, which also checks that the info for each key is filed under that
  // same key.
  for (int i = 0; i < PrefsSettings::kKeyCount; ++i) {
    EXPECT_FALSE(PrefsSettings::HasKey(static_cast<Key>(i)));
    EXPECT_EQ(PrefsSettings::GetSettingInfo(static_cast<Key>(i)).key, static_cast<Key>(i));
  }
  // Reading a default must not store it, or HasKey could no longer tell a written setting from an
  // untouched one.
  EXPECT_EQ(engine::Prefs::ToJson(), nlohmann::json::object());
}

TEST_F(Settings, WritesGoThroughAndTheNextRunReadsThem) {
  const auto asset = PrefsSettings::LoadAsset(kAsset);
  asset->Init();
  PrefsSettings::SetInt(Key::CoinsCountID, 25);
  PrefsSettings::SetBool(Key::Vibration, false);
  PrefsSettings::SetFloat(Key::Volume, 0.25f);
  EXPECT_EQ(PrefsSettings::GetInt(Key::CoinsCountID), 25);
  // A setting lives in the device store under "settings_" plus its key name. Int and Float keep
  // entries of their own type, while a Bool is kept as the text "True" or "False". The fallback -1
  // differs from the expected 25, so a missing entry fails here.
  EXPECT_EQ(engine::Prefs::GetInt("settings_CoinsCountID", -1), 25);
  EXPECT_EQ(engine::Prefs::GetString("settings_Vibration"), "False");
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("settings_Volume", -1), 0.25f);
  EXPECT_TRUE(PrefsSettings::HasKey(Key::CoinsCountID));
  EXPECT_FALSE(PrefsSettings::HasKey(Key::ActualLevelID));

  Restart(*asset);
  EXPECT_EQ(PrefsSettings::GetInt(Key::CoinsCountID), 25);
  EXPECT_FALSE(PrefsSettings::GetBool(Key::Vibration));
  EXPECT_FLOAT_EQ(PrefsSettings::GetFloat(Key::Volume), 0.25f);
  EXPECT_EQ(PrefsSettings::GetInt(Key::ActualLevelID), 0);
  PrefsSettings::SetBool(Key::Vibration, true);
  EXPECT_EQ(engine::Prefs::GetString("settings_Vibration"), "True");
}

TEST_F(Settings, TextStoredTypesRoundTrip) {
  const auto asset = PrefsSettings::ParseAsset(AllTypesAsset(), "test");
  asset->Init();
  EXPECT_EQ(PrefsSettings::GetLong(Key::KeysCountID), 5);
  EXPECT_EQ(PrefsSettings::GetDouble(Key::LastKeyPickedLevelID), 0.5);
  EXPECT_EQ(PrefsSettings::GetString(Key::EnvironmentSkinID), "sunny");
  EXPECT_EQ(PrefsSettings::FormatDateTime(PrefsSettings::GetDateTime(Key::CarSkinID)), "2024-02-29 23:59:30");

  const int64_t big = 9007199254740993;  // not representable as a double
  const auto when = std::chrono::sys_days{std::chrono::year{2031} / 1 / 2} + std::chrono::hours{4} + std::chrono::seconds{5};
  // This value is 2^53 + 1. A trip through a double would round it to 9007199254740992, so the
  // text checked below shows that all its digits are kept.
  PrefsSettings::SetLong(Key::KeysCountID, big);
  PrefsSettings::SetDouble(Key::LastKeyPickedLevelID, 0.1);
  PrefsSettings::SetString(Key::EnvironmentSkinID, "night \"rain\"");
  PrefsSettings::SetDateTime(Key::CarSkinID, when);
  EXPECT_EQ(engine::Prefs::GetString("settings_KeysCountID"), "9007199254740993");
  // The time was built from four hours and five seconds without minutes, so this also checks that
  // every field is padded to two digits.
  EXPECT_EQ(engine::Prefs::GetString("settings_CarSkinID"), "2031-01-02 04:00:05");

  Restart(*asset);
  EXPECT_EQ(PrefsSettings::GetLong(Key::KeysCountID), big);
  // Compared exactly, not nearly: 0.1 has no exact binary form, so the stored text must carry
  // enough digits to give back the same double.
  EXPECT_EQ(PrefsSettings::GetDouble(Key::LastKeyPickedLevelID), 0.1);
  EXPECT_EQ(PrefsSettings::GetString(Key::EnvironmentSkinID), "night \"rain\"");
  EXPECT_EQ(PrefsSettings::GetDateTime(Key::CarSkinID), when);
  EXPECT_EQ(PrefsSettings::GetInt(Key::CoinsCountID), 10);
}

TEST_F(Settings, WrongTypeIsAnErrorAndChangesNothing) {
  PrefsSettings::LoadAsset(kAsset)->Init();
  // Gives the refused SetFloat below a real value that it could damage; the test ends by checking
  // that 3 is still there.
  PrefsSettings::SetInt(Key::CurrentLevelID, 3);
  // Checks the message as well as the type, which EXPECT_THROW alone would not do. An exception of
  // another type is not caught here and fails the test.
  const auto expectTypeError = [](auto access) {
    try {
      access();
      ADD_FAILURE() << "no error";
    } catch (const PrefsSettings::TypeError& e) {
      EXPECT_STREQ(e.what(), "Incorrect settings type");
    }
  };
  expectTypeError([] { PrefsSettings::GetFloat(Key::CurrentLevelID); });
  expectTypeError([] { PrefsSettings::GetBool(Key::Volume); });
  expectTypeError([] { PrefsSettings::SetFloat(Key::CurrentLevelID, 9.f); });
  expectTypeError([] { PrefsSettings::SetString(Key::CoinsCountID, "9"); });
  // The date text is valid, so only the type can be at fault. Bool and DateTime are both stored as
  // text, which shows that the declared type decides and not the kind of entry.
  expectTypeError([] { PrefsSettings::SetDateTime(Key::Vibration, "2024-01-01 00:00:00"); });
  EXPECT_EQ(PrefsSettings::GetInt(Key::CurrentLevelID), 3);
  EXPECT_EQ(engine::Prefs::GetInt("settings_CurrentLevelID"), 3);
  EXPECT_FALSE(PrefsSettings::HasKey(Key::CoinsCountID));
  EXPECT_FALSE(PrefsSettings::HasKey(Key::Vibration));
}

TEST_F(Settings, StoredTextThatDoesNotConvertFallsBackToTheDefault) {
  // Planted in the device store before Init, as if an earlier run had left them. The whole text
  // has to convert: "12abc" does not read as 12, and an empty text does not read as 0.
  engine::Prefs::SetString("settings_Vibration", "maybe");
  engine::Prefs::SetString("settings_KeysCountID", "12abc");
  engine::Prefs::SetString("settings_LastKeyPickedLevelID", "");
  PrefsSettings::ParseAsset(AllTypesAsset(), "test")->Init();
  EXPECT_TRUE(PrefsSettings::GetBool(Key::Vibration));
  EXPECT_EQ(PrefsSettings::GetLong(Key::KeysCountID), 5);
  EXPECT_EQ(PrefsSettings::GetDouble(Key::LastKeyPickedLevelID), 0.5);
  EXPECT_TRUE(engine::Log::Contains("settings_Vibration holds \"maybe\""));
  EXPECT_TRUE(engine::Log::Contains("settings_KeysCountID holds \"12abc\""));
  EXPECT_TRUE(engine::Log::Contains("settings_LastKeyPickedLevelID holds \"\""));
  // The entry is left as it was until the game writes the key.
  EXPECT_EQ(engine::Prefs::GetString("settings_Vibration"), "maybe");

  // A date text written by something else parses to nothing useful: reported, not fatal.
  PrefsSettings::SetDateTime(Key::CarSkinID, "yesterday");
  // The text form of SetDateTime stores what it is given. Reading it back yields a
  // value-initialised time and not the default from the asset, unlike the Bool, Long and Double
  // above.
  EXPECT_EQ(PrefsSettings::GetDateTime(Key::CarSkinID), PrefsSettings::DateTime{});
  EXPECT_TRUE(engine::Log::Contains("settings_CarSkinID holds \"yesterday\""));
}

// An entry of another type than its setting's (a hand-edited or foreign file) is reported with
// the file, reads as the default, and stays in the file until the game writes the setting.
TEST_F(Settings, WrongTypedEntriesAreReportedWithTheFileAndKept) {
  // One wrong entry: the key it sits under, a call that plants it, and the log text expected after
  // the file's path.
  struct Case {
    const char* key;
    std::function<void()> store;
    const char* says;
  };
  // Entry types are not converted into each other: an int 1 under Volume is not taken as 1.0. Each
  // planted value differs from the default, such as 7 coins against 10, so an entry that was used
  // after all would show.
  const Case cases[] = {
      {"settings_CoinsCountID", [] { engine::Prefs::SetString("settings_CoinsCountID", "7"); },
       "settings_CoinsCountID holds a text entry where an int entry is stored"},
      {"settings_CurrentLevelID", [] { engine::Prefs::SetFloat("settings_CurrentLevelID", 7.5f); },
       "settings_CurrentLevelID holds a float entry where an int entry is stored"},
      {"settings_Volume", [] { engine::Prefs::SetInt("settings_Volume", 1); },
       "settings_Volume holds an int entry where a float entry is stored"},
      {"settings_Vibration", [] { engine::Prefs::SetInt("settings_Vibration", 0); },
       "settings_Vibration holds an int entry where a text entry is stored"},
      {"settings_KeysCountID", [] { engine::Prefs::SetFloat("settings_KeysCountID", 3.f); },
       "settings_KeysCountID holds a float entry where a text entry is stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Each case starts from an empty store, so the planted entry is the only wrong one. Its JSON
    // is copied before Init runs, to be compared after the save.
    engine::Prefs::DeleteAll();
    c.store();
    const nlohmann::json stored = engine::Prefs::ToJson()[c.key];
    engine::Log::Clear();
    PrefsSettings::ParseAsset(AllTypesAsset(), "test")->Init();
    // Checked before any getter is called, so the report has to come from Init itself.
    EXPECT_TRUE(engine::Log::Contains(engine::Prefs::FilePath().string() + ": " + c.says));
    EXPECT_EQ(PrefsSettings::GetInt(Key::CoinsCountID), 10) << "defaults where the entry is unusable";
    EXPECT_EQ(PrefsSettings::GetInt(Key::CurrentLevelID), 0);
    EXPECT_FLOAT_EQ(PrefsSettings::GetFloat(Key::Volume), 0.75f);
    EXPECT_TRUE(PrefsSettings::GetBool(Key::Vibration));
    EXPECT_EQ(PrefsSettings::GetLong(Key::KeysCountID), 5);
    // Another setting's write saves the file: the entry goes with it unchanged.
    PrefsSettings::SetInt(Key::ActualLevelID, 3);
    ASSERT_TRUE(engine::Prefs::Save());
    // Opened again without Init, so the comparison sees the entry as the file holds it.
    engine::Prefs::Open(dir_);
    EXPECT_EQ(engine::Prefs::ToJson()[c.key], stored);
  }
}

TEST_F(Settings, UseBeforeInitAndResetAreExplicit) {
  EXPECT_FALSE(PrefsSettings::IsLoaded());
  // Without Init there is no default to fall back on, so a read throws instead of returning 0.
  EXPECT_THROW(PrefsSettings::GetInt(Key::CoinsCountID), std::logic_error);
  PrefsSettings::LoadAsset(kAsset)->Init();  // the asset itself may go: the store keeps its own copy
  EXPECT_EQ(PrefsSettings::GetInt(Key::CoinsCountID), 0);
  engine::Engine::Reset();
  EXPECT_FALSE(PrefsSettings::IsLoaded());
}

TEST_F(Settings, BrokenSettingsAssetsNameTheEntry) {
  // One fault: in the entry named key, field is replaced by value, and parsing must fail with the
  // expected text.
  struct Case {
    const char* key;
    const char* field;
    nlohmann::json value;
    const char* expected;
  };
  // Int defaults are neither truncated nor wrapped: 1.5 is refused, and so is 3000000000, which is
  // above the int limit of 2147483647. In the last case the key name itself is unknown, so the
  // message gives only the index.
  const Case cases[] = {
      {"Volume", "type", "Number", "settings[1] (Volume).type: unknown type \"Number\""},
      {"Vibration", "default", "yes", "settings[0] (Vibration).default: expected a Bool value"},
      {"CoinsCountID", "default", 1.5, "settings[6] (CoinsCountID).default: expected a Int value"},
      {"CoinsCountID", "default", 3000000000LL, "settings[6] (CoinsCountID).default: expected a Int value"},
      {"CarSkinID", "default", "soon", "settings[4] (CarSkinID).default: expected a DateTime value (\"YYYY-MM-DD hh:mm:ss\")"},
      {"KeysCountID", "key", "Keys", "settings[7].key: unknown key \"Keys\""},
  };
  for (const auto& c : cases) {
    auto asset = AllTypesAsset();
    for (auto& e : asset["settings"])
      if (e["key"] == c.key) e[c.field] = c.value;
    try {
      PrefsSettings::ParseAsset(asset, "settings.json");
      ADD_FAILURE() << c.expected;
    } catch (const DataFileError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("settings.json: ") + c.expected);
    }
  }
  auto missing = AllTypesAsset();
  // Index 2 is CurrentLevelID, the key the message has to name.
  missing["settings"].erase(2);
  // The inner catch checks the message and then throws again, so that EXPECT_THROW still sees the
  // exception and checks its type.
  EXPECT_THROW(
      {
        try {
          PrefsSettings::ParseAsset(missing, "settings.json");
        } catch (const DataFileError& e) {
          EXPECT_STREQ(e.what(), "settings.json: settings: key CurrentLevelID is not declared");
          throw;
        }
      },
      DataFileError);
}
