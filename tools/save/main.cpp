// lotwhirl-save: shows and writes the skin store's object file (StoreData.dat).
//   lotwhirl-save show FILE
//   lotwhirl-save write FILE --ids 3,7 --char 3 --env 7 [--capacity N]
#include <CLI/CLI.hpp>

#include <cstdint>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "src/store/Serializer.h"
#include "src/store/StoreSaveData.h"

namespace {

using Tarnwick::Serializer;
using Tarnwick::StoreSaveData;

int Show(const std::string& path) {
  StoreSaveData data;
  const Serializer::ReadResult result = Serializer::ReadFile(path, data);
  switch (result.status) {
    case Serializer::ReadStatus::Ok:
      break;
    case Serializer::ReadStatus::Missing:
      std::cerr << "lotwhirl-save: " << path << ": no such file\n";
      return 1;
    case Serializer::ReadStatus::Unreadable:
    case Serializer::ReadStatus::Damaged:
      std::cerr << "lotwhirl-save: " << result.error << "\n";
      return 1;
  }
  nlohmann::ordered_json json;
  json["unlockedProductsIds"] = std::vector<std::int32_t>(data.unlockedProductsIds.begin(), data.unlockedProductsIds.end());
  json["selectedCharacterSkinId"] = data.selectedCharacterSkinId;
  json["selectedEnvironmentSkinId"] = data.selectedEnvironmentSkinId;
  std::cout << json.dump() << "\n";
  return 0;
}

int Write(const std::string& path, const std::vector<std::int32_t>& ids, std::int32_t characterSkin,
          std::int32_t environmentSkin, std::int32_t capacity) {
  // The game adds each owned id once, to a list made with the default constructor (or, for
  // --capacity, with an explicit capacity); the list's growth and counter follow from that.
  std::set<std::int32_t> seen;
  for (std::int32_t id : ids) {
    if (!seen.insert(id).second) {
      std::cerr << "lotwhirl-save: id " << id << " is listed twice; the store owns each product once\n";
      return 1;
    }
  }
  // The game refuses object files above Serializer::kMaxFileBytes, so a list that cannot fit one
  // is refused here too, before its backing array is allocated (four bytes per slot).
  constexpr std::size_t kMaxSlots = Serializer::kMaxFileBytes / 4;
  const auto tooLarge = [](const std::string& what) {
    std::cerr << "lotwhirl-save: " << what << " makes a file larger than any object file the game reads ("
              << Serializer::kMaxFileBytes << " bytes)\n";
    return 1;
  };
  if (static_cast<std::size_t>(capacity) > kMaxSlots) return tooLarge("--capacity " + std::to_string(capacity));
  if (ids.size() > kMaxSlots) return tooLarge(std::to_string(ids.size()) + " ids");
  StoreSaveData data;
  data.unlockedProductsIds = Tarnwick::IntList(capacity);
  for (std::int32_t id : ids) data.unlockedProductsIds.Add(id);
  data.selectedCharacterSkinId = characterSkin;
  data.selectedEnvironmentSkinId = environmentSkin;
  const std::vector<std::uint8_t> bytes = Tarnwick::ToNrbf(data);
  if (bytes.size() > Serializer::kMaxFileBytes) return tooLarge("a list of capacity " + std::to_string(data.unlockedProductsIds.Capacity()));
  std::string error;
  if (!Serializer::WriteBytesAtomically(path, bytes, &error)) {
    std::cerr << "lotwhirl-save: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Shows and writes the skin store's object file (StoreData.dat)."};
  app.require_subcommand(1);

  std::string showPath;
  CLI::App* show = app.add_subcommand("show", "Print the record as one JSON object");
  show->add_option("FILE", showPath, "Object file to read")->required();

  std::string writePath;
  std::vector<std::int32_t> ids;
  std::int32_t characterSkin = 0;
  std::int32_t environmentSkin = 0;
  std::int32_t capacity = 0;
  CLI::App* write = app.add_subcommand("write", "Write a record as the game does");
  write->add_option("FILE", writePath, "Object file to write (replaced atomically)")->required();
  write->add_option("--ids", ids, "Owned product ids in unlock order, comma separated")->delimiter(',');
  write->add_option("--char", characterSkin, "Selected car skin id");
  write->add_option("--env", environmentSkin, "Selected environment skin id");
  write->add_option("--capacity", capacity, "Initial capacity of the id list (default 0, as a new list)")
      ->check(CLI::NonNegativeNumber);

  CLI11_PARSE(app, argc, argv);
  if (*show) return Show(showPath);
  return Write(writePath, ids, characterSkin, environmentSkin, capacity);
}
