/*
 * Moves whole files between memory and disk and decides what becomes of files that cannot be used.
 * WriteBytesAtomically fills a temporary file and renames it; ReadBytes sorts each failure into
 * missing, unreadable or damaged. The templates in the header act on that status: a damaged file
 * is renamed by SetAside, while an unreadable one has its path put in the HeldBack set, which
 * later saves consult. The set is held in memory, so an entry lasts until its path is released,
 * the reset hook runs or the process ends.
 */
#include "src/store/Serializer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "engine/Application.h"
#include "engine/BoundedFile.h"
#include "engine/Reset.h"

namespace Tarnwick {

namespace {

// Reads errno, so it has to run before close or unlink, which may overwrite the value; the callers
// below build the message first and clean up afterwards.
std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// write may accept fewer bytes than asked, so the loop goes on from done until nothing is left; a
// call interrupted by a signal is repeated. On false, errno still holds the reason for
// SystemError.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the rename itself durable; filesystems that cannot sync a folder are no reason to fail.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Files that exist but could not be read this run: writing them would replace what the player
// has with what this run knows, so they are left alone until a read succeeds.
std::set<std::string>& HeldBack() {
  static std::set<std::string> paths;
  static const engine::ResetHook resetHook{[] { paths.clear(); }};
  return paths;
}

}  // namespace

void Serializer::HoldBack(const std::string& path) { HeldBack().insert(path); }
void Serializer::Release(const std::string& path) { HeldBack().erase(path); }
bool Serializer::IsHeldBack(const std::string& path) { return HeldBack().count(path) > 0; }

void Serializer::RemoveLeftovers(const std::string& path) {
  const std::filesystem::path target(path);
  // For a path ending in "save.dat" this matches names that begin with "save.dat.tmp-", so the
  // leftovers of other files in the folder stay.
  const std::string prefix = target.filename().string() + ".tmp-";
  std::error_code ec;
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind(prefix, 0) == 0) ::unlink(it->path().c_str());
}

std::string Serializer::persistentDataPath() { return engine::Application::PersistentDataPath().string() + "/"; }

bool Serializer::CheckFileName(const std::string& fileName) {
  // The name is appended to the data folder, so a slash or a dot name could lead to some other
  // place.
  if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos) {
    engine::Log::Error("Serializer: \"" + fileName + "\" is not a file name inside the data folder");
    return false;
  }
  return true;
}

bool Serializer::WriteBytesAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                      std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("cannot create folder " + folder.string() + ": " + ec.message());
  }

  std::filesystem::path temp;
  std::string createError;
  // The temporary file sits beside the target because rename replaces a file in one step only
  // within one filesystem.
  const int fd = engine::CreateTemporaryBeside(path, temp, createError);
  if (fd < 0) return fail(createError);
  const std::string temporary = temp.string();
  engine::SaveStep(fd, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  const bool written = WriteAll(fd, bytes);
  if (written) engine::SaveStep();
  // The data must reach the disk before the rename; otherwise a power cut could leave the new name
  // on a file whose contents were never written.
  if (!written || ::fsync(fd) != 0) {
    const std::string message = SystemError("cannot write", temporary);
    ::close(fd);
    ::unlink(temporary.c_str());
    return fail(message);
  }
  // Some filesystems report a delayed write error first at close, so the old file is replaced only
  // after close succeeds too.
  if (::close(fd) != 0) {
    const std::string message = SystemError("cannot write", temporary);
    ::unlink(temporary.c_str());
    return fail(message);
  }
  engine::SaveStep();
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string message = SystemError("cannot replace", path);
    ::unlink(temporary.c_str());
    return fail(message);
  }
  engine::SaveStep();
  SyncFolder(folder);
  return true;
}

Serializer::ReadResult Serializer::ReadBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  // Non-blocking, so that a pipe in the file's place cannot hang the start; it is refused below.
  int fd = -1;
  // The simulated error applies only where the file exists, so a missing file still goes to the
  // real open and is reported as Missing.
  if (engine::SimulatedOpenError() != 0 && ::access(path.c_str(), F_OK) == 0) errno = engine::SimulatedOpenError();
  else fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return {ReadStatus::Missing, {}};
    // Only what is in the file's place can be wrong here; other errors (rights, too many open
    // files) say nothing about the file, which may be perfectly good.
    if (errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == ENODEV)
      return {ReadStatus::Damaged, SystemError("cannot open", path)};
    return {ReadStatus::Unreadable, SystemError("cannot open", path)};
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const std::string message = SystemError("cannot inspect", path);
    ::close(fd);
    return {ReadStatus::Unreadable, message};
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return {ReadStatus::Damaged, path + ": not a regular file"};
  }
  if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) {
    ::close(fd);
    return {ReadStatus::Damaged, path + ": " + std::to_string(info.st_size) + " bytes, more than any object file (" +
                                     std::to_string(kMaxFileBytes) + ")"};
  }
  // Read to the end rather than trusting the size: the file may change under us, and a file
  // that outgrows the limit while we read is refused all the same.
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  for (;;) {
    // A full buffer does not prove the end of the file, so it grows and read is asked again until
    // it returns 0. A 100-byte file fills 100 bytes, the buffer grows to 4196, the next read gives
    // 0, and the final resize cuts it back to 100.
    if (done == bytes.size()) {
      // At exactly kMaxFileBytes the buffer still grows once, which leaves room to tell a file of
      // that size from a longer one.
      if (bytes.size() > kMaxFileBytes) break;
      bytes.resize(bytes.size() + 4096);
    }
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string message = SystemError("cannot read", path);
      ::close(fd);
      bytes.clear();
      return {ReadStatus::Unreadable, message};
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (done > kMaxFileBytes) {
    bytes.clear();
    return {ReadStatus::Damaged, path + ": more than " + std::to_string(kMaxFileBytes) + " bytes"};
  }
  bytes.resize(done);
  return {ReadStatus::Ok, {}};
}

std::string Serializer::SetAside(const std::string& path) {
  constexpr int kMaxCopies = 10000;
  for (int n = 1; n <= kMaxCopies; ++n) {
    const std::string target = path + ".damaged-" + std::to_string(n);
    struct stat info {};
    // lstat does not follow links, so even a dangling link counts as a taken name; rename would
    // otherwise replace it.
    if (::lstat(target.c_str(), &info) == 0) continue;
    // Only ENOENT shows that the name is free; after another error the search stops and path stays
    // where it is.
    if (errno != ENOENT) return {};
    if (::rename(path.c_str(), target.c_str()) != 0) return {};
    return target;
  }
  return {};
}

void Serializer::ReportHeldBack(const std::string& path, const ReadResult& result) {
  engine::Log::Error(result.error);
  engine::Log::Error("Serializer: " + path + " exists but cannot be read now; it is kept as it is, this run "
                     "goes on with what it has in memory and will not save over it");
  HoldBack(path);
}

void Serializer::ReportUnreadable(const std::string& path, const ReadResult& result) {
  engine::Log::Error(result.error);
  const std::string aside = SetAside(path);
  if (aside.empty()) {
    engine::Log::Error("Serializer: could not move " + path + " aside (" + std::strerror(errno) +
                       "); it will be replaced by the next save");
  } else {
    engine::Log::Warning("Serializer: moved " + path + " to " + aside + "; starting from a new object");
  }
}

}  // namespace Tarnwick
