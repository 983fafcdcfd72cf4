/*
 * Writes and checks a stream of typed binary records, both sides driven by the same ClassLayout
 * tables. Writer appends to one byte vector, while Reader moves a single position forward over a
 * span it does not own and compares each value with what the caller expects. Class records carry
 * only declarations, so the caller must handle the member values next, in declaration order, and
 * then the array they refer to. Bad input ends in a FormatError with a byte offset; a layout with
 * a member kind that has no code here ends in std::logic_error.
 */
#include "src/store/Nrbf.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Tarnwick::Nrbf {

namespace {

constexpr std::int32_t kMajorVersion = 1;
constexpr std::int32_t kMinorVersion = 0;
constexpr std::int32_t kNoHeaderObject = -1;

std::string Quoted(std::string_view text) {
  // Damaged names may hold anything: show printable ASCII and escape the rest, and keep the
  // message short whatever length the file claimed.
  constexpr std::size_t kShown = 160;
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    // Taken as unsigned, so bytes from 0x80 up stay positive and c >> 4 is a valid index into
    // kHex. A newline byte comes out as \x0a. Quotes and backslashes are escaped as well, which
    // keeps the end of the quoted text unambiguous.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (text.size() > kShown) out += "...";
  out += '"';
  return out;
}

const char* BinaryTypeName(std::uint8_t type) {
  // The type number is the index, so the order must match the values of BinaryType.
  static constexpr std::array<const char*, 8> kNames = {
      "Primitive", "String", "Object", "SystemClass", "Class", "ObjectArray", "StringArray", "PrimitiveArray"};
  return type < kNames.size() ? kNames[type] : "unknown";
}

}  // namespace

std::string RecordTypeName(std::uint8_t type) {
  // Indexed by record number. The three null entries hold the places of 18 to 20, which RecordType
  // does not define, so that MethodCall lands on 21.
  static constexpr std::array<const char*, 23> kNames = {
      "SerializedStreamHeader", "ClassWithId", "SystemClassWithMembers", "ClassWithMembers",
      "SystemClassWithMembersAndTypes", "ClassWithMembersAndTypes", "BinaryObjectString", "BinaryArray",
      "MemberPrimitiveTyped", "MemberReference", "ObjectNull", "MessageEnd", "BinaryLibrary",
      "ObjectNullMultiple256", "ObjectNullMultiple", "ArraySinglePrimitive", "ArraySingleObject",
      "ArraySingleString", nullptr, nullptr, nullptr, "MethodCall", "MethodReturn"};
  const char* name = type < kNames.size() ? kNames[type] : nullptr;
  return std::to_string(type) + " (" + (name ? name : "not a record type") + ")";
}

FormatError::FormatError(const std::string& message, std::size_t offset)
    : DataFileError(message), offset_(offset) {}

// ---- Writer ----------------------------------------------------------------------------------

void Writer::Byte(std::uint8_t value) { bytes_.push_back(value); }

void Writer::Int32(std::int32_t value) {
  // Shifting the unsigned form brings in zeros for negative values too. The low byte goes first: 1
  // becomes 01 00 00 00 and -1 becomes ff ff ff ff.
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) Byte(static_cast<std::uint8_t>(bits >> shift));
}

