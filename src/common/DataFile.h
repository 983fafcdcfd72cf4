// Reading the game's data files (levels, catalogues, tuning, store, tutorials, driving levels,
// settings). Whoever reads one, a bad file fails the same way: a DataFileError whose message
// names the file and the entry, e.g. "driving/levels.json: levels[3].obstacles[2].kind: unknown
// kind 'cown'". Callers that can go on without the file catch this one type.
#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Tarnwick {

class DataFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws DataFileError("<source>: <what>").
[[noreturn]] void FailDataFile(std::string_view source, const std::string& what);

// A JSON file read whole, bounded in size and nesting; a syntax error names the line and column.
nlohmann::json ReadJsonFile(const std::filesystem::path& file);

}  // namespace Tarnwick

using Tarnwick::DataFileError;
