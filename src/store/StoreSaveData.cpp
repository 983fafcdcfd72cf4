/*
 * Converts the store's save record to and from its binary form and implements the growing list
 * inside it. The list is stored apart from the record: the record carries a reference id, and the
 * list's own objects follow it. Capacity and modification count travel along with the values
 * through Image and FromImage. Writing and reading follow the same fixed order, so a change to one
 * needs the same change in the other.
 */
#include "src/store/StoreSaveData.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace Tarnwick {

namespace {

// The library the game's own classes belong to; only written, a read accepts any name so that
// a rebuilt game with another assembly version still finds its record.
constexpr std::string_view kGameLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// The order here is the order of the values in the stream; ToNrbf and FromNrbf handle the members
// in this same sequence.
constexpr Nrbf::MemberDecl kMembers[] = {
    {"unlockedProductsIds", Nrbf::BinaryType::SystemClass, Nrbf::PrimitiveType::Int32, Nrbf::kInt32ListClassName},
    {"selectedCharacterSkinId", Nrbf::BinaryType::Primitive, Nrbf::PrimitiveType::Int32},
    {"selectedEnvironmentSkinId", Nrbf::BinaryType::Primitive, Nrbf::PrimitiveType::Int32},
};
constexpr Nrbf::ClassLayout kLayout{"Tarnwick.StoreSaveData", kMembers};

// Ids in the order the formatter hands them out: the root, its library, then the objects it
// refers to in queue order.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kListId = 3;
constexpr std::int32_t kItemsId = 4;

constexpr std::int32_t kDefaultCapacity = 4;

}  // namespace

IntList::IntList(std::int32_t capacity) {
  if (capacity < 0) throw std::invalid_argument("IntList: negative capacity " + std::to_string(capacity));
  items_.assign(static_cast<std::size_t>(capacity), 0);
}

IntList IntList::FromImage(Nrbf::Int32ListImage image) {
  // The negative test comes first because the cast would turn -1 into a huge number. With 4 items,
  // sizes 0 to 4 pass and 5 throws.
  if (image.size < 0 || static_cast<std::size_t>(image.size) > image.items.size()) {
    throw std::invalid_argument("IntList: size " + std::to_string(image.size) + " outside capacity " +
                                std::to_string(image.items.size()));
  }
  IntList list;
  list.items_ = std::move(image.items);
  list.size_ = image.size;
  list.version_ = image.version;
  return list;
}

Nrbf::Int32ListImage IntList::Image() const { return {items_, size_, version_}; }

void IntList::Add(std::int32_t value) {
  // Adding to a full list grows it: an empty one gets 4 slots, the fifth value makes 8, the ninth
  // 16. The new capacity is capped at the largest int32, so Capacity() can still express it.
  if (static_cast<std::size_t>(size_) == items_.size()) {
    if (size_ == std::numeric_limits<std::int32_t>::max()) throw std::length_error("IntList: full");
    const std::size_t grown = items_.empty() ? kDefaultCapacity : items_.size() * 2;
    items_.resize(std::min<std::size_t>(grown, std::numeric_limits<std::int32_t>::max()), 0);
  }
  items_[static_cast<std::size_t>(size_)] = value;
  ++size_;
  ++version_;
}

bool IntList::Contains(std::int32_t value) const {
  const auto values = Values();
  return std::find(values.begin(), values.end(), value) != values.end();
}

std::vector<std::uint8_t> ToNrbf(const StoreSaveData& data) {
  Nrbf::Writer writer;
  writer.Header(kRootId);
  writer.Library(kLibraryId, kGameLibrary);
  writer.ClassWithMembersAndTypes(kRootId, kLayout, kLibraryId);
  // Only the id is written in the member's place; WriteInt32List below writes the list under the
  // same id.
  writer.MemberReference(kListId);
  writer.Int32(data.selectedCharacterSkinId);
  writer.Int32(data.selectedEnvironmentSkinId);
  Nrbf::WriteInt32List(writer, kListId, kItemsId, data.unlockedProductsIds.Image());
  writer.MessageEnd();
  return writer.Take();
}

void FromNrbf(std::span<const std::uint8_t> bytes, StoreSaveData& data) {
  Nrbf::Reader reader(bytes);
  const std::int32_t rootId = reader.Header();
  const std::int32_t libraryId = reader.Library();
  // Taken before the record is read, so a failure about its id points at its start and not past
  // it.
  const std::size_t rootAt = reader.offset();
  const std::int32_t objectId = reader.ClassWithMembersAndTypes(kLayout, libraryId);
  if (objectId != rootId) {
    reader.FailAt(rootAt, "the record has object id " + std::to_string(objectId) + ", but the header names root " +
                              std::to_string(rootId));
  }
  if (libraryId == rootId) reader.FailAt(rootAt, "the library and the record share id " + std::to_string(rootId));
  const std::size_t refAt = reader.offset();
  const std::int32_t listId = reader.MemberReference("unlockedProductsIds");
  // The root and the library already own these ids, so a list reference to either cannot be met by
  // a list.
  if (listId == rootId || listId == libraryId) {
    reader.FailAt(refAt, "unlockedProductsIds refers to id " + std::to_string(listId) + ", which is not a list");
  }
  // Everything is read into a local first; a throw at a later step leaves the caller's data
  // unchanged.
  StoreSaveData read;
  read.selectedCharacterSkinId = reader.Int32("selectedCharacterSkinId");
  read.selectedEnvironmentSkinId = reader.Int32("selectedEnvironmentSkinId");
  const std::int32_t takenIds[] = {rootId, libraryId, listId};
  Nrbf::Int32ListImage list = Nrbf::ReadInt32List(reader, listId, takenIds);
  reader.MessageEnd();
  read.unlockedProductsIds = IntList::FromImage(std::move(list));
  data = std::move(read);
}

}  // namespace Tarnwick
