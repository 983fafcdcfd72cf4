// Counts every heap allocation of the process, on every thread: the C allocation functions and
// operator new are replaced by ones that count and then hand over to the C library's own
// allocator, so what the game, the physics library, the graphics driver and the C library
// itself take from the heap is all seen.
//
// Allocations called straight from given shared libraries (the GL driver and its shader
// compiler, say) can be told apart: CountCallersIn names each, and Foreign() counts what they
// took. Operator new counts its own caller, so C++ libraries are told apart too.
//
// Include this header in exactly one source file of a benchmark program. Not for sanitizer
// builds: their run-time owns these functions.
#pragma once
#include <execinfo.h>
#include <link.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>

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

// Address ranges of loaded libraries: the foreign ones named by CountCallersIn, and the C and
// C++ libraries, which allocate on behalf of whoever called them.
struct Ranges {
  static constexpr int kMost = 4;
  std::atomic<uintptr_t> low[kMost], high[kMost];
  std::atomic<int> count{0};
  bool Holds(uintptr_t at) const {
    for (int i = 0, n = count.load(std::memory_order_relaxed); i < n; ++i)
      if (at >= low[i].load(std::memory_order_relaxed) && at < high[i].load(std::memory_order_relaxed)) return true;
    return false;
  }
  // Adds the loaded library whose file name contains `name`; false when there is none or no room.
  bool Add(const char* name) {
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
    const int slot = count.load();
    if (found.high == 0 || slot >= kMost) return false;
    low[slot].store(found.low);
    high[slot].store(found.high);
    count.store(slot + 1);
    return true;
  }
};
inline Ranges g_foreignLibs, g_runtimeLibs;
inline thread_local bool t_walking = false;

// An allocation the C or C++ library makes for its caller (a string built inside the driver's
// shader compiler, say) belongs to the first caller up the stack outside those libraries.
inline bool ForeignUpTheStack(uintptr_t caller) {
  if (t_walking) return false;
  t_walking = true;
  void* frames[16];
  const int n = backtrace(frames, 16);
  bool foreign = false;
  int i = 0;
  while (i < n && reinterpret_cast<uintptr_t>(frames[i]) != caller) ++i;
  for (; i < n; ++i) {
    const auto at = reinterpret_cast<uintptr_t>(frames[i]);
    if (g_runtimeLibs.Holds(at)) continue;
    foreign = g_foreignLibs.Holds(at);
    break;
  }
  t_walking = false;
  return foreign;
}

inline void Note(void* caller) {
  if (!g_on.load(std::memory_order_relaxed)) return;
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (g_foreignLibs.count.load(std::memory_order_relaxed) == 0) return;
  const auto at = reinterpret_cast<uintptr_t>(caller);
  if (g_foreignLibs.Holds(at) || (g_runtimeLibs.Holds(at) && ForeignUpTheStack(at)))
    g_foreign.fetch_add(1, std::memory_order_relaxed);
}

// No library's allocations count as foreign any more (a library may load elsewhere next time).
inline void ForgetCallers() { g_foreignLibs.count.store(0); }

// Allocations called from the loaded shared library whose file name contains `name` count as
// foreign too (also through the C and C++ libraries); false when no such library is loaded (or
// four are named already).
inline bool CountCallersIn(const char* name) {
  if (g_runtimeLibs.count.load() == 0) {
    g_runtimeLibs.Add("libc.so");
    g_runtimeLibs.Add("libstdc++");
    void* warm[2];
    backtrace(warm, 2);  // its first call loads the unwinder, which allocates
  }
  return g_foreignLibs.Add(name);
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

// Operator new straight onto the C library, noting its own caller (the C++ code that asked).
namespace process_allocations {
inline void* New(std::size_t n, void* caller) {
  Note(caller);
  if (void* p = __libc_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
inline void* NewAligned(std::size_t n, std::align_val_t a, void* caller) {
  Note(caller);
  if (void* p = __libc_memalign(static_cast<std::size_t>(a), n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace process_allocations

void* operator new(std::size_t n) { return process_allocations::New(n, __builtin_return_address(0)); }
void* operator new[](std::size_t n) { return process_allocations::New(n, __builtin_return_address(0)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  process_allocations::Note(__builtin_return_address(0));
  return __libc_malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  process_allocations::Note(__builtin_return_address(0));
  return __libc_malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return process_allocations::NewAligned(n, a, __builtin_return_address(0));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return process_allocations::NewAligned(n, a, __builtin_return_address(0));
}
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { free(p); }
