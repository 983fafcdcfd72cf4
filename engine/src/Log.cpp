#include "engine/Log.h"

#include <cstdio>

#include "engine/BoundedFile.h"

namespace engine {
namespace {

// A long session logs without end: only the newest lines are kept, enough for any dump or test.
constexpr size_t kKeptLines = 20000;

struct LogState {
  std::vector<LogLine> lines;
  size_t taken = 0;
  LogLevel echoLevel = LogLevel::Warning;
  bool echo = true;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = State();
  if (s.lines.size() >= kKeptLines) {
    // Drop the oldest quarter at once, so trimming costs little per line.
    const size_t dropped = kKeptLines / 4;
    s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<std::ptrdiff_t>(dropped));
    s.taken = s.taken > dropped ? s.taken - dropped : 0;
  }
  // A line may quote a damaged file: what is kept (and dumped as JSON) is always valid UTF-8.
  s.lines.push_back({level, ValidUtf8(text)});
  const std::string& kept = s.lines.back().text;
  if (s.echo && level >= s.echoLevel)
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(kept.size()), kept.data());
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

const std::vector<LogLine>& Log::Lines() { return State().lines; }

std::vector<LogLine> Log::TakeNew() {
  auto& s = State();
  std::vector<LogLine> fresh(s.lines.begin() + static_cast<std::ptrdiff_t>(s.taken), s.lines.end());
  s.taken = s.lines.size();
  return fresh;
}

std::vector<LogLine> Log::Pending() {
  auto& s = State();
  return {s.lines.begin() + static_cast<std::ptrdiff_t>(s.taken), s.lines.end()};
}

bool Log::Contains(std::string_view text) {
  for (const auto& line : State().lines)
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

void Log::Clear() {
  State().lines.clear();
  State().taken = 0;
}

void Log::SetEcho(LogLevel minimum, bool enabled) {
  State().echoLevel = minimum;
  State().echo = enabled;
}

}  // namespace engine
