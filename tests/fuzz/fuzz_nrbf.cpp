// Feeds arbitrary bytes to the store record reader, as the file the game reads at start: it must
// reject or accept without crashing, reading out of bounds or allocating what a length field
// claims; whatever it accepts must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "src/store/Nrbf.h"
#include "src/store/Serializer.h"
#include "src/store/StoreSaveData.h"
#include "tests/fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Tarnwick::StoreSaveData record;
  const auto read = Tarnwick::Serializer::ReadFile(fuzzsupport::HoldInFile(data, size), record);
  // The bytes in memory decode the same way as the file.
  Tarnwick::StoreSaveData direct;
  const bool decodes = !Tarnwick::Nrbf::TryDecode([&] { Tarnwick::FromNrbf(std::span(data, size), direct); });
  if (decodes != (read.status == Tarnwick::Serializer::ReadStatus::Ok)) std::abort();
  if (!decodes) return 0;
  if (!(direct == record)) std::abort();

  const std::vector<std::uint8_t> written = Tarnwick::ToNrbf(record);
  Tarnwick::StoreSaveData again;
  if (Tarnwick::Nrbf::TryDecode([&] { Tarnwick::FromNrbf(written, again); })) std::abort();
  if (!(again == record) || Tarnwick::ToNrbf(again) != written) std::abort();
  return 0;
}