void Writer::String(std::string_view text) {
  // LengthPrefixedString: the byte length in 7-bit groups, low group first, high bit = more.
  auto length = static_cast<std::uint32_t>(text.size());
  // The body runs at least once, so an empty text still gets its single 00 length byte. A length
  // of 300 gives ac 02: the low seven bits are 44, marked with the high bit, and the remaining 2
  // follows.
  do {
    std::uint8_t group = length & 0x7f;
    length >>= 7;
    if (length != 0) group |= 0x80;
    Byte(group);
  } while (length != 0);
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void Writer::Header(std::int32_t rootId) {
  Byte(static_cast<std::uint8_t>(RecordType::SerializedStreamHeader));
  Int32(rootId);
  Int32(kNoHeaderObject);
  Int32(kMajorVersion);
  Int32(kMinorVersion);
}

void Writer::Library(std::int32_t libraryId, std::string_view name) {
  Byte(static_cast<std::uint8_t>(RecordType::BinaryLibrary));
  Int32(libraryId);
  String(name);
}

// Names, types and additional infos are three separate runs over the members, not one group per
// member. Reader::ClassInfoAndTypes walks the same three runs, so a change to the order here must
// be made there too.
void Writer::ClassInfoAndTypes(std::int32_t objectId, const ClassLayout& layout) {
  Int32(objectId);
  String(layout.name);
  Int32(static_cast<std::int32_t>(layout.members.size()));
  for (const MemberDecl& member : layout.members) String(member.name);
  for (const MemberDecl& member : layout.members) Byte(static_cast<std::uint8_t>(member.type));
  for (const MemberDecl& member : layout.members) {
    switch (member.type) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        // Both kinds need just the number of their element type, one byte.
        Byte(static_cast<std::uint8_t>(member.primitive));
        break;
      case BinaryType::SystemClass:
        String(member.className);
        break;
      default:
        // The game's classes declare no other member kinds; a layout that does is a coding error.
        throw std::logic_error("Nrbf::Writer: member kind without writer: " + std::string(member.name));
    }
  }
}

// The library id comes after the whole class description. The system class record below has no
// such field, which is the only difference in layout besides the record number.
void Writer::ClassWithMembersAndTypes(std::int32_t objectId, const ClassLayout& layout, std::int32_t libraryId) {
  Byte(static_cast<std::uint8_t>(RecordType::ClassWithMembersAndTypes));
  ClassInfoAndTypes(objectId, layout);
  Int32(libraryId);
}

void Writer::SystemClassWithMembersAndTypes(std::int32_t objectId, const ClassLayout& layout) {
  Byte(static_cast<std::uint8_t>(RecordType::SystemClassWithMembersAndTypes));
  ClassInfoAndTypes(objectId, layout);
}

// Writes only the id; the object itself must be written separately under the same id.
void Writer::MemberReference(std::int32_t idRef) {
  Byte(static_cast<std::uint8_t>(RecordType::MemberReference));
  Int32(idRef);
}

// The element type is stated once, after the length, and the values follow as bare four-byte
// integers. An empty span gives a valid record of length 0.
void Writer::ArraySinglePrimitiveInt32(std::int32_t objectId, std::span<const std::int32_t> values) {
  Byte(static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive));
  Int32(objectId);
  Int32(static_cast<std::int32_t>(values.size()));
  Byte(static_cast<std::uint8_t>(PrimitiveType::Int32));
  for (std::int32_t value : values) Int32(value);
}

void Writer::MessageEnd() { Byte(static_cast<std::uint8_t>(RecordType::MessageEnd)); }

// ---- Reader ----------------------------------------------------------------------------------

Reader::Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
  if (bytes_.empty()) throw FormatError(std::string(kEmptyStreamMessage), 0);
}

// Takes the offset separately because most checks can fail only after the bad value has been read,
// when pos_ is already past it. Callers save the position first and pass it here.
void Reader::FailAt(std::size_t offset, const std::string& message) const {
  throw FormatError(message + " (at byte " + std::to_string(offset) + ")", offset);
}

void Reader::Fail(const std::string& message) const { FailAt(pos_, message); }

// Checks without moving the position. pos_ never passes the end of the buffer, so the subtraction
// cannot wrap, and comparing count with what is left avoids a sum that could overflow.
void Reader::Need(std::size_t count, std::string_view what) {
  const std::size_t left = bytes_.size() - pos_;
  if (count > left) {
    Fail(std::string(kEndOfStreamMessage) + " Reading " + std::string(what) + " needs " + std::to_string(count) +
         " bytes, " + std::to_string(left) + " left");
  }
}

std::uint8_t Reader::Byte(std::string_view what) {
  Need(1, what);
  return bytes_[pos_++];
}

