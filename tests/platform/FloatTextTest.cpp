// The web build's floating-point text conversions, held against the desktop's standard library:
// the same shortest texts (the preference store and the runner's dump write floats with them)
// and the same numbers read back, out-of-range and malformed texts included.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/platform/web/FloatText.h"

namespace {

// Feeds the same input to the web conversions and to the standard library and expects equal
// results. For writing, Ours and Library turn a value into a string, and ExpectSameTexts compares
// them over fixed edge values, random bit patterns and game-sized numbers, for float and double.
// For reading, a table of texts is parsed by both sides, comparing the error code, the end
// position and the number.
template <class T>
std::string Ours(T v) {
  char buf[64];
  auto r = engine::platform::web::ToChars(buf, buf + sizeof buf, v);
  // No number is written as "<error>", so a failed conversion shows up as an ordinary mismatch.
  return r.ec == std::errc() ? std::string(buf, r.ptr) : "<error>";
}

template <class T>
std::string Library(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Random bits reach the whole range of exponents, including subnormals, infinities and NaN, which
// a uniform range of numbers would hardly touch. A float takes the low 32 bits of the 64-bit draw,
// and memcpy reinterprets them without breaking aliasing rules.
template <class T>
T FromBits(std::mt19937_64& rng) {
  if constexpr (sizeof(T) == 4) {
    uint32_t bits = static_cast<uint32_t>(rng());
    T v;
    std::memcpy(&v, &bits, 4);
    return v;
  } else {
    uint64_t bits = rng();
    T v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
}

template <class T>
void ExpectSameTexts() {
  const T edge[] = {T(0), -T(0), T(1), T(-1), T(0.1), T(100), T(1e7), T(1e16), T(123456789), T(1.5e-5), T(0.0001),
                    T(1e-5), T(3.25), T(1) / T(3), std::numeric_limits<T>::max(), std::numeric_limits<T>::min(),
                    std::numeric_limits<T>::denorm_min(), std::numeric_limits<T>::infinity(),
                    -std::numeric_limits<T>::infinity(), T(9.5e21), T(1e22), T(2.5e-3)};
  for (T v : edge) EXPECT_EQ(Ours(v), Library(v)) << "value " << static_cast<double>(v);
  // The fixed seed repeats the same values on each run, so a mismatch can be reproduced.
  std::mt19937_64 rng(7);
  int differ = 0;
  for (int i = 0; i < 20000; ++i) {
    T v = FromBits<T>(rng);
    if (std::isnan(v)) continue;
    // Every mismatch is counted but only the first four are printed here; the loop below prints on
    // until the total reaches nine. The final check on the count catches those left unprinted.
    if (Ours(v) != Library(v) && ++differ < 5) ADD_FAILURE() << Ours(v) << " != " << Library(v);
  }
  // Game-sized values: positions, times and volumes.
  std::uniform_real_distribution<double> game(-2000, 2000);
  for (int i = 0; i < 20000; ++i) {
    T v = static_cast<T>(game(rng));
    if (Ours(v) != Library(v) && ++differ < 10) ADD_FAILURE() << Ours(v) << " != " << Library(v);
  }
  EXPECT_EQ(differ, 0);
}

TEST(WebFloatText, WritesTheShortestTextsTheDesktopLibraryWrites) {
  ExpectSameTexts<float>();
  ExpectSameTexts<double>();
}

TEST(WebFloatText, TooSmallABufferIsAnErrorNotATruncatedText) {
  char buf[3];
  auto r = engine::platform::web::ToChars(buf, buf + sizeof buf, 0.125f);
  // The text "0.125" needs five characters and the buffer holds three.
  EXPECT_EQ(r.ec, std::errc::value_too_large);
}

TEST(WebFloatText, ReadsWhatTheDesktopLibraryReads) {
  struct Case {
    const char* text;
    std::errc ec;
    size_t used;  // characters consumed
  };
  const Case cases[] = {
      {"0.1", std::errc(), 3},          {"-2.5e3", std::errc(), 6},     {"1e400", std::errc::result_out_of_range, 5},
      {"inf", std::errc(), 3},          {"-infinity", std::errc(), 9},  {"nan", std::errc(), 3},
      {"12abc", std::errc(), 2},        {"abc", std::errc::invalid_argument, 0}, {"", std::errc::invalid_argument, 0},
      {"+1", std::errc::invalid_argument, 0}, {" 1", std::errc::invalid_argument, 0}, {".5", std::errc(), 2},
      {"3.4028235e38", std::errc(), 12}, {"1e39", std::errc::result_out_of_range, 4},
  };
  for (const Case& c : cases) {
    const char* end = c.text + std::strlen(c.text);
    // No text in the table reads as -7, so a number still at -7 was not written.
    double ours = -7, lib = -7;
    auto a = engine::platform::web::FromChars(c.text, end, ours, std::chars_format::general);
    auto b = std::from_chars(c.text, end, lib);
    EXPECT_EQ(a.ec, b.ec) << c.text;
    EXPECT_EQ(a.ptr - c.text, b.ptr - c.text) << c.text;
    // NaN never equals itself, so "nan" is compared by error code and length only.
    if (b.ec == std::errc() && !std::isnan(lib)) {
      EXPECT_EQ(ours, lib) << c.text;
    }
    // Read again as float because the range depends on the type: "1e39" fits a double but lies
    // beyond the largest float, about 3.4e38.
    float oursF = -7, libF = -7;
    auto af = engine::platform::web::FromChars(c.text, end, oursF, std::chars_format::general);
    auto bf = std::from_chars(c.text, end, libF);
    EXPECT_EQ(af.ec, bf.ec) << c.text << " as float";
    EXPECT_EQ(af.ptr, bf.ptr) << c.text << " as float";
    if (bf.ec == std::errc() && !std::isnan(libF)) {
      EXPECT_EQ(oursF, libF) << c.text;
    }
    // A failed read leaves the number as it was.
    if (a.ec != std::errc()) {
      EXPECT_EQ(ours, -7) << c.text;
    }
  }
}

}  // namespace
