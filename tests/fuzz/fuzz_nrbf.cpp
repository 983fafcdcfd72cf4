// Feeds arbitrary bytes to the store record reader: it must reject or accept without crashing,
// reading out of bounds or allocating what a length field claims; whatever it accepts must
// survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "src/puzzle/core/Nrbf.h"
#include "src/store/StoreSaveData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  Tarnwick::StoreSaveData record;
  if (Tarnwick::Nrbf::TryDecode([&] { Tarnwick::FromNrbf(bytes, record); })) return 0;

  const std::vector<std::uint8_t> written = Tarnwick::ToNrbf(record);
  Tarnwick::StoreSaveData again;
  if (Tarnwick::Nrbf::TryDecode([&] { Tarnwick::FromNrbf(written, again); })) std::abort();
  if (!(again == record) || Tarnwick::ToNrbf(again) != written) std::abort();
  return 0;
}
