// Floating-point text conversions for a standard library that lacks them (the web build's):
// FromChars parses with fast_float (exact, so it reads what the desktop's library reads), ToChars
// writes the shortest text that reads back as the same number, in the fixed or the scientific
// style, whichever is shorter (fixed on a tie), as std::to_chars does. Header only, so the
// desktop's tests can hold it against the desktop's own library.
#pragma once
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fast_float/fast_float.h>

namespace engine::platform::web {

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value, std::chars_format fmt) {
  fast_float::chars_format how = fast_float::chars_format::general;
  if (fmt == std::chars_format::fixed) how = fast_float::chars_format::fixed;
  if (fmt == std::chars_format::scientific) how = fast_float::chars_format::scientific;
  T parsed{};
  const auto r = fast_float::from_chars(first, last, parsed, how);
  if (r.ec != std::errc()) return {first, std::errc::invalid_argument};
  // A finite number past the type's range reads as infinity here; the standard calls it out of range.
  const bool spelledInfinite = [&] {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    return p != last && (*p == 'i' || *p == 'I');
  }();
  if (std::isinf(parsed) && !spelledInfinite) return {r.ptr, std::errc::result_out_of_range};
  value = parsed;
  return {r.ptr, std::errc()};
}

inline bool ReadsBack(const char* text, float v) { return std::strtof(text, nullptr) == v; }
inline bool ReadsBack(const char* text, double v) { return std::strtod(text, nullptr) == v; }

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
  char out[64];
  int n = 0;
  if (std::isnan(value)) {
    n = std::snprintf(out, sizeof out, "%s", std::signbit(value) ? "-nan" : "nan");
  } else if (std::isinf(value)) {
    n = std::snprintf(out, sizeof out, "%s", value < 0 ? "-inf" : "inf");
  } else if (value == 0) {
    n = std::snprintf(out, sizeof out, "%s", std::signbit(value) ? "-0" : "0");
  } else {
    // The fewest significant digits that read back as the same number.
    const int maxDigits = sizeof(T) == 4 ? 9 : 17;
    char sci[48];
    for (int digits = 1; digits <= maxDigits; ++digits) {
      std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
      if (ReadsBack(sci, value)) break;
    }
    // sci is [-]d[.ddd]e±XX: the digits without trailing zeros and the decimal exponent.
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digitsText[24];
    int count = 0;
    for (; *p != 'e'; ++p)
      if (*p != '.') digitsText[count++] = *p;
    while (count > 1 && digitsText[count - 1] == '0') --count;
    const int exponent = std::atoi(p + 1);

    char scientific[48], fixed[64];
    int s = 0, f = 0;
    if (negative) scientific[s++] = fixed[f++] = '-';
    scientific[s++] = digitsText[0];
    if (count > 1) {
      scientific[s++] = '.';
      for (int i = 1; i < count; ++i) scientific[s++] = digitsText[i];
    }
    s += std::snprintf(scientific + s, sizeof scientific - static_cast<size_t>(s), "e%c%02d", exponent < 0 ? '-' : '+',
                       exponent < 0 ? -exponent : exponent);
    if (exponent >= count - 1) {
      // A whole number: its length is that of the digits padded with zeros, but what is written
      // is its exact value (1428547813435902208, not 1428547813435902200), as the standard asks.
      f = exponent + 1 + (negative ? 1 : 0);
      if (f < 60) std::snprintf(fixed, sizeof fixed, "%.0f", static_cast<double>(value));
    } else if (exponent >= 0) {
      for (int i = 0; i < count; ++i) {
        fixed[f++] = digitsText[i];
        if (i == exponent) fixed[f++] = '.';
      }
    } else {
      fixed[f++] = '0';
      fixed[f++] = '.';
      for (int i = -1; i > exponent && f < 60; --i) fixed[f++] = '0';
      for (int i = 0; i < count && f < 63; ++i) fixed[f++] = digitsText[i];
    }
    // A fixed text that does not fit the buffer above is never the shorter one.
    const bool useFixed = f <= s && f < 60;
    n = useFixed ? f : s;
    std::memcpy(out, useFixed ? fixed : scientific, static_cast<size_t>(n));
  }
  if (n > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, out, static_cast<size_t>(n));
  return {first + n, std::errc()};
}

}  // namespace engine::platform::web
