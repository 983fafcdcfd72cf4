#include "engine/BlockPool.h"

#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace engine::BlockPool {
namespace {

constexpr std::size_t kStep = alignof(std::max_align_t);
constexpr std::size_t kClasses = kLargest / kStep;

struct FreeBlock {
  FreeBlock* next;
};

struct Lists {
  std::mutex mutex;
  FreeBlock* heads[kClasses] = {};
};

Lists& L() {
  static Lists* lists = new Lists();  // never freed: blocks may be given back during static destruction
  return *lists;
}

// Size class 0 holds blocks of one step, class k of k + 1 steps.
std::size_t ClassOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }

// Under the address sanitizer a block waiting on a free list is out of bounds past its link, so
// a use of it after it was given back is still caught. (The link stays readable: the leak
// checker follows it to the blocks behind.)
void Poison([[maybe_unused]] void* block, [[maybe_unused]] std::size_t c) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + sizeof(FreeBlock), (c + 1) * kStep - sizeof(FreeBlock));
#endif
}
void Unpoison([[maybe_unused]] void* block, [[maybe_unused]] std::size_t c) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(block, (c + 1) * kStep);
#endif
}

}  // namespace

void* Take(std::size_t bytes) {
  if (bytes > kLargest) return ::operator new(bytes);
  const std::size_t c = ClassOf(bytes);
  {
    Lists& l = L();
    std::lock_guard lock(l.mutex);
    if (FreeBlock* b = l.heads[c]) {
      Unpoison(b, c);
      l.heads[c] = b->next;
      return b;
    }
  }
  return ::operator new((c + 1) * kStep);
}

void Give(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes > kLargest) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = ClassOf(bytes);
  Lists& l = L();
  std::lock_guard lock(l.mutex);
  auto* b = static_cast<FreeBlock*>(block);
  b->next = l.heads[c];
  l.heads[c] = b;
  Poison(b, c);
}

}  // namespace engine::BlockPool
