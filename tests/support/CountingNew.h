// Replaces the global allocation functions with ones that count calls on the current thread
// while a CountAllocations scope is open; outside a scope they only forward to malloc and free.
//
// Include this header in exactly one source file of a program: replacement allocation
// functions may not be inline, and they change allocation for the whole program.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <new>

namespace alloc_counting {

struct Tally {
  bool on = false;
  uint64_t news = 0;
  uint64_t deletes = 0;
};
inline thread_local Tally t_tally;

inline void* Allocate(std::size_t size) {
  if (t_tally.on) ++t_tally.news;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

inline void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (t_tally.on) ++t_tally.news;
  auto a = static_cast<std::size_t>(align);
  std::size_t rounded = (size + a - 1) / a * a;  // aligned_alloc wants a multiple of the alignment
  if (void* p = std::aligned_alloc(a, rounded ? rounded : a)) return p;
  throw std::bad_alloc();
}

inline void Free(void* p) {
  if (!p) return;
  if (t_tally.on) ++t_tally.deletes;
  std::free(p);
}

// Counts the allocations and frees made on this thread from construction to Stop().
class CountAllocations {
 public:
  CountAllocations() {
    t_tally.news = t_tally.deletes = 0;
    t_tally.on = true;
  }
  ~CountAllocations() { t_tally.on = false; }
  CountAllocations(const CountAllocations&) = delete;
  CountAllocations& operator=(const CountAllocations&) = delete;
  void Stop() { t_tally.on = false; }
  uint64_t News() const { return t_tally.news; }
  uint64_t Deletes() const { return t_tally.deletes; }
};

}  // namespace alloc_counting

void* operator new(std::size_t n) { return alloc_counting::Allocate(n); }
void* operator new[](std::size_t n) { return alloc_counting::Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return alloc_counting::AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return alloc_counting::AllocateAligned(n, a); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return alloc_counting::Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return alloc_counting::Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return alloc_counting::AllocateAligned(n, a);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return alloc_counting::AllocateAligned(n, a);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { alloc_counting::Free(p); }
void operator delete[](void* p) noexcept { alloc_counting::Free(p); }
void operator delete(void* p, std::size_t) noexcept { alloc_counting::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { alloc_counting::Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { alloc_counting::Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { alloc_counting::Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { alloc_counting::Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { alloc_counting::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { alloc_counting::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { alloc_counting::Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { alloc_counting::Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { alloc_counting::Free(p); }
