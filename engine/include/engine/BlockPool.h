// Small blocks kept for reuse. What the frame loop takes and gives back over and over (routine
// frames, tween state, the physics library's collision bookkeeping) comes from here: a block
// given back waits on a free list of its size and the next request of that size takes it, so a
// steady frame does not go to the heap. Blocks are never handed back to the heap; what the pool
// holds is the most that was ever in use at once. Thread-safe.
#pragma once
#include <cstddef>

namespace engine::BlockPool {

// Blocks up to this size are pooled; larger ones come from the heap and go back to it.
inline constexpr std::size_t kLargest = 4096;

// A block of at least `bytes`, aligned for any standard type.
void* Take(std::size_t bytes);
// Gives back a block from Take with the same `bytes`.
void Give(void* block, std::size_t bytes) noexcept;

// The pool as an allocator (std::allocate_shared, containers), for types aligned no further
// than any standard type.
template <class T>
struct Allocator {
  static_assert(alignof(T) <= alignof(std::max_align_t));
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(Take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { Give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace engine::BlockPool
