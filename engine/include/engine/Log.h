// Engine log: levelled lines, kept in memory so tests and the script runner can read them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Every line since start or the last Clear(), the newest 20000 at most.
  static const std::vector<LogLine>& Lines();
  // Lines written since the previous call to TakeNew() (the runner's dump uses this).
  static std::vector<LogLine> TakeNew();
  // The lines TakeNew() would return, left in place.
  static std::vector<LogLine> Pending();
  static bool Contains(std::string_view text);
  static void Clear();

  // Lines at or above this level are echoed to stderr (default: Warning).
  static void SetEcho(LogLevel minimum, bool enabled = true);
};

const char* LogLevelName(LogLevel level);

}  // namespace engine