std::int32_t Reader::Int32(std::string_view what) {
  Need(4, what);
  std::uint32_t bits = 0;
  // Each byte is widened to unsigned 32 bits before the shift, so moving the fourth byte up by 24
  // cannot overflow a signed int.
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
  pos_ += 4;
  return static_cast<std::int32_t>(bits);
}

// The inverse of the length loop in Writer::String: ac 02 gives 44 + (2 << 7) = 300.
std::uint32_t Reader::LengthPrefix(std::string_view what) {
  const std::size_t start = pos_;
  // Five groups can carry 35 bits, more than 32, so the sum is built in 64 bits and the limit is
  // checked on the full value.
  std::uint64_t length = 0;
  for (int group = 0; group < 5; ++group) {
    const std::uint8_t b = Byte(what);
    length |= static_cast<std::uint64_t>(b & 0x7f) << (7 * group);
    if ((b & 0x80) == 0) {
      // ff ff ff ff 07 is the largest length accepted, 2^31-1; 80 80 80 80 08 is 2^31 and fails.
      if (length > 0x7fffffffu) FailAt(start, "length of " + std::string(what) + " exceeds 2^31-1");
      return static_cast<std::uint32_t>(length);
    }
  }
  // Reached only when the fifth byte still announces another group.
  FailAt(start, "length of " + std::string(what) + " is not a valid 7-bit encoded integer");
}

std::string Reader::String(std::string_view what) {
  const std::uint32_t length = LengthPrefix(what);
  // Must come before the string is built, so that a false length neither reads past the buffer nor
  // allocates memory for it.
  Need(length, what);
  std::string text(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
  pos_ += length;
  return text;
}

void Reader::ExpectString(std::string_view expected, std::string_view what) {
  // Saved ahead of the length prefix, so a mismatch is reported at the start of the string and not
  // after it.
  const std::size_t start = pos_;
  const std::string text = String(what);
  if (text != expected) {
    FailAt(start, std::string(what) + " is " + Quoted(text) + ", expected " + Quoted(expected));
  }
}

// Consumes the record number even when it is wrong, which does no harm because the mismatch
// throws.
void Reader::ExpectRecord(RecordType type, std::string_view what) {
  const std::size_t start = pos_;
  const std::uint8_t found = Byte(what);
  if (found != static_cast<std::uint8_t>(type)) {
    FailAt(start, "expected record " + RecordTypeName(static_cast<std::uint8_t>(type)) + " for " + std::string(what) +
                      ", found record " + RecordTypeName(found));
  }
}

// Zero and negative ids are refused here, so the ids that the class, library and reference readers
// return are at least 1.
std::int32_t Reader::ObjectId(std::string_view what) {
  const std::size_t start = pos_;
  const std::int32_t id = Int32(what);
  if (id <= 0) FailAt(start, std::string(what) + " is " + std::to_string(id) + ", expected a positive id");
  return id;
}

std::int32_t Reader::Header() {
  ExpectRecord(RecordType::SerializedStreamHeader, "the stream header");
  const std::int32_t rootId = ObjectId("the root id");
  // The position is kept before each read so that the message names the field at fault.
  const std::size_t headerAt = pos_;
  if (Int32("the header id") != kNoHeaderObject) FailAt(headerAt, "the stream carries a header object");
  const std::size_t versionAt = pos_;
  const std::int32_t major = Int32("the major version");
  const std::int32_t minor = Int32("the minor version");
  // Both numbers are read before either is judged, so the message can show the full version found.
  if (major != kMajorVersion || minor != kMinorVersion) {
    FailAt(versionAt, "format version " + std::to_string(major) + "." + std::to_string(minor) + ", expected 1.0");
  }
  return rootId;
}

std::int32_t Reader::Library(std::string* name) {
  ExpectRecord(RecordType::BinaryLibrary, "the library record");
  const std::int32_t id = ObjectId("the library id");
  // Read even when the caller passes null for name, since the position has to move past it.
  std::string text = String("the library name");
  if (name) *name = std::move(text);
  return id;
}

// Starts at the class name, because the callers have already taken the object id. On return the
// position is at the library id or, for a system class, at the first member value.
void Reader::ClassInfoAndTypes(const ClassLayout& layout) {
  ExpectString(layout.name, "the class name");
  const std::size_t countAt = pos_;
  const std::int32_t count = Int32("the member count");
  // Compared before the loops, which run over the layout and not over the count in the stream. A
  // huge or negative count therefore fails here and never controls a loop.
  if (count != static_cast<std::int32_t>(layout.members.size())) {
    FailAt(countAt, "class " + std::string(layout.name) + " has " + std::to_string(count) + " members, expected " +
                        std::to_string(layout.members.size()));
  }
  // Members must appear in the order of the layout; the same names in another order are rejected.
  for (const MemberDecl& member : layout.members) ExpectString(member.name, "a member name of " + std::string(layout.name));
  for (const MemberDecl& member : layout.members) {
    const std::size_t at = pos_;
    const std::uint8_t type = Byte("a member type");
    if (type != static_cast<std::uint8_t>(member.type)) {
      FailAt(at, "member " + std::string(member.name) + " has type " + std::to_string(type) + " (" +
                     BinaryTypeName(type) + "), expected " + BinaryTypeName(static_cast<std::uint8_t>(member.type)));
    }
  }
  for (const MemberDecl& member : layout.members) {
    const std::size_t at = pos_;
    switch (member.type) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        if (Byte("a primitive type") != static_cast<std::uint8_t>(member.primitive)) {
          FailAt(at, "member " + std::string(member.name) + " is not of primitive type Int32");
        }
        break;
      case BinaryType::SystemClass:
        ExpectString(member.className, "the class of member " + std::string(member.name));
        break;
      default:
        // Depends on the layout the caller passed, not on the stream, so it is not a FormatError
        // and TryDecode does not catch it.
        throw std::logic_error("Nrbf::Reader: member kind without reader: " + std::string(member.name));
    }
  }
}

