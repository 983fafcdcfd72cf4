// Reading files that come from outside the program (preferences, saves, assets, levels) so that
// no content can stop the game: only regular files are read (a pipe, a device or a folder in
// their place is refused without blocking), never more than a size limit, JSON never nested
// deeper than a limit and never with a number past the double range. Every failure is a message
// that names the file. Writing goes through a temporary file that is created fresh, never
// through an existing file or a link.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

enum class FileStatus {
  Ok,
  Missing,     // no such file
  Unreadable,  // it is there but cannot be read right now (rights, too many open files, I/O)
  Rejected,    // what is there is not an acceptable file: not regular, too large, badly formed
};

struct FileReadResult {
  FileStatus status = FileStatus::Ok;
  std::string error;  // names the file; empty for Ok and Missing
  bool ok() const { return status == FileStatus::Ok; }
};

struct JsonLimits {
  std::size_t maxBytes = 4u << 20;
  int maxDepth = 64;  // arrays and objects inside each other
};

// Reads the regular file at `path` (links are followed to it) of at most maxBytes into `out`.
FileReadResult ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out);

// Parses `text` as JSON within the limits; a failure is Rejected with a message starting
// "<source>: ". The message quotes no raw bytes of the text.
FileReadResult ParseBoundedJson(std::string_view text, const std::string& source, int maxDepth, nlohmann::json& out);

// Both of the above.
FileReadResult ReadJsonFile(const std::filesystem::path& path, const JsonLimits& limits, nlohmann::json& out);

// The byte offset at which nesting first goes deeper than maxDepth, or npos.
std::size_t JsonTooDeepAt(std::string_view text, int maxDepth);

// Creates a new file beside `target` for writing (O_CREAT | O_EXCL | O_NOFOLLOW, a name no other
// file has), so that a planted link or an old file is never written through. Returns its
// descriptor and sets `temp`, or returns -1 with `error` set.
int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temp, std::string& error);

// The kill test's hook in the save path. Every durable save calls it at each of its steps:
// writing the temporary file (given, so that the step can leave it half written), flushing it,
// renaming it over the file and flushing the folder. With LOTWHIRL_KILL_AT_SAVE_STEP=N in the
// environment, the N-th step of the run kills the process there with SIGKILL, as a kill -9 or a
// flat battery would; without it, nothing happens.
void SaveStep(int fd = -1, std::string_view toWrite = {});

// For tests: from now on every open of an outside file for reading fails with `error` (EMFILE is
// "too many open files"), as if the file were out of reach; 0 ends it.
void SimulateOpenErrorForTests(int error);
int SimulatedOpenError();

// `text` with every byte sequence that is not valid UTF-8 replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace engine
