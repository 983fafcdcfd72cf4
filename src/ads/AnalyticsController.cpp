#include "src/ads/AnalyticsController.h"

namespace {
bool Lower(char c) { return c >= 'a' && c <= 'z'; }
bool Upper(char c) { return c >= 'A' && c <= 'Z'; }
}  // namespace

std::string AnalyticsController::FormatParameter(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (Upper(c) && i > 0 && Lower(text[i - 1])) out.push_back('_');
    out.push_back(c);
  }
  // Lowering after the underscores are placed: the test above reads the original capitals.
  for (char& c : out)
    if (Upper(c)) c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void AnalyticsController::ReportExampleEvent(int, std::string_view) {}