std::int32_t Reader::ClassWithMembersAndTypes(const ClassLayout& layout, std::int32_t libraryId) {
  ExpectRecord(RecordType::ClassWithMembersAndTypes, "the object of class " + std::string(layout.name));
  const std::int32_t id = ObjectId("the object id of " + std::string(layout.name));
  ClassInfoAndTypes(layout);
  const std::size_t at = pos_;
  const std::int32_t library = Int32("the library id of " + std::string(layout.name));
  // The id must equal the one the caller passes in, normally the result of Library(), so that
  // record has to be read first.
  if (library != libraryId) {
    FailAt(at, "class " + std::string(layout.name) + " refers to library " + std::to_string(library) +
                   ", but the stream declared library " + std::to_string(libraryId));
  }
  return id;
}

std::int32_t Reader::SystemClassWithMembersAndTypes(const ClassLayout& layout) {
  ExpectRecord(RecordType::SystemClassWithMembersAndTypes, "the object of class " + std::string(layout.name));
  const std::int32_t id = ObjectId("the object id of " + std::string(layout.name));
  ClassInfoAndTypes(layout);
  return id;
}

std::int32_t Reader::MemberReference(std::string_view member) {
  ExpectRecord(RecordType::MemberReference, "the value of member " + std::string(member));
  return ObjectId("the reference of member " + std::string(member));
}

