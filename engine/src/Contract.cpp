/*
 * Builds one line of text from the advice, the failed condition and its place, then prints it and
 * aborts or logs it and returns false, as ENGINE_CONTRACTS_FATAL selects at compile time.
 */
#include "engine/Contract.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Log.h"

namespace engine {

bool ContractBreach(std::string_view fix, const char* condition, const char* file, int line) {
  std::string text = "Contract breach: ";
  text += fix;
  text += " (";
  text += condition;
  text += " failed at ";
  // Only the file name: build paths say nothing to the reader.
  std::string_view path(file);
  // "src/a/B.cpp" becomes "B.cpp"; a path without a slash stays whole.
  if (auto slash = path.find_last_of('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
  text += path;
  text += ':';
  text += std::to_string(line);
  text += ')';
#if ENGINE_CONTRACTS_FATAL
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  std::abort();
#else
  Log::Error(text);
  return false;
#endif
}

}  // namespace engine
