#include "engine/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string Errno(const std::string& what, const fs::path& path) {
  return path.string() + ": " + what + " (" + std::strerror(errno) + ")";
}

// Open and read failures other than these mean the file may be fine and only unreachable now.
bool RejectsTheFile(int error) { return error == ELOOP || error == EISDIR || error == ENXIO || error == ENODEV; }

}  // namespace

namespace {
int g_simulatedOpenError = 0;
}  // namespace

void SaveStep(int fd, std::string_view toWrite) {
  static const long killAt = [] {
    const char* text = std::getenv("LOTWHIRL_KILL_AT_SAVE_STEP");
    return text ? std::strtol(text, nullptr, 10) : 0L;
  }();
  static long step = 0;
  if (killAt <= 0 || ++step != killAt) return;
  if (fd >= 0) {
    const ssize_t written = ::write(fd, toWrite.data(), toWrite.size() / 2);
    (void)written;
  }
  ::raise(SIGKILL);
}

void SimulateOpenErrorForTests(int error) { g_simulatedOpenError = error; }
int SimulatedOpenError() { return g_simulatedOpenError; }

FileReadResult ReadRegularFile(const fs::path& path, std::size_t maxBytes, std::string& out) {
  out.clear();
  // Non-blocking, so that a pipe in the file's place cannot hold the start up; the type check
  // below refuses it before anything is read.
  int fd = -1;
  if (g_simulatedOpenError != 0 && ::access(path.c_str(), F_OK) == 0) errno = g_simulatedOpenError;
  else fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return {FileStatus::Missing, {}};
    const FileStatus status = RejectsTheFile(errno) ? FileStatus::Rejected : FileStatus::Unreadable;
    return {status, Errno("cannot be read", path)};
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    FileReadResult r{FileStatus::Unreadable, Errno("cannot inspect", path)};
    ::close(fd);
    return r;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    const char* what = S_ISDIR(info.st_mode)                           ? "is a folder, not a file"
                       : S_ISFIFO(info.st_mode)                        ? "is a pipe, not a regular file"
                       : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "is a device, not a regular file"
                                                                        : "is not a regular file";
    return {FileStatus::Rejected, path.string() + ": " + what};
  }
  auto tooLarge = [&] {
    return FileReadResult{FileStatus::Rejected, path.string() + ": larger than the limit of " +
                                                    std::to_string(maxBytes) + " bytes"};
  };
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    ::close(fd);
    return tooLarge();
  }
  // Read to the end rather than trusting the size: a file that grows past the limit while it
  // is read is refused all the same.
  out.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t done = 0;
  for (;;) {
    if (done == out.size()) {
      if (out.size() > maxBytes) break;
      out.resize(std::min(out.size() + 65536, maxBytes + 1));
    }
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      FileReadResult r{FileStatus::Unreadable, Errno("cannot read", path)};
      ::close(fd);
      out.clear();
      return r;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (done > maxBytes) {
    out.clear();
    return tooLarge();
  }
  out.resize(done);
  return {};
}

std::size_t JsonTooDeepAt(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string_view::npos;
}

FileReadResult ParseBoundedJson(std::string_view text, const std::string& source, int maxDepth, nlohmann::json& out) {
  if (std::size_t at = JsonTooDeepAt(text, maxDepth); at != std::string_view::npos)
    return {FileStatus::Rejected, source + ": nested deeper than " + std::to_string(maxDepth) + " levels at byte " +
                                      std::to_string(at)};
  try {
    out = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    return {FileStatus::Rejected, source + ": not valid JSON (error at byte " + std::to_string(e.byte) + ")"};
  } catch (const nlohmann::json::exception& e) {
    // Numbers past the double range ("1e400") land here.
    return {FileStatus::Rejected, source + ": " + ValidUtf8(e.what())};
  }
  return {};
}

FileReadResult ReadJsonFile(const fs::path& path, const JsonLimits& limits, nlohmann::json& out) {
  std::string text;
  FileReadResult r = ReadRegularFile(path, limits.maxBytes, text);
  if (!r.ok()) return r;
  return ParseBoundedJson(text, path.string(), limits.maxDepth, out);
}

int CreateTemporaryBeside(const fs::path& target, fs::path& temp, std::string& error) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = target;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      error = Errno("cannot create", temp);
      return -1;
    }
  }
  error = temp.string() + ": cannot create a temporary file of a new name";
  return -1;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t len = 0;
    unsigned min = 0;
    if (c >= 0xC2 && c <= 0xDF) len = 2, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, min = 0x10000;
    bool good = len > 0 && i + len <= n;
    unsigned cp = good ? (c & (0xFF >> (len + 1))) : 0;
    for (std::size_t k = 1; good && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) good = false;
      else cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    good = good && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (good) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

}  // namespace engine