// The caller supplies the id from an earlier MemberReference, which ties this array to the member
// that pointed at it.
std::vector<std::int32_t> Reader::ArraySinglePrimitiveInt32(std::int32_t objectId, std::string_view what) {
  ExpectRecord(RecordType::ArraySinglePrimitive, what);
  const std::size_t idAt = pos_;
  const std::int32_t id = Int32("the array id");
  if (id != objectId) {
    FailAt(idAt, std::string(what) + " has object id " + std::to_string(id) + ", but was referred to as " +
                     std::to_string(objectId));
  }
  const std::size_t lengthAt = pos_;
  const std::int32_t length = Int32("the array length");
  // Has to precede the conversion to size_t below, which would turn -1 into an enormous count.
  if (length < 0) FailAt(lengthAt, std::string(what) + " has negative length " + std::to_string(length));
  const std::size_t typeAt = pos_;
  if (Byte("the array element type") != static_cast<std::uint8_t>(PrimitiveType::Int32)) {
    FailAt(typeAt, std::string(what) + " is not an array of Int32");
  }
  // Checked before allocating: a damaged length cannot make us reserve more than the file holds.
  Need(static_cast<std::size_t>(length) * 4, what);
  std::vector<std::int32_t> values(static_cast<std::size_t>(length));
  // The bytes for all elements are known to be present by now, so these reads cannot run out of
  // data.
  for (std::int32_t& value : values) value = Int32(what);
  return values;
}

void Reader::MessageEnd() {
  ExpectRecord(RecordType::MessageEnd, "the end of the stream");
  // Trailing bytes count as damage, even after an otherwise complete stream.
  if (pos_ != bytes_.size()) {
    Fail(std::to_string(bytes_.size() - pos_) + " bytes follow the end of the stream");
  }
}

// ---- List<int> -------------------------------------------------------------------------------

namespace {

// The order is part of the format: WriteInt32List and ReadInt32List handle the values in this same
// order.
constexpr MemberDecl kListMembers[] = {
    {"_items", BinaryType::PrimitiveArray, PrimitiveType::Int32},
    {"_size", BinaryType::Primitive, PrimitiveType::Int32},
    {"_version", BinaryType::Primitive, PrimitiveType::Int32},
};
constexpr ClassLayout kListLayout{kInt32ListClassName, kListMembers};

}  // namespace

// The three member values follow the class record directly, with _items as a reference only. The
// array comes last, under the id that the reference named. The function does not compare size with
// the array, but ReadInt32List rejects a size that is negative or above the capacity.
void WriteInt32List(Writer& writer, std::int32_t listId, std::int32_t itemsId, const Int32ListImage& list) {
  writer.SystemClassWithMembersAndTypes(listId, kListLayout);
  writer.MemberReference(itemsId);
  writer.Int32(list.size);
  writer.Int32(list.version);
  writer.ArraySinglePrimitiveInt32(itemsId, list.items);
}

Int32ListImage ReadInt32List(Reader& reader, std::int32_t listId, std::span<const std::int32_t> takenIds) {
  // Taken before the class record, so a wrong list id is reported at the start of that record.
  const std::size_t recordAt = reader.offset();
  const std::int32_t id = reader.SystemClassWithMembersAndTypes(kListLayout);
  if (id != listId) {
    reader.FailAt(recordAt, "the list has object id " + std::to_string(id) + ", but was referred to as " +
                                std::to_string(listId));
  }
  const std::size_t refAt = reader.offset();
  const std::int32_t itemsId = reader.MemberReference("_items");
  // Without this check, an array sharing the id of another object would pass, since the array
  // reader only compares it with the reference.
  if (std::find(takenIds.begin(), takenIds.end(), itemsId) != takenIds.end()) {
    reader.FailAt(refAt, "the list's _items refers to id " + std::to_string(itemsId) + ", which is already in use");
  }
  Int32ListImage list;
  // The size can be judged only once the array is read and its capacity known, so its position is
  // remembered for the message.
  const std::size_t sizeAt = reader.offset();
  list.size = reader.Int32("_size");
  list.version = reader.Int32("_version");
  list.items = reader.ArraySinglePrimitiveInt32(itemsId, "the list's _items array");
  // With a capacity of 4, sizes 0 to 4 pass and 5 fails. Slots beyond the size stay in items, so a
  // caller must use size, not items.size(), as the element count.
  if (list.size < 0 || static_cast<std::size_t>(list.size) > list.items.size()) {
    reader.FailAt(sizeAt, "the list's _size " + std::to_string(list.size) + " does not fit its capacity " +
                              std::to_string(list.items.size()));
  }
  return list;
}

}  // namespace Tarnwick::Nrbf
