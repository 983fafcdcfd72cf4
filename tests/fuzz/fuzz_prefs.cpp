// Feeds arbitrary bytes to the device preference store as its file at start: opening must never
// crash, hang or exhaust memory; whatever it takes in must save and read back the same, and the
// entries it does not understand must survive the save unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // In memory where there is such a folder: every save flushes to the disk.
  static const fs::path dir = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                              ("lotwhirl-fuzz-prefs-" + std::to_string(::getpid()));
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(dir, ec);
    });
    return true;
  }();
  (void)cleanup;
  engine::Log::SetEcho(engine::LogLevel::Error, false);
  engine::Log::Clear();
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  std::ofstream(dir / "prefs.json", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                              static_cast<std::streamsize>(size));
  engine::Prefs::Reset();
  engine::Prefs::Open(dir);
  const nlohmann::json first = engine::Prefs::ToJson();
  if (!engine::Prefs::Save()) {
    // Only a file that could not be read (and so is kept) may refuse the save.
    if (!engine::Log::Contains("will not be saved this run")) std::abort();
    return 0;
  }
  const std::string saved = [] {
    std::ifstream in(engine::Prefs::FilePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  engine::Prefs::Reset();
  engine::Prefs::Open(dir);
  if (engine::Prefs::ToJson() != first) std::abort();
  if (!engine::Prefs::Save()) std::abort();
  std::ifstream again(engine::Prefs::FilePath(), std::ios::binary);
  if (std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()) != saved) std::abort();
  engine::Prefs::Reset();
  return 0;
}
