// MS-NRBF (the .NET binary object stream) records, as far as the game's object files need them.
//
// Sections:
//   1. Record, type and primitive numbers of the format
//   2. Class layouts (the member declarations a class record carries)
//   3. Writer: appends records exactly as the reference runtime's formatter writes them
//   4. Reader: a strict, bounded cursor over a byte buffer that checks each record against the
//      shape the caller expects and throws FormatError with the byte offset on any mismatch
//   5. List<int>: the mscorlib generic list of 32-bit integers (class record + backing array)
//
// The reader never recurses, never trusts a length it has not checked against the bytes that
// remain, and accepts only the records the caller asks for in the order it asks for them: an
// object file written by anything but the game is rejected rather than interpreted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "src/common/DataFile.h"

namespace Tarnwick::Nrbf {

// ---- 1. Numbers of the format ----------------------------------------------------------------

enum class RecordType : std::uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
  MethodCall = 21,
  MethodReturn = 22,
};

enum class BinaryType : std::uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

// Only the primitive the game stores; other numbers are rejected by name in messages.
enum class PrimitiveType : std::uint8_t { Int32 = 8 };

// Name of a record type number for messages ("12 (BinaryLibrary)").
std::string RecordTypeName(std::uint8_t type);

// The reference runtime's own wording for the two commonest failures.
inline constexpr std::string_view kEmptyStreamMessage = "Attempting to deserialize an empty stream.";
inline constexpr std::string_view kEndOfStreamMessage =
    "End of Stream encountered before parsing was completed.";

// A stream that is not the expected object: the message says what was wrong and where. A damaged
// save is a bad data file like any other.
class FormatError : public DataFileError {
 public:
  FormatError(const std::string& message, std::size_t offset);
  std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};

// ---- 2. Class layouts ------------------------------------------------------------------------

// One member of a class record: its name, its BinaryTypeEnum and the AdditionalInfo that type
// needs (a primitive type for Primitive and PrimitiveArray, a class name for SystemClass).
struct MemberDecl {
  std::string_view name;
  BinaryType type;
  PrimitiveType primitive = PrimitiveType::Int32;
  std::string_view className = {};
};

struct ClassLayout {
  std::string_view name;
  std::span<const MemberDecl> members;
};

// ---- 3. Writer -------------------------------------------------------------------------------

class Writer {
 public:
  void Header(std::int32_t rootId);
  void Library(std::int32_t libraryId, std::string_view name);
  // Writes ClassInfo and MemberTypeInfo (and the LibraryId); the member values follow, written
  // by the caller in declaration order.
  void ClassWithMembersAndTypes(std::int32_t objectId, const ClassLayout& layout, std::int32_t libraryId);
  void SystemClassWithMembersAndTypes(std::int32_t objectId, const ClassLayout& layout);
  void MemberReference(std::int32_t idRef);
  void Int32(std::int32_t value);
  void ArraySinglePrimitiveInt32(std::int32_t objectId, std::span<const std::int32_t> values);
  void MessageEnd();

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  void Byte(std::uint8_t value);
  void String(std::string_view text);
  void ClassInfoAndTypes(std::int32_t objectId, const ClassLayout& layout);

  std::vector<std::uint8_t> bytes_;
};

// ---- 4. Reader -------------------------------------------------------------------------------

class Reader {
 public:
  // Throws FormatError with the reference wording when the buffer is empty.
  explicit Reader(std::span<const std::uint8_t> bytes);

  // Returns the RootId; checks the format version and that there is no header object.
  std::int32_t Header();
  // Returns the LibraryId; the library name is read (bounded) but not judged.
  std::int32_t Library(std::string* name = nullptr);
  // Each checks the record type, the class name and every member declaration against the layout
  // and returns the object id; the member values follow.
  std::int32_t ClassWithMembersAndTypes(const ClassLayout& layout, std::int32_t libraryId);
  std::int32_t SystemClassWithMembersAndTypes(const ClassLayout& layout);
  // A member value that must be a reference to a later object; returns the id it refers to.
  std::int32_t MemberReference(std::string_view member);
  std::int32_t Int32(std::string_view what);
  // The array record with the given id; its length is checked against the remaining bytes
  // before anything is allocated.
  std::vector<std::int32_t> ArraySinglePrimitiveInt32(std::int32_t objectId, std::string_view what);
  // MessageEnd, and nothing after it.
  void MessageEnd();

  std::size_t offset() const { return pos_; }

  [[noreturn]] void Fail(const std::string& message) const;
  [[noreturn]] void FailAt(std::size_t offset, const std::string& message) const;

 private:
  void Need(std::size_t count, std::string_view what);
  std::uint8_t Byte(std::string_view what);
  std::uint32_t LengthPrefix(std::string_view what);
  std::string String(std::string_view what);
  void ExpectRecord(RecordType type, std::string_view what);
  void ExpectString(std::string_view expected, std::string_view what);
  std::int32_t ObjectId(std::string_view what);
  void ClassInfoAndTypes(const ClassLayout& layout);

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// ---- 5. List<int> ----------------------------------------------------------------------------

// The assembly-qualified name under which the reference runtime stores List<int>.
inline constexpr std::string_view kInt32ListClassName =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

// What a List<int> stores: its whole backing array (length = capacity), the count and the
// modification counter.
struct Int32ListImage {
  std::vector<std::int32_t> items;
  std::int32_t size = 0;
  std::int32_t version = 0;
};

// Writes the list's class record (id listId, its _items referring to itemsId) followed by the
// array record; the formatter's queue puts them back to back when the list is the only object
// member.
void WriteInt32List(Writer& writer, std::int32_t listId, std::int32_t itemsId, const Int32ListImage& list);
// Reads what WriteInt32List writes; checks the record's id, that the array's id is none of
// takenIds (the ids already in use, the list's own among them) and the count against the capacity.
Int32ListImage ReadInt32List(Reader& reader, std::int32_t listId, std::span<const std::int32_t> takenIds);

// Runs decode(); returns the message of the FormatError it throws instead of throwing it.
template <class Decode>
std::optional<std::string> TryDecode(Decode&& decode) {
  try {
    decode();
    return std::nullopt;
  } catch (const FormatError& error) {
    return std::string(error.what());
  }
}

}  // namespace Tarnwick::Nrbf
