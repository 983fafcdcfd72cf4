#include "src/common/DataFile.h"

#include <algorithm>

#include "engine/BoundedFile.h"

namespace Tarnwick {

namespace {

using nlohmann::json;

// "line L, column C" of the byte at `at`, both counted from 1.
std::string LineColumn(const std::string& content, size_t at) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < at && i < content.size(); ++i) {
    if (content[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser quotes the bytes it stopped at, which in a damaged file may be anything: keep the
// message printable ASCII so that it can go to a terminal or into a JSON report.
std::string Printable(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7f) {
      out += ch;
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Copying and printing a JSON value recurse once per level of nesting, so a damaged file nested
// a few ten thousand levels deep would overflow the stack long after it parsed. No asset comes
// near this depth.
constexpr int kMaxJsonDepth = 100;
// Larger than any asset the game ships; a larger file is not one of them.
constexpr std::size_t kMaxAssetBytes = 16u << 20;

}  // namespace

[[noreturn]] void FailDataFile(std::string_view source, const std::string& what) {
  throw DataFileError(std::string(source) + ": " + what);
}

json ReadJsonFile(const std::filesystem::path& file) {
  const std::string source = file.string();
  std::string content;
  const engine::FileReadResult read = engine::ReadRegularFile(file, kMaxAssetBytes, content);
  switch (read.status) {
    case engine::FileStatus::Ok: break;
    case engine::FileStatus::Missing: FailDataFile(source, "file not found");
    case engine::FileStatus::Unreadable:
    case engine::FileStatus::Rejected: {
      // The reader's reason starts with the file's name, which FailDataFile adds again.
      const std::string prefix = source + ": ";
      FailDataFile(source, read.error.rfind(prefix, 0) == 0 ? read.error.substr(prefix.size()) : read.error);
    }
  }
  if (const size_t at = engine::JsonTooDeepAt(content, kMaxJsonDepth); at != std::string_view::npos)
    FailDataFile(source, "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at " + LineColumn(content, at));
  try {
    return json::parse(content);
  } catch (const json::parse_error& e) {
    // The byte index points at the character that broke the parse (1-based past the end).
    const size_t at = e.byte == 0 ? 0 : std::min(static_cast<size_t>(e.byte - 1), content.size());
    std::string detail = e.what();
    if (auto p = detail.find(": ", detail.find("parse error")); p != std::string::npos) detail = detail.substr(p + 2);
    FailDataFile(source, "JSON syntax error at " + LineColumn(content, at) + ": " + Printable(detail));
  } catch (const json::out_of_range& e) {
    // A number past what a double holds ("1e400"): the parser names the text but not where it is.
    const std::string detail = e.what();
    const size_t open = detail.find('\''), close = detail.rfind('\'');
    const std::string number = open != std::string::npos && close > open ? detail.substr(open + 1, close - open - 1) : "";
    const size_t at = number.empty() ? std::string::npos : content.find(number);
    FailDataFile(source, "JSON number " + Printable(number) + " is out of range" + (at == std::string::npos ? "" : " at " + LineColumn(content, at)));
  }
}

}  // namespace Tarnwick
