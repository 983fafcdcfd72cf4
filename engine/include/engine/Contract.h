// Contract checks for calls from game code: a wrong index, a layer outside 0..31, a pool name
// used twice, a scheduled call without an owner. The message says what the caller must change.
//
//   if (!ENGINE_EXPECT(owner != nullptr, "Tween::DelayedCall needs its owner")) return {};
//
// A debug or sanitizer build stops at the breach (so the fault is seen where it is made); a
// release build logs the message as an error and the caller returns safely. Bad data from files
// is not a contract breach: it keeps its own clear error and never goes through here.
#pragma once
#include <string_view>

#if !defined(NDEBUG) || defined(LOTWHIRL_SANITIZE_BUILD)
#define ENGINE_CONTRACTS_FATAL 1
#else
#define ENGINE_CONTRACTS_FATAL 0
#endif

namespace engine {

// Logs (release) or reports and aborts (debug, sanitizer). Returns false so the caller can bail out.
bool ContractBreach(std::string_view fix, const char* condition, const char* file, int line);

}  // namespace engine

// True when `cond` holds; otherwise reports the breach with `fix` and yields false.
#define ENGINE_EXPECT(cond, fix) \
  (static_cast<bool>(cond) ? true : ::engine::ContractBreach((fix), #cond, __FILE__, __LINE__))
