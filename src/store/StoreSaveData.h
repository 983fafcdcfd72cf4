// The skin store's persisted record: owned product ids and the selected skin of each type.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "src/store/Nrbf.h"

namespace Tarnwick {

// A list of ints that grows like the reference runtime's List<int>: capacity 0, then 4, then
// doubling, and a modification counter bumped by every Add. Both are part of the stored bytes,
// so the list keeps them to write a record back exactly as it was read.
class IntList {
 public:
  IntList() = default;
  // Like new List<int>(capacity); a negative capacity is a caller error (std::invalid_argument).
  explicit IntList(std::int32_t capacity);
  // The list a stream describes; size must lie within items (Nrbf::ReadInt32List checks it).
  static IntList FromImage(Nrbf::Int32ListImage image);
  Nrbf::Int32ListImage Image() const;

  void Add(std::int32_t value);
  bool Contains(std::int32_t value) const;

  std::int32_t Count() const { return size_; }
  std::int32_t Capacity() const { return static_cast<std::int32_t>(items_.size()); }
  std::int32_t Version() const { return version_; }
  bool empty() const { return size_ == 0; }
  // The values in order (without the unused capacity).
  std::span<const std::int32_t> Values() const { return {items_.data(), static_cast<std::size_t>(size_)}; }
  const std::int32_t* begin() const { return items_.data(); }
  const std::int32_t* end() const { return items_.data() + size_; }

  bool operator==(const IntList& other) const = default;

 private:
  std::vector<std::int32_t> items_;  // length = capacity; slots past size_ are zero
  std::int32_t size_ = 0;
  std::int32_t version_ = 0;
};

struct StoreSaveData {
  IntList unlockedProductsIds;
  std::int32_t selectedCharacterSkinId = 0;
  std::int32_t selectedEnvironmentSkinId = 0;

  bool operator==(const StoreSaveData& other) const = default;
};

// The record as the game's object file holds it (class Tarnwick.StoreSaveData of the game's
// library, one List<int> member). Found by Serializer through argument-dependent lookup.
std::vector<std::uint8_t> ToNrbf(const StoreSaveData& data);
// Throws Nrbf::FormatError naming what is wrong and where.
void FromNrbf(std::span<const std::uint8_t> bytes, StoreSaveData& data);

}  // namespace Tarnwick
