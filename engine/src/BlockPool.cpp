#include "engine/BlockPool.h"

#include <mutex>
#include <new>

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

}  // namespace

void* Take(std::size_t bytes) {
  if (bytes > kLargest) return ::operator new(bytes);
  const std::size_t c = ClassOf(bytes);
  {
    Lists& l = L();
    std::lock_guard lock(l.mutex);
    if (FreeBlock* b = l.heads[c]) {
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
}

}  // namespace engine::BlockPool
