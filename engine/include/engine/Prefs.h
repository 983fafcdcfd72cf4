// The device preference store: int, float and text entries under one key space, kept in memory
// and saved as <data folder>/prefs.json. Process-wide; main thread only.
//
// File format (UTF-8 JSON; text that is not valid UTF-8 is saved with U+FFFD in its place):
//   {"version": 1,
//    "entries": {"coins": {"int": 25}, "Volume": {"float": 0.5}, "name": {"text": "Blue"}}}
// A float is written in its shortest exact decimal form; a non-finite float as the text "NaN",
// "Infinity" or "-Infinity" under "float".
//
// Saving never tears or empties the file: the new content goes to prefs.json.tmp, is flushed to
// the disk with the folder, and only then renamed over prefs.json. A file that cannot be parsed
// is renamed prefs.json.damaged-<time>[-n] and reported in the log; the store then starts empty.
// An entry of unknown shape in an otherwise good file is reported, kept out of the store and
// written back unchanged on the next save, unless the key is set or deleted meanwhile.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Prefs {
 public:
  // Replaces the entries in memory with those of dataDir/prefs.json (none when it does not exist)
  // and saves there from now on. Unsaved changes for a previously opened folder are saved first.
  // The folder is created when missing.
  static void Open(const std::filesystem::path& dataDir);

  // Setting a key replaces its entry whatever its type; reading a missing key or an entry of
  // another type gives def.
  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int def = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float def = 0.f);
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view def = "");
  static bool HasKey(std::string_view key);
  // The type of the entry under key; None when there is none.
  enum class EntryType { None, Int, Float, Text };
  static EntryType TypeOf(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes the file now. False (with an error in the log) when the write failed; the changes
  // then stay pending. Without an open folder there is nothing to write and the result is true.
  static bool Save();
  // Saves when anything changed since the last successful save; the engine calls it after every
  // frame. A failure is logged once until a save succeeds again.
  static void SaveIfDirty();

  // Every entry with its value: {"key": 3, "other": 0.5, "third": "text"} (a non-finite float
  // as its text, as in the file).
  static nlohmann::json ToJson();

  // Forgets the entries and the folder (tests, and a fresh start of the runner).
  static void Reset();

  static std::filesystem::path FilePath();  // empty when no folder is open

  // Lets a test stop a save at a given point, leaving the files exactly as a crash there would.
  enum class CrashPoint { None, MidWrite, BeforeRename };
  static void SimulateCrashForTests(CrashPoint point);
};

}  // namespace engine
