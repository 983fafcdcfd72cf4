// Object files in the persistent data folder: one object per file in the MS-NRBF format.
//
// A class T is storable when two functions are found for it by argument-dependent lookup:
//   std::vector<std::uint8_t> ToNrbf(const T&);
//   void FromNrbf(std::span<const std::uint8_t>, T&);   // throws Nrbf::FormatError
//
// Writing goes to a temporary file beside the target that is flushed to the disk and then
// renamed over it, so a crash or a full disk leaves either the old or the new object, never a
// torn one; the temporary file is created fresh under a new name, so a link or a file planted
// there is never written through. A file that is not a readable object (a format error, or
// something other than a regular file in its place) is moved aside (its name gets
// ".damaged-<n>") before a new object is handed out, so the next save cannot destroy it. A file
// that exists but cannot be read right now (rights, too many open files, a read error) is left
// as it is and is not saved over for the rest of the run: the player's record stays whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/SaveProblems.h"
#include "src/store/Nrbf.h"

namespace Tarnwick {

class Serializer {
 public:
  enum class SerializeType { Binary = 0 };

  enum class ReadStatus { Ok, Missing, Unreadable, Damaged };
  struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    std::string error;  // names the file; empty when status is Ok or Missing
  };

  // Larger files are not store records: refused before anything is read into memory.
  static constexpr std::size_t kMaxFileBytes = 16u << 20;

  // The engine's persistent data folder followed by "/".
  static std::string persistentDataPath();

  // Writes object to persistentDataPath + fileName; false (and an error in the log) on failure,
  // in which case the previous file is untouched. secureKey is not used: files are not enciphered.
  template <class T>
  static bool SerializeToPDP(const T& object, const std::string& fileName,
                             SerializeType type = SerializeType::Binary, const std::string& secureKey = {});

  // The object stored in persistentDataPath + fileName, or a new T when there is none. A file
  // that cannot be read is logged, moved aside, and answered with a new T as well.
  template <class T>
  static T DeserializeFromPDP(const std::string& fileName, SerializeType type = SerializeType::Binary,
                              const std::string& secureKey = {}, bool logIfFileNotExists = false);

  // The same on a full path, without logging or moving anything: for tools and tests.
  template <class T>
  static bool WriteFile(const std::string& path, const T& object, std::string* error = nullptr);
  template <class T>
  static ReadResult ReadFile(const std::string& path, T& object);

  // Building blocks of the above.
  static bool WriteBytesAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error);
  static ReadResult ReadBytes(const std::string& path, std::vector<std::uint8_t>& bytes);
  // Renames path to the first free "path.damaged-<n>"; returns the new path, or "" on failure.
  static std::string SetAside(const std::string& path);
  // Whether saves to path are refused this run because the file there could not be read.
  static bool IsHeldBack(const std::string& path);

 private:
  static bool CheckFileName(const std::string& fileName);
  static void ReportUnreadable(const std::string& path, const ReadResult& result);
  static void ReportHeldBack(const std::string& path, const ReadResult& result);
  static void HoldBack(const std::string& path);
  static void Release(const std::string& path);
  // Deletes temporary files of path that a crash left behind.
  static void RemoveLeftovers(const std::string& path);
};

template <class T>
bool Serializer::WriteFile(const std::string& path, const T& object, std::string* error) {
  const std::vector<std::uint8_t> bytes = ToNrbf(object);
  return WriteBytesAtomically(path, bytes, error);
}

template <class T>
Serializer::ReadResult Serializer::ReadFile(const std::string& path, T& object) {
  std::vector<std::uint8_t> bytes;
  ReadResult result = ReadBytes(path, bytes);
  if (result.status != ReadStatus::Ok) return result;
  T read{};
  if (auto failure = Nrbf::TryDecode([&] { FromNrbf(bytes, read); })) {
    return {ReadStatus::Damaged, path + ": " + *failure};
  }
  object = std::move(read);
  return result;
}

template <class T>
bool Serializer::SerializeToPDP(const T& object, const std::string& fileName, SerializeType, const std::string&) {
  if (!CheckFileName(fileName)) return false;
  const std::string path = persistentDataPath() + fileName;
  if (IsHeldBack(path)) {
    engine::Log::Warning("Serializer: not saving " + path + ": it could not be read this run and is kept as it is");
    engine::SaveProblems::Report();
    return false;
  }
  std::string error;
  if (!WriteFile(path, object, &error)) {
    engine::Log::Error(error);
    engine::SaveProblems::Report();
    return false;
  }
  return true;
}

template <class T>
T Serializer::DeserializeFromPDP(const std::string& fileName, SerializeType, const std::string&,
                                 bool logIfFileNotExists) {
  if (!CheckFileName(fileName)) return T{};
  const std::string path = persistentDataPath() + fileName;
  RemoveLeftovers(path);
  T object{};
  const ReadResult result = ReadFile(path, object);
  if (result.status == ReadStatus::Ok || result.status == ReadStatus::Missing) Release(path);
  switch (result.status) {
    case ReadStatus::Ok:
      return object;
    case ReadStatus::Missing:
      if (logIfFileNotExists) engine::Log::Warning("File at path : \"" + path + "\" does not exist.");
      return T{};
    case ReadStatus::Unreadable:
      ReportHeldBack(path, result);
      return T{};
    case ReadStatus::Damaged:
      ReportUnreadable(path, result);
      return T{};
  }
  return T{};
}

}  // namespace Tarnwick
