// Counts every heap allocation of the process, on every thread: the C allocation functions are
// replaced by ones that count and then hand over to the C library's own allocator, so what the
// game's operator new, the physics library, the graphics driver and the C library itself take
// from the heap is all seen (operator new ends in malloc).
//
// Allocations called straight from one shared library (the GL driver, say) can be told apart:
// CountCallersIn names it, and Foreign() counts what it took.
//
// Include this header in exactly one source file of a benchmark program. Not for sanitizer
// builds: their run-time owns these functions.
#pragma once
#include <link.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cerrno>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace process_allocations {

inline std::atomic<bool> g_on{false};
inline std::atomic<uint64_t> g_allocations{0}, g_frees{0}, g_foreign{0};
inline std::atomic<uintptr_t> g_foreignLow{0}, g_foreignHigh{0};

inline void Note(void* caller) {
  if (!g_on.load(std::memory_order_relaxed)) return;
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  const auto at = reinterpret_cast<uintptr_t>(caller);
  if (at >= g_foreignLow.load(std::memory_order_relaxed) && at < g_foreignHigh.load(std::memory_order_relaxed))
    g_foreign.fetch_add(1, std::memory_order_relaxed);
}

// Allocations called from the loaded shared library whose file name contains `name` count as
// foreign too; false when no such library is loaded.
inline bool CountCallersIn(const char* name) {
  struct Found {
    const char* name;
    uintptr_t low = UINTPTR_MAX, high = 0;
  } found{name};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* f = static_cast<Found*>(data);
        if (!info->dlpi_name || !__builtin_strstr(info->dlpi_name, f->name)) return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            const uintptr_t start = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
            f->low = start < f->low ? start : f->low;
            const uintptr_t end = start + info->dlpi_phdr[i].p_memsz;
            f->high = end > f->high ? end : f->high;
          }
        return 1;
      },
      &found);
  if (found.high == 0) return false;
  g_foreignLow.store(found.low);
  g_foreignHigh.store(found.high);
  return true;
}

// Counts from construction to Stop(); one scope at a time.
class Count {
 public:
  Count() {
    g_allocations.store(0);
    g_frees.store(0);
    g_foreign.store(0);
    Resume();
  }
  ~Count() { Stop(); }
  Count(const Count&) = delete;
  Count& operator=(const Count&) = delete;
  // Stop leaves what was counted; Resume goes on adding to it (untimed set-up between frames).
  void Stop() { g_on.store(false); }
  void Resume() { g_on.store(true); }
  uint64_t Allocations() const { return g_allocations.load(); }
  uint64_t Frees() const { return g_frees.load(); }
  uint64_t Foreign() const { return g_foreign.load(); }
};

}  // namespace process_allocations

extern "C" {
void* malloc(size_t n) noexcept {
  process_allocations::Note(__builtin_return_address(0));
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) noexcept {
  process_allocations::Note(__builtin_return_address(0));
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) noexcept {
  process_allocations::Note(__builtin_return_address(0));
  return __libc_realloc(p, n);
}
void free(void* p) noexcept {
  if (p && process_allocations::g_on.load(std::memory_order_relaxed))
    process_allocations::g_frees.fetch_add(1, std::memory_order_relaxed);
  __libc_free(p);
}
void* memalign(size_t align, size_t n) noexcept {
  process_allocations::Note(__builtin_return_address(0));
  return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) noexcept {
  process_allocations::Note(__builtin_return_address(0));
  return __libc_memalign(align, n);
}
void* valloc(size_t n) noexcept {
  process_allocations::Note(__builtin_return_address(0));
  return __libc_memalign(4096, n);
}
int posix_memalign(void** out, size_t align, size_t n) noexcept {
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
  process_allocations::Note(__builtin_return_address(0));
  void* p = __libc_memalign(align, n);
  if (!p && n) return ENOMEM;
  *out = p;
  return 0;
}
}
