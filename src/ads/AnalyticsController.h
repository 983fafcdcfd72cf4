// Helpers for analytics parameter names.
#pragma once
#include <string>
#include <string_view>

class AnalyticsController {
 public:
  // camelCase to lower_snake_case: an underscore goes before every capital A-Z that directly
  // follows a small letter a-z, then the text is lowered ("myURL" gives "my_url").
  static std::string FormatParameter(std::string_view text);
  static void ReportExampleEvent(int exampleParam1, std::string_view exampleParam2);
};
